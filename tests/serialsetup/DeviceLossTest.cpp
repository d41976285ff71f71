// A camera unplugged and plugged in again (the fake's pseudo-terminal goes
// away and comes back behind the same link): the port closes once, the
// windows say so, nothing polls the dead device, and the next command finds
// the camera as at start.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "serialsetup/RateSearch.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/TformAdjTW9903.h"
#include "serialsetup/TformGetImage.h"
#include "tests/serialsetup/WindowOnCamera.h"
#include "tests/support/FakeSerialPictures.h"
#include "tests/support/SocketWakeUps.h"

using namespace serialsetup;

namespace {

class DeviceLoss : public WindowOnCamera {
protected:
    DeviceLoss()
    {
        start(4, true);
        camera->setItem('c', {4, 3, 1, 0});
        window->TransferBusy = true;
        EXPECT_TRUE(IdentifyDevice(*window) && TransferSettings(*window, kRead));
        window->TransferBusy = false;
        window->FormReady = 1;
        camera->clearLog();
    }

    static QString lostText() { return DeviceLostText(); }

    // Unplugs the camera once it has parsed `requests` requests, from the
    // event loop of whatever runs.
    void unplugAfter(size_t requests)
    {
        unplugger.setInterval(2);
        QObject::connect(&unplugger, &QTimer::timeout, [this, requests] {
            if (camera->requests().size() >= requests) {
                unplugger.stop();
                camera->unplug();
            }
        });
        unplugger.start();
    }

    // With the device gone the GUI thread idles: no socket keeps waking it.
    void expectIdleWhileUnplugged()
    {
        testsupport::SocketWakeUps wakeUps;
        platform::pumpFor(400);
        EXPECT_LT(wakeUps.count(), 20);
        EXPECT_FALSE(window->ApdComPort1.isOpen());
    }

    // After the camera is back (at `rate`, where its restart left it), a Read
    // finds it by the rate search and reads everything.
    void expectReadWorksAfterPlugIn(int rate)
    {
        camera->setRate(rate);
        camera->plugIn();
        camera->clearLog();
        window->bGetParametersClick();
        EXPECT_EQ(window->StatusText(), "Read Successfully.");
        EXPECT_TRUE(window->ApdComPort1.isOpen());
        EXPECT_EQ(window->ApdComPort1.baud(), rate);
        EXPECT_FALSE(window->PortLost);
        ASSERT_FALSE(camera->requests().empty());
        EXPECT_EQ(camera->requests().front().code(), 'c') << "the probe went first";
    }

    QTimer unplugger;
};

}  // namespace

TEST_F(DeviceLoss, WhileIdleTheWindowSaysSoAndACommandFindsTheCameraAgain)
{
    int lost = 0;
    QObject::connect(&window->ApdComPort1, &platform::ComPort::deviceLost, [&] { ++lost; });
    camera->unplug();
    ASSERT_TRUE(platform::pumpUntil([&] { return window->PortLost; }, 3000));
    EXPECT_EQ(window->StatusText(), lostText());
    expectIdleWhileUnplugged();
    EXPECT_EQ(lost, 1);

    // Still away: the command says so at once and leaves the port closed.
    window->bGetParametersClick();
    EXPECT_EQ(window->StatusText(), lostText());
    EXPECT_TRUE(window->bGetParameters->isEnabled());
    expectIdleWhileUnplugged();

    expectReadWorksAfterPlugIn(57600);
    EXPECT_EQ(camera->noiseRates(), std::vector<int>{115200}) << "the search started where it starts";
    EXPECT_EQ(lost, 1);
}

TEST_F(DeviceLoss, DuringAReadOrAnUpdateTheCommandEndsAtOnceAndSaysSo)
{
    const struct {
        const char* name;
        std::function<void()> command;
    } rows[] = {
        {"reading", [&] { window->bGetParametersClick(); }},
        {"writing", [&] { window->bSetParametersClick(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        unplugAfter(4);
        r.command();
        EXPECT_TRUE(window->PortLost);
        EXPECT_EQ(window->StatusText(), lostText());
        EXPECT_TRUE(sleeps.empty()) << "no reboot after a write that failed";
        EXPECT_TRUE(window->bSetParameters->isEnabled());
        EXPECT_FALSE(window->TransferBusy);
        expectIdleWhileUnplugged();
        expectReadWorksAfterPlugIn(115200);
        camera->clearLog();
    }
}

TEST_F(DeviceLoss, WhilePreviewingTheWindowSaysSoAndStopsAsking)
{
    testsupport::FakeSerialPictures pictures(*camera, {.paced = true, .pieces = {16}});
    ImageModeCommand(window->ApdComPort1, true);
    ASSERT_TRUE(platform::pumpUntil([&] { return camera->imageMode(); }, 2000));
    {
        TformAdjTW9903 adjust(window.get(), window->ApdComPort1);
        adjust.show();
        ASSERT_TRUE(platform::pumpUntil([&] { return adjust.FramesShown >= 1; }, 10000));
        camera->unplug();
        ASSERT_TRUE(platform::pumpUntil([&] { return window->PortLost; }, 3000));
        EXPECT_EQ(adjust.Panels[0]->text(), "Device Lost !");
        EXPECT_FALSE(adjust.timerReSend.isActive());
        expectIdleWhileUnplugged();
        adjust.bExitClick();
        EXPECT_TRUE(adjust.closed());
    }
    expectReadWorksAfterPlugIn(115200);
    {
        ImageModeCommand(window->ApdComPort1, true);
        ASSERT_TRUE(platform::pumpUntil([&] { return camera->imageMode(); }, 2000));
        TformGetImage viewer(window.get(), window->ApdComPort1);
        viewer.Sleep = [](int) {};
        viewer.show();
        viewer.bGetImageClick();
        ASSERT_TRUE(platform::pumpUntil([&] { return viewer.FramesRead >= 1; }, 10000));
        camera->unplug();
        ASSERT_TRUE(platform::pumpUntil([&] { return window->PortLost; }, 3000));
        EXPECT_EQ(viewer.PanelText(0), "Device Lost !");
        expectIdleWhileUnplugged();
        EXPECT_EQ(viewer.PanelText(1), "") << "no \"No Answer !\": the window knows why";
        viewer.bExitClick();
    }
    expectReadWorksAfterPlugIn(115200);
}
