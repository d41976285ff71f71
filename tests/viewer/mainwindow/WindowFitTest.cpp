// Every window of the viewer, opened with the shipped English texts, shows
// each caption whole and fits a 1366x768 screen.

#include <filesystem>
#include <functional>
#include <memory>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/AviCodecs.h"
#include "platform/CompressorDialog.h"
#include "platform/Marker.h"
#include "platform/WavePlayer.h"
#include "tests/support/AlarmCamera.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/WindowFit.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TFormTriggerStatus.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformAddSite.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/TfrmPort.h"
#include "viewer/mainwindow/TfrmSetHostAlarm.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormAbout.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TFormTestYUV.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/panels/TfrmColorCorr.h"
#include "viewer/panels/TfrmColorCorrVormis.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/TFormConvert.h"
#include "viewer/recording/TFormDirSet.h"
#include "viewer/recording/TFormPlayer.h"
#include "viewer/recording/TFormRecTrigger.h"
#include "viewer/recording/TFrmFilesplit.h"
#include "viewer/recording/TdlgSelectDir.h"
#include "viewer/recording/TformPlay.h"
#include "viewer/recording/TfrmWarnDivX.h"
#include "viewer/setup/TfrmFlowControl.h"
#include "viewer/setup/TfrmKestro3Setup.h"
#include "viewer/setup/TfrmKestroDHCPSetup.h"
#include "viewer/setup/TfrmKestroGPRSSetup.h"
#include "viewer/setup/TfrmKestroSetup.h"
#include "viewer/videoserver/ServerDialogWidgets.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"
#include "viewer/videoserver/TFormDuskhareSetup.h"

using testsupport::ViewerTestEnvironment;
using namespace viewer;
using namespace viewer::mainwindow;

