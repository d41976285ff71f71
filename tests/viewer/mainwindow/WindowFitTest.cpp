// Every window of the viewer shows each caption whole and fits a 1366x768
// screen less its panel, with a window manager's frame: the main window at
// every layout, picture size and tool bar, in the four-channel view, with a
// full bookmark list, in English and in a CJK language made from the shipped
// texts; its own dialogs and the panels the same, with Tab following the
// eye; the other windows with the English texts.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QTabWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/AviCodecs.h"
#include "platform/CompressorDialog.h"
#include "platform/ImageButton.h"
#include "platform/Marker.h"
#include "platform/WavePlayer.h"
#include "tests/support/AlarmCamera.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/WindowFit.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/ScreenLayout.h"
#include "viewer/mainwindow/TFormTriggerStatus.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformAddSite.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/TfrmPort.h"
#include "viewer/mainwindow/TfrmSetHostAlarm.h"
#include "viewer/panels/PanelForms.h"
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
using namespace viewer::panels;

namespace {

// The windows are laid out on the small screen itself, not on the offscreen
// platform's 800 x 600, and the platform gives them no frame of its own: the
// program then frames them as a window manager will, and the checker adds
// that frame.
[[maybe_unused]] const bool kOnTheSmallScreen = [] {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An unset variable or the plain offscreen platform is replaced by the small screen; another
    // platform chosen by the caller stays. Qt reads the variable when the application object is
    // built, so it is set here, while the file's constants are initialised.
    if (!platform || std::string(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" KESTRO_SMALL_SCREEN_CONFIG, 1);
    // The value has no use of its own. The constant exists so that the lambda runs at start-up.
    return true;
}();

constexpr int kBookmarks = 12;

// A name as long as a camera keeps, of wide letters.
QString longName(const char* stem, int n)
{
    // Always 24 characters. "Camera 03 Warehouse Gate" has exactly 24; "Publisher 03 Warehouse
    // Gate" has 27 and is cut to "Publisher 03 Warehouse G"; "Macro 06 Warehouse Gate" has 23 and
    // gets one W. The true argument allows the cut.
    return QString("%1 %2 Warehouse Gate").arg(stem).arg(n, 2, 10, QChar('0')).leftJustified(24, 'W', true);
}

// Sets up a program folder with the wanted language, owns the main window and holds the two checks
// the tests use: expectFits for captions and placement, and expectFinished, which adds the Tab
// order. The constructor creates no window; start() has to be called before a test uses viewer.
class Fit : public ::testing::Test {
protected:
    explicit Fit(bool cjk)
    {
        // The language file has to lie in the program folder before start() builds the main
        // window. The CJK one is made from the shipped English file, so both have the same entries
        // to show.
        const auto source = std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini";
        const auto target = env.programDir() / ViewerTestEnvironment::languageFileName();
        if (cjk)
            testsupport::WriteCjkLanguageFile(source, target);
        else
            std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(records);
    }
    ~Fit() override
    {
        // The two mutexes are globals that outlive the window, so they are released by hand, and
        // after the window that runs under them.
        viewer.reset();
        InstanceMutex.reset();
        PortMutex.reset();
    }

    TformServer& start()
    {
        // A test may call this more than once. The old window and its mutexes go before the new
        // window is built, so two main windows never exist side by side, and references to the old
        // one are dead from here on.
        viewer.reset();
        InstanceMutex.reset();
        PortMutex.reset();
        viewer = std::make_unique<TformServer>();
        // An empty handler, so that a window asking to end the program does not end the test run.
        viewer->RequestTerminate = [] {};
        viewer->show();
        return *viewer;
    }

    // The faults of `window` on each of its pages: the side bar's pages and
    // the buttons that switch a page's groups are pressed in turn.
    QStringList faultsOf(QWidget* window, const testsupport::FitRules& rules = {})
    {
        // The window has to be on screen first, since the buttons below are chosen by whether they
        // are visible.
        window->show();
        QStringList faults = testsupport::unfitTexts(window, rules);
        for (auto* bar : window->findChildren<videoserver::OutlookBar*>()) {
            // The side bar holds one list for each page, so counting its lists gives the number of
            // pages.
            const int pages = int(bar->findChildren<QListWidget*>().size());
            for (int page = 0; page < pages; ++page) {
                bar->SetActivePage(page);
                faults << testsupport::unfitTexts(window, rules);
            }
        }
        for (auto* button : window->findChildren<QToolButton*>()) {
            // Visibility is asked when the button's turn comes, because an earlier press may have
            // hidden or shown it. The presses are not undone: the window stays on the last group.
            if (button->objectName().contains("fcShapeBtn") && button->isVisible()) {
                button->click();
                faults << testsupport::unfitTexts(window, rules);
            }
        }
        // A caption outside the switched groups is looked at in every pass, so the same fault can
        // be collected several times.
        faults.removeDuplicates();
        return faults;
    }

    void expectFits(const QString& name, QWidget* window, const testsupport::FitRules& rules = {})
    {
        // KESTRO_FIT_SHOTS=DIR keeps a picture of each window looked at.
        if (const char* shots = std::getenv("KESTRO_FIT_SHOTS")) {
            window->show();
            // The result is dropped here and before the pictures below; the faults that count are
            // gathered by faultsOf further down.
            testsupport::unfitTexts(window, rules);
            QString file = name;
            // Each run of other characters becomes one underscore: main window, English, X1, size
            // "0", plain gives main_window_English_X1_size_0_plain. A size of @ disappears into
            // the underscore.
            file.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
            window->grab().save(QString("%1/%2.png").arg(shots, file));
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
                const int current = tabs->currentIndex();
                // A hidden tab control gets no turn at all, and the current page is skipped
                // because the picture above already shows it. The index i in the file name counts
                // from 0.
                for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i) {
                    if (i == current)
                        continue;
                    tabs->setCurrentIndex(i);
                    testsupport::unfitTexts(window, rules);
                    window->grab().save(QString("%1/%2_%3.png").arg(shots, file).arg(i));
                }
                // Puts the page back, so that the fault check below sees the window as the caller
                // handed it over, with or without pictures.
                tabs->setCurrentIndex(current);
            }
        }
        const QStringList faults = faultsOf(window, rules);
        // Reports and goes on, so one run lists the faults of every window and not just of the
        // first bad one.
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    }

    // Fits, and the keyboard walks it as the eye does.
    void expectFinished(const QString& name, QWidget* window, const testsupport::FitRules& rules = {})
    {
        // Runs first because it also shows the window; the tab controls below are skipped while
        // they are not visible.
        expectFits(name, window, rules);
        QStringList keys = testsupport::keyboardFaults(window);
        // Each page of a tab control, as Tab walks it.
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                keys << testsupport::keyboardFaults(window);
            }
            // The original page comes back before the next tab control is walked, so that each is
            // checked with the others as they were.
            tabs->setCurrentIndex(current);
        }
        keys.removeDuplicates();
        EXPECT_TRUE(keys.isEmpty()) << name.toStdString() << ", keyboard:\n  " << keys.join("\n  ").toStdString();
    }

    // The order of these members matters: records is built from env's program folder, and the
    // temporary folder has to outlive the window that uses it.
    ViewerTestEnvironment env;
    std::filesystem::path records = env.programDir() / "Record";
    std::unique_ptr<TformServer> viewer;
};

