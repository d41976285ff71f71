/*
 * These tests show the main window for the first time and answer the port dialog it opens, then
 * check the port, the termination flag and the exit code. The answer has to be scripted before the
 * window is shown, because the dialog is modal. A chosen port leaves the program running, while a
 * cancel and an unsuccessful search both end it, with different codes.
 */
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/TdlgComSetup.h"
#include "serialsetup/TformMain.h"
#include "tests/support/FakeSerialCamera.h"
#include "tests/support/ScriptedInteraction.h"

using namespace serialsetup;
using testsupport::FakeSerialCamera;
using testsupport::ScopedInteraction;
using testsupport::ScriptedInteraction;

namespace {

class MainWindowStart : public ::testing::Test {
protected:
    MainWindowStart()
    {
        platform::ComPort::setTickMs(10);
        FakeSerialCamera::Options o;
        o.rate = 230400;  // above every probed rate unless a test changes it
        camera = std::make_unique<FakeSerialCamera>(o);
        // The window member already exists when this body runs. Setting the port list here is
        // early enough because the port dialog opens only when the window is shown.
        qputenv("KESTRO_SERIAL_PORTS", QByteArray::fromStdString(camera->path()));
    }
    ~MainWindowStart() override
    {
        qunsetenv("KESTRO_SERIAL_PORTS");
        platform::ComPort::setTickMs(55);
        platform::clearTerminate();
    }

    // Shows the window and answers the port dialog with `press`.
    void showAndPress(const char* button)
    {
        script.modal([button](QDialog* d) {
            // Valid only while the port dialog is the first modal dialog the window opens.
            auto* dialog = static_cast<TdlgComSetup*>(d);
            (QString(button) == "bOk" ? dialog->bOk : dialog->bCancel)->click();
        });
        window.show();
        // Waits until one prompt has appeared and closed again, for at most 20 seconds, which
        // leaves room for a search through all rates.
        platform::pumpUntil([&] { return script.prompts().size() == 1 && script.openPrompts() == 0; }, 20000);
    }

    std::unique_ptr<FakeSerialCamera> camera;
    ScriptedInteraction script;
    // Declared after the script it points to and before the window, so the window is destroyed
    // first and the script last.
    ScopedInteraction guard{&script};
    TformMain window;
};

}  // namespace

TEST_F(MainWindowStart, IsCaptionedAndAsksForThePortWhenFirstShown)
{
    EXPECT_EQ(window.windowTitle(), "ZorovaZAV Setup");
    camera->setRate(115200);
    // The first read follows the port choice; under load its items need the
    // full reply time.
    platform::ComPort::setTickMs(55);
    showAndPress("bOk");
    ASSERT_EQ(script.prompts().size(), 1u);
    EXPECT_EQ(script.prompts()[0].text, "serialsetup::TdlgComSetup");
    EXPECT_EQ(script.prompts()[0].title, "Com Port Selection");
    EXPECT_FALSE(platform::terminating());
    EXPECT_TRUE(window.ApdComPort1.isOpen());
    EXPECT_EQ(window.ApdComPort1.baud(), 115200);
}

TEST_F(MainWindowStart, CancelEndsTheProgramWithStatusZero)
{
    showAndPress("bCancel");
    EXPECT_TRUE(platform::terminating());
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_FALSE(window.ApdComPort1.isOpen());
}

TEST_F(MainWindowStart, NoRateAnsweringEndsTheProgramWithAFailureStatus)
{
    showAndPress("bOk");
    EXPECT_TRUE(platform::terminating());
    // A cancel gives 0, so a caller can tell a camera that was not found from a user who changed
    // his mind.
    EXPECT_EQ(window.exitCode(), 1);
    // One probe for each rate of the search, none of them at the camera's 230400.
    EXPECT_EQ(camera->noiseRates().size(), 12u);
}