namespace {

class WindowFit : public ::testing::Test {
protected:
    WindowFit()
    {
        std::filesystem::copy_file(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini",
                                   env.programDir() / ViewerTestEnvironment::languageFileName(),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(records);
        viewer = std::make_unique<TformServer>();
        viewer->show();
    }
    ~WindowFit() override
    {
        viewer.reset();
        InstanceMutex.reset();
        PortMutex.reset();
    }

    // The faults of `window` on each of its pages: the side bar's pages and
    // the buttons that switch a page's groups are pressed in turn.
    QStringList faultsOf(QWidget* window)
    {
        window->show();
        QStringList faults = testsupport::unfitTexts(window);
        for (auto* bar : window->findChildren<videoserver::OutlookBar*>()) {
            const int pages = int(bar->findChildren<QListWidget*>().size());
            for (int page = 0; page < pages; ++page) {
                bar->SetActivePage(page);
                faults << testsupport::unfitTexts(window);
            }
        }
        for (auto* button : window->findChildren<QToolButton*>()) {
            if (button->objectName().contains("fcShapeBtn") && button->isVisible()) {
                button->click();
                faults << testsupport::unfitTexts(window);
            }
        }
        faults.removeDuplicates();
        return faults;
    }

    void expectFits(const char* name, QWidget* window)
    {
        const QStringList faults = faultsOf(window);
        EXPECT_TRUE(faults.isEmpty()) << name << ":\n  " << faults.join("\n  ").toStdString();
    }

    ViewerTestEnvironment env;
    std::filesystem::path records = env.programDir() / "Record";
    std::unique_ptr<TformServer> viewer;
};

// The tool bar's buttons that only some cameras show.
void showToolButton(TformServer& w, QToolButton* button, bool shown = true)
{
    for (QAction* a : w.ToolBar1->actions())
        if (w.ToolBar1->widgetForAction(a) == button)
            a->setVisible(shown);
}

TEST_F(WindowFit, TheMainWindowAndItsDialogs)
{
    // As the user sees it with a camera's full-size pictures at X1: the
    // narrow window, its tool bar in one row.
    viewer->SizeCode = '0';
    viewer->tbNormalClick();
    expectFits("main window at X1", viewer.get());
    // A GPRS camera adds the close button.
    showToolButton(*viewer, viewer->tbCloseConnect);
    expectFits("main window with a GPRS camera", viewer.get());
    showToolButton(*viewer, viewer->tbCloseConnect, false);
    // A video server's looping and extra outputs widen the window.
    viewer->ExtraToolButtons = true;
    for (QToolButton* b : {viewer->tbLooping, viewer->tbTriggout2B, viewer->tbTriggout3B, viewer->tbTriggout4B})
        showToolButton(*viewer, b);
    viewer->tbNormalClick();
    expectFits("main window with a video server", viewer.get());

    expectFits("add site", std::make_unique<TformAddSite>(viewer.get()).get());
    expectFits("password", std::make_unique<TdlgPassWord>(viewer.get()).get());
    expectFits("port", std::make_unique<TfrmPort>(viewer.get(), 81).get());
    platform::WavePlayer player;
    expectFits("alarm sound", std::make_unique<TfrmSetHostAlarm>(viewer.get(), player).get());
    expectFits("motion warning", std::make_unique<TdlgMotionWarn>(viewer.get()).get());
    expectFits("trigger status", std::make_unique<TFormTriggerStatus>(viewer.get()).get());
}

TEST_F(WindowFit, ThePanels)
{
    expectFits("about", std::make_unique<panels::TFormAbout>(viewer.get()).get());
    expectFits("decoder panel", std::make_unique<panels::TForm9903>(viewer.get()).get());
    expectFits("channel selector", std::make_unique<panels::TChannelForm>(viewer.get()).get());
    expectFits("switch panel", std::make_unique<panels::TSwitchForm>(viewer.get()).get());
    expectFits("duskhare panel", std::make_unique<panels::TFormDuskhare>(viewer.get()).get());
    expectFits("Y data", std::make_unique<panels::TFormTestYUV>(viewer.get()).get());
    expectFits("colour", std::make_unique<panels::TfrmColorCorr>(viewer.get()).get());
    expectFits("four-channel colour", std::make_unique<panels::TfrmColorCorrVormis>(viewer.get()).get());
}

TEST_F(WindowFit, TheCameraSetupDialogs)
{
    expectFits("first generation", std::make_unique<setup::TfrmKestroSetup>(viewer.get()).get());
    expectFits("DHCP/PPPoE", std::make_unique<setup::TfrmKestroDHCPSetup>(viewer.get()).get());
    // With motion detection upon trigger the security page is at its fullest.
    for (const bool upon : {false, true}) {
        viewer->MotionUponTriggerAvailable = upon;
        expectFits(upon ? "third generation, motion upon trigger" : "third generation",
                   std::make_unique<setup::TfrmKestro3Setup>(viewer.get(), *viewer).get());
    }
    expectFits("GPRS", std::make_unique<setup::TfrmKestroGPRSSetup>(viewer.get(), *viewer).get());
    auto flow = std::make_unique<setup::TfrmFlowControl>(viewer.get(), *viewer);
    expectFits("flow control", flow.get());
    // No usable status reply came: the window says why the bar is disabled.
    flow->timerTestVersionTimer();
    expectFits("flow control, firmware without it", flow.get());
}

TEST_F(WindowFit, TheVideoServerDialogs)
{
    // The gateway variant shows other controls on the same pages.
    for (const bool gateway : {false, true}) {
        viewer->ExtraToolButtons = gateway;
        auto four = std::make_unique<videoserver::TForm4ChannelSetup>(viewer.get());
        four->show();
        // The read ends as though the server had answered it all: while it
        // runs the video pages stay shut.
        four->Engine().flags = {};
        four->CheckGetTimerTimer();
        ASSERT_FALSE(four->Busy());
        // Every item of the side bar shows its own groups.
        auto* bar = four->findChild<videoserver::OutlookBar*>();
        ASSERT_TRUE(bar);
        for (int page = 0; page < int(bar->findChildren<QListWidget*>().size()); ++page) {
            for (int item = 0; item < bar->List(page)->count(); ++item) {
                bar->SetActivePage(page);
                emit bar->itemClicked(page, item);
                const QString name = QString("four channel%1, %2")
                                         .arg(gateway ? " (gateway)" : "", bar->List(page)->item(item)->text());
                expectFits(name.toUtf8().constData(), four.get());
            }
        }
    }
    viewer->ExtraToolButtons = false;
    for (const bool b : {false, true}) {
        viewer->DuskhareAC = !b;
        viewer->DuskhareB = b;
        expectFits(b ? "Duskhare B" : "Duskhare A/C",
                   std::make_unique<videoserver::TFormDuskhareSetup>(viewer.get()).get());
    }
}

TEST_F(WindowFit, TheRecordingWindows)
{
    auto browser = std::make_unique<recording::TFormPlayer>(viewer.get(), records);
    expectFits("recording browser", browser.get());
    expectFits("record folder", std::make_unique<recording::TFormDirSet>(browser.get(), records).get());
    auto select = std::make_unique<recording::TdlgSelectDir>(viewer.get(), records);
    expectFits("select folder", select.get());
    expectFits("create folder", std::make_unique<recording::TdlgCreateFolder>(select.get()).get());
    expectFits("playback", std::make_unique<recording::TformPlay>(viewer.get(), records).get());
    expectFits("file split", std::make_unique<recording::TFrmFilesplit>(viewer.get(), records).get());
    const platform::CompressorSettings compressor;
    expectFits("convert", std::make_unique<recording::TFormConvert>(viewer.get(), compressor).get());
    expectFits("compressor", std::make_unique<platform::CompressorDialog>(viewer.get(), compressor).get());
    expectFits("DivX warning", std::make_unique<recording::TfrmWarnDivX>(viewer.get()).get());
    auto created = recording::CreateRecordingFile(records, "alarm", ".dat");
    ASSERT_TRUE(created.File);
    // With the longest address and the status line of a long recording of a
    // video server's last channel: the camera is a loopback address nothing
    // answers on.
    viewer->RecordingTime = 3600;
    auto alarm = std::make_unique<recording::TFormRecTrigger>(*viewer, 0, "127.100.100.100", 1500,
                                                              std::move(created.File), [] {});
    alarm->show();
    const auto picture = testsupport::EncodeCameraPicture('A');
    for (int i = 0; i < 3; ++i)
        for (const testsupport::Bytes& fragment : testsupport::AlarmFragments(picture.Payload(), 'A', 3))
            alarm->HandlePacket(fragment);
    ASSERT_TRUE(alarm->EditMessage->text().startsWith("CH: 4 /")) << alarm->EditMessage->text().toStdString();
    expectFits("alarm recording", alarm.get());
}

}  // namespace