// The panels live beside the main window as at start-up.
class WithPanels {
public:
    // Fills the global panel pointers that the main window and the tests use. An object of this
    // class is a local of the test body, so the panels go before the fixture destroys the main
    // window.
    WithPanels()
    {
        SwitchForm = new TSwitchForm;
        ChannelForm = new TChannelForm;
        Form9903 = new TForm9903;
        FormDuskhare = new TFormDuskhare;
        FormTestYUV = new TFormTestYUV;
        FormAbout = new TFormAbout;
    }
    ~WithPanels()
    {
        delete SwitchForm;
        delete ChannelForm;
        delete Form9903;
        delete FormDuskhare;
        delete FormTestYUV;
        delete FormAbout;
        // The pointers are global and outlast this object. Set to null, they leave the next test
        // nothing that points to a deleted panel.
        SwitchForm = nullptr;
        ChannelForm = nullptr;
        Form9903 = nullptr;
        FormDuskhare = nullptr;
        FormTestYUV = nullptr;
        FormAbout = nullptr;
    }
};

// The windows of the main window's own, in both languages.
class MainWindowFit : public Fit, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is the language: true writes the CJK file, false copies the English one.
    MainWindowFit() : Fit(GetParam()) {}
    QString language() const { return GetParam() ? "CJK" : "English"; }
};

// Runs each parameterised test twice, first with false and then with true, and ends the test's
// name with the language instead of a number.
INSTANTIATE_TEST_SUITE_P(Languages, MainWindowFit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CJK" : "English"; });

// Builds a 32-byte command reply with its code in byte 3 and a 1 in the last byte. The given bytes
// go in last, so they may overwrite the frame; offsets run from 0 to 31. For example, {{12, 5},
// {13, 1}} sets bytes 12 and 13 and leaves the rest of the body zero.
viewer::link::Datagram commandReply(uint8_t code, std::map<size_t, uint8_t> bytes)
{
    viewer::link::Datagram reply(32, 0);
    reply[0] = 0x21;
    reply[1] = viewer::link::Kind::CommandReply;
    reply[3] = code;
    reply[31] = 1;
    for (const auto& [at, value] : bytes)
        reply[at] = value;
    return reply;
}

// What the camera's status (and, for a video server, device-information)
// reply makes of the tool bar.
struct ToolBarVariant {
    const char* name;
    std::map<size_t, uint8_t> status;
    // Tells the test to send a device-information reply after the status and to look at the
    // four-channel view as well.
    bool fourChannelServer;
};

const ToolBarVariant kVariants[] = {
    {"plain", {{12, 1}}, false},
    {"GPRS", {{12, 0xAA}}, false},
    {"video server", {{12, 5}, {13, 1}}, true},
};

// Goes through 3 tool bars, 2 layouts and 4 picture sizes, 24 combinations in each language. The
// video server's 8 are looked at a second time in the four-channel view. The panels are built once
// and serve all three main windows.
TEST_P(MainWindowFit, EveryLayoutSizeAndToolBar)
{
    const WithPanels panels;
    for (const ToolBarVariant& variant : kVariants) {
        TformServer& w = start();
        // A long bookmark list of long names, one row chosen.
        for (int i = 0; i < kBookmarks; ++i) {
            auto* row = new CameraListItem(QString("127.100.100.%1").arg(100 + i), QString::number(65535 - i),
                                           longName("Camera", i), longName("Publisher", i));
            w.lvCam->addTopLevelItem(row);
        }
        // The timer would otherwise go on working on the bookmark rows while the window is being
        // measured.
        w.TimerGetCameraName->stop();
        w.lvCam->setCurrentItem(w.lvCam->Row(3));
        // The window is told it is connected to the same address and port that the replies below
        // are handed over with, so no network is needed.
        w.ConnectedHost = "127.0.0.1";
        w.ConnectedPort = 80;
        w.HandleStatusReply(commandReply(viewer::link::CmdReply::Status, variant.status), "127.0.0.1", 80);
        if (variant.fourChannelServer) {
            // Bytes 11 and 12 of this reply make the window a four-channel server's. The status
            // reply alone is not relied on for it, hence the check before the four-channel view is
            // used.
            w.HandleStatusReply(commandReply(viewer::link::CmdReply::DeviceInfo, {{11, 5}, {12, 1}}), "127.0.0.1", 80);
            ASSERT_TRUE(w.FourChannelServer);
        }
        testsupport::FitRules rules;
        rules.placement = true;
        // The narrow window of the first layout cannot hold every menu.
        rules.menuOverflowWidth = LayoutFor(true, '0', w.ExtraToolButtons)->Form.width();
        for (const bool x1 : {true, false}) {
            for (const char code : {'0', 'A', 'B', '@'}) {
                // The size code goes in before the click, so that the click handler lays the
                // window out for this size.
                w.SizeCode = code;
                x1 ? w.tbNormalClick() : w.tbDoubleClick();
                w.lvCam->setCurrentItem(w.lvCam->Row(3));
                const QString row = QString("%1, %2, size \"%3\", %4").arg(language(), x1 ? "X1" : "X2")
                                        .arg(code).arg(variant.name);
                expectFits("main window, " + row, &w, rules);
                // The selector is measured just in the combinations that show it; a hidden one is
                // no fault here.
                if (ChannelForm->isVisible())
                    expectFits("channel selector beside the main window, " + row, ChannelForm, rules);
                if (!variant.fourChannelServer)
                    continue;
                ASSERT_TRUE(w.miViewModelForVormis->isEnabled());
                w.miFourChannel->trigger();
                ASSERT_TRUE(w.FourChannelView);
                expectFits("main window in the four-channel view, " + row, &w, rules);
                // Back to one channel, so that the next size and layout start from the ordinary
                // view.
                w.miOneChannel->trigger();
            }
        }
    }
}

TEST_P(MainWindowFit, TheKeyboardInTheMainWindow)
{
    TformServer& w = start();
    testsupport::FitRules rules;
    // The window has had no camera reply, so the layout is asked for without the extra tool
    // buttons.
    rules.menuOverflowWidth = LayoutFor(true, '0', false)->Form.width();
    expectFinished("main window, " + language(), &w, rules);
    for (int page = 1; page < w.PageControl1->count(); ++page) {
        w.PageControl1->setCurrentIndex(page);
        const QStringList keys = testsupport::keyboardFaults(&w);
        EXPECT_TRUE(keys.isEmpty()) << "page " << page << ":\n  " << keys.join("\n  ").toStdString();
    }
    // Searching by name shows the edit in the list's place.
    w.PageControl1->setCurrentIndex(1);
    w.cbSearchMethod->setCurrentIndex(1);
    const QStringList keys = testsupport::keyboardFaults(&w);
    EXPECT_TRUE(keys.isEmpty()) << "search by name:\n  " << keys.join("\n  ").toStdString();
}

TEST_P(MainWindowFit, EveryToolButtonHasAHintAndTheSameStatusTip)
{
    TformServer& w = start();
    auto expectHints = [&](const char* when) {
        for (QToolButton* b : w.ToolBar1->findChildren<QToolButton*>()) {
            // Qt gives such names to parts it adds itself, like the tool bar's overflow button,
            // and those carry no hint of the viewer's.
            if (b->objectName().startsWith("qt_"))
                continue;
            EXPECT_FALSE(b->toolTip().trimmed().isEmpty()) << when << ": " << b->objectName().toStdString();
            EXPECT_EQ(b->statusTip(), b->toolTip()) << when << ": " << b->objectName().toStdString();
        }
    };
    expectHints("at start");
    // A camera's reply changes the hints of the size and output buttons.
    const QString offHint = w.tbTriggerOut->toolTip();
    w.ConnectedHost = "127.0.0.1";
    w.ConnectedPort = 80;
    w.HandleStatusReply(commandReply(viewer::link::CmdReply::Status, {{12, 5}, {13, 1}, {9, 1}}), "127.0.0.1", 80);
    // Makes sure the reply really changed a hint. Without that, the second pass would look at the
    // same texts as the first and prove nothing.
    ASSERT_NE(w.tbTriggerOut->toolTip(), offHint);
    expectHints("after a video server's status");
}

TEST_P(MainWindowFit, TheMainWindowsDialogs)
{
    start();
    // The temporary pointer lives until the end of the statement, so the dialog exists through the
    // whole check and is gone before the next one is built.
    expectFinished("add site, " + language(), std::make_unique<TformAddSite>(viewer.get()).get());
    expectFinished("password, " + language(), std::make_unique<TdlgPassWord>(viewer.get()).get());
    expectFinished("port, " + language(), std::make_unique<TfrmPort>(viewer.get(), 81).get());
    // The alarm sound dialog takes this player, so it is declared here to outlive the dialog.
    platform::WavePlayer player;
    expectFinished("alarm sound, " + language(), std::make_unique<TfrmSetHostAlarm>(viewer.get(), player).get());
    auto warning = std::make_unique<TdlgMotionWarn>(viewer.get());
    expectFinished("motion warning, " + language(), warning.get());
    // Looked at for its captions alone; the Tab order is not checked for this window.
    expectFits("trigger status, " + language(), std::make_unique<TFormTriggerStatus>(viewer.get()).get());
}

TEST_P(MainWindowFit, ThePanels)
{
    start();
    const WithPanels panels;
    expectFinished("about, " + language(), FormAbout);
    expectFinished("decoder panel, " + language(), Form9903);
    expectFinished("channel selector, " + language(), ChannelForm);
    expectFinished("pan/tilt/zoom panel, " + language(), FormDuskhare);
    expectFinished("Y data, " + language(), FormTestYUV);

    // The names a camera keeps for its switches, at their longest.
    TSwitchForm& sw = *SwitchForm;
    // Ten devices, numbered 1 to 10. The button takes its text from the edit and not from
    // longName, so if the edit limits the length, both show the same name.
    for (int i = 0; i < 10; ++i) {
        sw.DeviceEdits[i]->setText(longName("Device", i + 1));
        sw.DeviceButtons[i]->setText(sw.DeviceEdits[i]->text());
    }
    // Five macros, numbered 6 to 10.
    for (int i = 0; i < 5; ++i) {
        sw.MacroEdits[i]->setText(longName("Macro", i + 6));
        sw.MacroButtons[i]->setText(sw.MacroEdits[i]->text());
    }
    expectFinished("switch panel, " + language(), &sw);
    // Calls the click handler directly to switch the panel to editing, where the name edits have
    // to fit as well.
    sw.EditOkfcImageBtnClick(sw.EditOkfcImageBtn);
    expectFinished("switch panel editing its names, " + language(), &sw);
}

// ------------------------------------------------- the other windows

class WindowFit : public Fit {
protected:
    // English only, and the main window is already started when the test body begins, so these
    // tests use viewer without calling start().
    WindowFit() : Fit(false) { start(); }
};

TEST_F(WindowFit, TheMenusOfferChoicesAndHideWhatNothingOffers)
{
    TformServer& w = *viewer;
    // Three sets of menu choices: the picture sizes, normal or double, and one or four channels.
    // The choices within a set must share one exclusive group, so that checking one unchecks the
    // others.
    for (const auto& choice : {std::vector<QAction*>{w.mmFullSize, w.mmHalfSize, w.mmSmallSize},
                               {w.mmNormal, w.mmDouble}, {w.miOneChannel, w.miFourChannel}}) {
        QActionGroup* group = choice.front()->actionGroup();
        // Stops the test when there is no group, because the next line calls into it.
        ASSERT_TRUE(group) << choice.front()->objectName().toStdString();
        EXPECT_TRUE(group->isExclusive());
        for (QAction* a : choice) {
            EXPECT_EQ(a->actionGroup(), group) << a->objectName().toStdString();
            EXPECT_TRUE(a->isCheckable());
        }
    }
    // Nothing shows these, and "Set AVI Options" would do nothing.
    for (QAction* hidden : {w.Ydata1, w.mmFlowControl, w.Set1, w.pmChangeSetting})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // No four-channel view before a four-channel server reports itself.
    EXPECT_FALSE(w.miViewModelForVormis->isEnabled());
    w.ConnectedHost = "127.0.0.1";
    w.ConnectedPort = 80;
    // This reply alone is enough to enable the view menu; no status reply comes before it.
    w.HandleStatusReply(commandReply(viewer::link::CmdReply::DeviceInfo, {{11, 5}, {12, 1}}), "127.0.0.1", 80);
    EXPECT_TRUE(w.miViewModelForVormis->isEnabled());
}

TEST_P(MainWindowFit, TheColourDialogs)
{
    start();
    expectFinished("colour, " + language(), std::make_unique<panels::TfrmColorCorr>(viewer.get()).get());
    expectFinished("four-channel colour, " + language(),
                   std::make_unique<panels::TfrmColorCorrVormis>(viewer.get()).get());
}

TEST_P(MainWindowFit, TheCameraSetupDialogs)
{
    start();
    expectFinished("first generation, " + language(), std::make_unique<setup::TfrmKestroSetup>(viewer.get()).get());
    expectFinished("DHCP/PPPoE, " + language(), std::make_unique<setup::TfrmKestroDHCPSetup>(viewer.get()).get());
    // With motion detection upon trigger the security page is at its fullest.
    for (const bool upon : {false, true}) {
        // Set before the dialog is built from this window, so that each round gets a dialog made
        // for its own case.
        viewer->MotionUponTriggerAvailable = upon;
        expectFinished((upon ? "third generation, motion upon trigger, " : "third generation, ") + language(),
                       std::make_unique<setup::TfrmKestro3Setup>(viewer.get(), *viewer).get());
    }
    expectFinished("GPRS, " + language(), std::make_unique<setup::TfrmKestroGPRSSetup>(viewer.get(), *viewer).get());
    // Kept in a variable because the same window is checked twice, before and after its version
    // timer has run out.
    auto flow = std::make_unique<setup::TfrmFlowControl>(viewer.get(), *viewer);
    expectFinished("flow control, " + language(), flow.get());
    // No usable status reply came: the window says why the bar is disabled.
    flow->timerTestVersionTimer();
    expectFinished("flow control, firmware without it, " + language(), flow.get());
}

TEST_P(MainWindowFit, TheVideoServerDialogs)
{
    start();
    // The gateway variant shows other controls on the same pages.
    for (const bool gateway : {false, true}) {
        // The flag belongs to the main window and is set before the dialog is built, so each round
        // has its own dialog variant.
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
                // Selects the page and sends the signal a user's click on the item would cause, so
                // the dialog switches to that item's groups before it is checked. The item's text
                // goes into the name, which tells the pictures and fault lists apart.
                bar->SetActivePage(page);
                emit bar->itemClicked(page, item);
                const QString name = QString("four channel%1, %2, %3")
                                         .arg(gateway ? " (gateway)" : "", bar->List(page)->item(item)->text(),
                                              language());
                expectFinished(name, four.get());
            }
        }
    }
    // The same main window is used for the camera dialogs below, so the gateway setting from the
    // last round is taken back.
    viewer->ExtraToolButtons = false;
    for (const bool b : {false, true}) {
        // Both flags are written in each round, so exactly one of them is true when the dialog is
        // built.
        viewer->DuskhareAC = !b;
        viewer->DuskhareB = b;
        expectFinished((b ? "Duskhare B, " : "Duskhare A/C, ") + language(),
                   std::make_unique<videoserver::TFormDuskhareSetup>(viewer.get()).get());
    }
}

TEST_F(WindowFit, TheRecordingWindows)
{
    // Kept in a variable because the record folder dialog is built on it and has to go first; the
    // select folder window below does the same for the create folder dialog.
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
    // Creates a real file in the fixture's record folder. It is moved into the alarm window below,
    // so created.File is not to be used after that.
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
    // Sends the same picture three times, cut into fragments as an alarm camera would send it. The
    // channel given is 3, counted from 0, so the status line has to read "CH: 4 /".
    for (int i = 0; i < 3; ++i)
        for (const testsupport::Bytes& fragment : testsupport::AlarmFragments(picture.Payload(), 'A', 3))
            alarm->HandlePacket(fragment);
    // Without this, the fit check could pass on an empty or shorter status line and say nothing
    // about the long one.
    ASSERT_TRUE(alarm->EditMessage->text().startsWith("CH: 4 /")) << alarm->EditMessage->text().toStdString();
    expectFits("alarm recording", alarm.get());
}

}  // namespace
