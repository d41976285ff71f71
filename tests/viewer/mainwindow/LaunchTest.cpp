/*
 * Drives the viewer's setup, flow control and color launchers against fake cameras and checks what
 * each one changes before, during and after its window. A test gets a viewer from startLoggedIn(),
 * names the camera with select() and queues expectWindow() before launching, because the launch
 * returns only after the modal window has closed. What held while the window was open is copied
 * into a Seen, since the launcher has restored much of it by the time the test can look. The
 * chosen camera, its model and the supervisor password are globals shared with the viewer, so the
 * fixture resets them.
 */
#include <cstdlib>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TForm9903.h"

using testsupport::Bytes;
using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// What a launched window found when it opened.
struct Seen {
    QString dialogClass;
    QString host;
    int port = 0;
    // 0 means the alarm listener was not bound while the window was open.
    uint16_t alarmListenerPort = 0;
    bool ignoreTraffic = false;
    // Starts as true so that a check for false fails when no window ever filled this in.
    bool connecting = true;
    int reason = 0;
    bool fourChannelOpen = false;
    bool duskhareOpen = false;
};

// Fixture that gives the launchers a setup alarm port of their own, distinct from the viewer's
// start port, so a test can tell from the listener's port number which phase the launcher is in.
// It also holds the helpers that script the modal windows.
class Launchers : public testsupport::ViewerWithCameras {
protected:
    Launchers() : setupAlarmPort(testsupport::FreeUdpPort())
    {
        // The ports are put in the environment here because the constructor runs before any test
        // body calls start(). Both are picked from free ports to avoid clashes with other sockets
        // on the machine.
        setenv("KESTRO_SETUP_ALARM_PORT", std::to_string(setupAlarmPort).c_str(), 1);
        setenv("KESTRO_SETUP_SOCKET_PORT", std::to_string(testsupport::FreeUdpPort()).c_str(), 1);
        CameraModel = 0;
    }
    ~Launchers() override
    {
        // The viewer goes first, so that no window is left using the globals and the environment
        // when they are cleared below.
        viewer.reset();
        unsetenv("KESTRO_SETUP_ALARM_PORT");
        unsetenv("KESTRO_SETUP_SOCKET_PORT");
        SupervisorPassword.fill(0);
        CameraHost.clear();
        CameraPort = 0;
    }

    // A logged-in viewer whose countdown stays quiet.
    TformServer& startLoggedIn()
    {
        TformServer& w = start();
        w.timerMsg->stop();
        w.LoggedIn = true;
        SupervisorPassword = MakePassword("secret");
        return w;
    }
    // Brings the viewer back to an idle, logged-in state between launches in one test: a launch
    // may leave it connecting with the countdown running, which would disturb the next round.
    void quiet(TformServer& w)
    {
        w.timerMsg->stop();
        w.Connection.Connecting = false;
        w.LoggedIn = true;
    }
    // Scripts the next modal window: notes what it found, types `port` into
    // its port edit and closes it.
    void expectWindow(Seen& seen, std::optional<QString> port = std::nullopt)
    {
        // `seen` is captured by reference and filled only when the window opens, so it must live
        // until the launch returns; `port` is copied. The viewer's fields are read through the
        // fixture at that moment, not when the script is queued.
        env.script.modal([this, &seen, port](QDialog* d) {
            seen.dialogClass = d->metaObject()->className();
            seen.host = CameraHost;
            seen.port = CameraPort;
            seen.alarmListenerPort = viewer->udpServer1->isBound() ? viewer->udpServer1->localPort() : 0;
            seen.ignoreTraffic = viewer->IgnoreTraffic;
            seen.connecting = viewer->Connection.Connecting;
            seen.reason = PasswordPromptReason;
            seen.fourChannelOpen = viewer->FourChannelSetupOpen;
            seen.duskhareOpen = viewer->DuskhareSetupOpen;
            if (port) {
                // A dialog without such an edit is simply closed, so a port can be scripted for
                // any dialog.
                if (auto* edit = d->findChild<QLineEdit*>("editPort"))
                    edit->setText(*port);
            }
            // The video-server dialogs refuse Esc: close as their Exit does.
            d->done(QDialog::Rejected);
        });
    }
    // Selects `row` as the camera the window is connected to: the
    // launchers act on that one.
    void select(CameraListView* list, CameraListItem* row)
    {
        // Only this list is cleared: a row selected in the other list stays selected. The
        // connected address is overwritten, however, so after two calls the viewer counts as
        // connected to the row of the last one.
        list->clearSelection();
        row->setSelected(true);
        viewer->ConnectedHost = row->Address();
        viewer->ConnectedPort = row->Port();
    }

    // Where the alarm listener is expected while a window is open; afterwards it must be back on
    // its start port.
    uint16_t setupAlarmPort;
};

TEST_F(Launchers, SetupAsksForDeviceInformationThenOpensTheDialogAndReconnects)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    CameraListItem* row = addRow(w.lvCam, camera);
    select(w.lvCam, row);
    w.ConnectedHost = QString::fromStdString(camera.address());
    w.ConnectedPort = camera.port();
    // Set on purpose: finding it false inside the dialog then shows that the launcher broke off
    // the connection attempt first.
    w.Connection.Connecting = true;
    // The device information request checked below must carry this same password.
    CameraPasswords::Grant(w.ConnectedCamera(), SupervisorPassword);
    CameraModel = 0xA2;

    Seen seen;
    expectWindow(seen, "4321");
    w.tbSetup->setEnabled(true);
    w.tbSetup->click();

    // Read without waiting, since the launch has come to its end by now. Exactly one request is
    // allowed, so a repeated question fails the test too.
    const auto info = camera.received(Kind::CommandRequest, Cmd::DeviceInfo);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].data, BuildDeviceInfoRequest(MakePassword("secret")));
    EXPECT_EQ(seen.dialogClass, "viewer::setup::TfrmKestroSetup");
    EXPECT_EQ(seen.host, QString::fromStdString(camera.address()));
    EXPECT_EQ(seen.port, camera.port());
    EXPECT_EQ(seen.alarmListenerPort, setupAlarmPort);
    EXPECT_TRUE(seen.ignoreTraffic);
    EXPECT_FALSE(seen.connecting);
    EXPECT_EQ(seen.reason, PasswordReasonSupervisor);

    // The new port goes into the list, and the viewer connects there.
    EXPECT_EQ(row->PortText(), "4321");
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);
    EXPECT_FALSE(w.IgnoreTraffic);
    EXPECT_EQ(w.ConnectedHost, QString::fromStdString(camera.address()));
    // The camera listens on another port, so nothing of it answers on 4321 and the viewer is still
    // connecting when the test looks.
    EXPECT_EQ(w.ConnectedPort, 4321);
    EXPECT_TRUE(w.Connection.Connecting);
}

TEST_F(Launchers, SetupOpensTheDialogOfTheModel)
{
    // One launch: the model and server flags that choose the dialog, what is typed into it, and
    // what must hold inside and afterwards.
    struct Case {
        uint8_t model;
        bool fourChannel, duskhareB;
        const char* dialog;  // nullptr: none
        bool ignored;
        QString typed;     // into editPort
        QString portText;  // the list's port column afterwards ("" : unchanged)
    };
    // Model 0xA6 appears three times because the flags decide there: four-channel, Duskhare, or no
    // dialog when neither is set. Of the typed texts, "abc", "0" and "65536" are not usable ports
    // and leave the column alone, while "65535", the highest port, is taken over. "777" is a
    // usable port, yet the column is expected to stay unchanged for 0xAA.
    const std::vector<Case> cases{
        {0xA1, false, false, "viewer::setup::TfrmKestroSetup", true, "", ""},
        {0xA3, false, false, "viewer::setup::TfrmKestroDHCPSetup", true, "abc", ""},
        {0xA4, false, false, "viewer::setup::TfrmKestroDHCPSetup", true, "0", ""},
        {0xA5, false, false, "viewer::setup::TfrmKestro3Setup", true, "65536", ""},
        {0xA6, true, false, "viewer::videoserver::TForm4ChannelSetup", false, "5000", "5000"},
        {0xA6, false, true, "viewer::videoserver::TFormDuskhareSetup", false, "65535", "65535"},
        {0xAA, false, false, "viewer::setup::TfrmKestroGPRSSetup", true, "777", ""},
        {0xA6, false, false, nullptr, false, "", ""},
        {0x00, false, false, nullptr, false, "", ""},
    };
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    CameraListItem* row = addRow(w.lvResult, camera);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.model) << " " << (c.dialog ? c.dialog : "none"));
        quiet(w);
        // An earlier round may have left 5000 or 65535 in the column. It has to be reset before
        // select(), which copies the row's port into the viewer.
        row->setText(CameraListItem::PortColumn, QString::number(camera.port()));
        select(w.lvResult, row);
        CameraModel = c.model;
        w.FourChannelServer = c.fourChannel;
        w.DuskhareB = c.duskhareB;
        Seen seen;
        // With no dialog expected nothing is scripted, so the launch must come back by itself.
        if (c.dialog)
            expectWindow(seen, c.typed);
        w.mmCameraSettingClick();
        if (c.dialog) {
            EXPECT_EQ(seen.dialogClass, c.dialog);
            EXPECT_EQ(seen.ignoreTraffic, c.ignored);
            EXPECT_EQ(seen.alarmListenerPort, setupAlarmPort);
            // The two flags are up only while their own dialog is open: for the 0xA6 row with
            // fourChannel set, the first reads true and the second false, and both are false again
            // after the launch.
            EXPECT_EQ(seen.fourChannelOpen, c.fourChannel);
            EXPECT_EQ(seen.duskhareOpen, c.duskhareB);
        }
        EXPECT_FALSE(w.FourChannelSetupOpen);
        EXPECT_FALSE(w.DuskhareSetupOpen);
        EXPECT_EQ(row->PortText(), c.portText.isEmpty() ? QString::number(camera.port()) : c.portText);
        // Whatever opened, the listener is back and the traffic flows.
        EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);
        EXPECT_FALSE(w.IgnoreTraffic);
    }
}

TEST_F(Launchers, NothingOpensWithoutACameraOrALogin)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    CameraModel = 0xA5;
    // No camera chosen (traffic on the alarm listener alone is no alarm
    // camera).
    w.AlarmListenerActive = true;
    env.script.answer(platform::Answer::Ok);
    w.mmCameraSettingClick();
    ASSERT_EQ(env.script.prompts().size(), 1u);
    EXPECT_EQ(env.script.prompts()[0].text, T(160));
    EXPECT_EQ(env.script.prompts()[0].title, T(369));
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);

    // Not logged in after the wait: nothing at all.
    CameraListItem* row = addRow(w.lvCam, camera);
    // Selected directly rather than through select(), which would also set the connected address.
    row->setSelected(true);
    w.LoggedIn = false;
    w.mmCameraSettingClick();
    // Still the one prompt from the first attempt, so this refusal was silent.
    EXPECT_EQ(env.script.prompts().size(), 1u);
    EXPECT_FALSE(w.IgnoreTraffic);
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);

    // Both adjust launchers must refuse in the same way as setup. "0" as the connected host stands
    // for no connection, and with the selection cleared too there is no camera left to act on.
    for (auto launch : {&TformServer::mmFlowControlClick, &TformServer::mmColorAdjustClick}) {
        w.lvCam->clearSelection();
        w.ConnectedHost = "0";
        env.script.answer(platform::Answer::Ok);
        (w.*launch)();
        EXPECT_EQ(env.script.messages().back(), T(160));
    }
    // None of the refused launches may send anything, not even a logout, to the listed camera.
    EXPECT_TRUE(camera.received().empty());
}

TEST_F(Launchers, TheSetupDialogIsForTheChosenCameraNeverForAFollowedAlarmCamera)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    CameraModel = 0xA5;
    w.AlarmListenerActive = true;
    w.AlarmMode = true;
    w.AlarmCamera = viewer::link::CameraEndpoint("127.0.0.9", 4567);
    // Whoever sent last is not the camera the dialog is for either.
    w.SenderHost = "127.0.0.9";
    w.SenderPort = 4567;
    // With no camera chosen, there is none to set up.
    env.script.answer(platform::Answer::Ok);
    w.mmCameraSettingClick();
    EXPECT_EQ(env.script.messages(), QStringList{T(160)});
    EXPECT_TRUE(CameraHost.isEmpty());

    CameraListItem* row = addRow(w.lvCam, camera);
    select(w.lvCam, row);
    // Restored because the launch is refused without a login, whatever the first attempt left
    // behind.
    w.LoggedIn = true;
    Seen seen;
    expectWindow(seen);
    w.mmCameraSettingClick();
    EXPECT_EQ(seen.host, "127.0.0.2");
    EXPECT_EQ(seen.port, camera.port());
}

TEST_F(Launchers, PortsThatCannotBeHadAreToldAndTheLaunchGoesOn)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    CameraListItem* row = addRow(w.lvCam, camera);
    select(w.lvCam, row);
    CameraModel = 0xA5;

    QUdpSocket taken;
    // This socket holds the setup port for the whole first launch, so the listener cannot move
    // there.
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, setupAlarmPort));
    QUdpSocket startPortTaker;
    env.script.answer(platform::Answer::Ok);  // the setup port
    // The three scripted replies are used in the order of the launch: a message about the setup
    // port, the dialog, then a message about the start port. That the bind inside succeeds shows
    // the start port was given up even though the setup port could not be had.
    env.script.modal([&](QDialog* d) {
        // The start port goes to someone else while the dialog is open.
        EXPECT_TRUE(startPortTaker.bind(QHostAddress::AnyIPv4, env.alarmPort));
        d->reject();
    });
    env.script.answer(platform::Answer::Ok);  // the start port
    w.mmFlowControlClick();
    const QStringList messages = env.script.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QString::number(setupAlarmPort))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QString::number(env.alarmPort))) << messages[1].toStdString();
    EXPECT_FALSE(w.IgnoreTraffic);

    // Once the port is free again, the next launch gets everything back.
    startPortTaker.close();
    // Both ports must be free before the second launch, which needs the setup port while the
    // window is open and the start port once it closes.
    taken.close();
    Seen seen;
    expectWindow(seen);
    w.lvCam->clearSelection();
    select(w.lvCam, row);
    w.mmFlowControlClick();
    EXPECT_EQ(seen.alarmListenerPort, setupAlarmPort);
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);
}

TEST_F(Launchers, FlowControlLogsOutOpensTheWindowAndReconnectsOnlyToABookmark)
{
    FakeCamera bookmark("127.0.0.2");
    FakeCamera result("127.0.0.3");
    TformServer& w = startLoggedIn();
    CameraListItem* bookmarkRow = addRow(w.lvCam, bookmark);
    CameraListItem* resultRow = addRow(w.lvResult, result);
    select(w.lvCam, bookmarkRow);
    // Selected last, so the search result is the connected camera while the bookmark row stays
    // selected in its own list.
    select(w.lvResult, resultRow);
    CameraModel = 0xA5;

    // The search result is the one chosen; the bookmark is connected after.
    Seen seen;
    expectWindow(seen);
    w.mmFlowControlClick();
    EXPECT_EQ(seen.dialogClass, "viewer::setup::TfrmFlowControl");
    EXPECT_EQ(seen.host, QString::fromStdString(result.address()));
    EXPECT_EQ(seen.port, result.port());
    EXPECT_TRUE(seen.ignoreTraffic);
    EXPECT_FALSE(seen.connecting);
    EXPECT_EQ(seen.reason, PasswordReasonSupervisor);
    EXPECT_EQ(seen.alarmListenerPort, setupAlarmPort);
    // The datagrams travel through real sockets, so the test waits for the last expected one
    // before it looks at the whole sequence.
    ASSERT_TRUE(result.waitForRequests(1, Kind::CommandRequest, Cmd::StatusQuery, 5000));
    const auto got = result.received();
    // The first and the last are compared separately, which proves an order only if they are two
    // different datagrams.
    ASSERT_GE(got.size(), 2u);
    // The window's own login and logout come in between.
    EXPECT_EQ(got.front().data, BuildLogoutRequest());
    EXPECT_EQ(got.back().data, BuildStatusQuery());
    EXPECT_TRUE(w.lvResult->selectedItems().isEmpty());
    EXPECT_EQ(w.ConnectedHost, QString::fromStdString(bookmark.address()));
    EXPECT_TRUE(w.Connection.Connecting);
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);

    // A search result alone is not connected again.
    quiet(w);
    w.ConnectedHost = "0";
    w.lvCam->clearSelection();
    select(w.lvResult, resultRow);
    expectWindow(seen);
    w.mmFlowControlClick();
    // select() had replaced the "0" set above with the result's address, so this "0" was put back
    // by the launch.
    EXPECT_EQ(w.ConnectedHost, "0");
    EXPECT_FALSE(w.Connection.Connecting);
}

TEST_F(Launchers, AfterAnAdjustWindowTheViewerShowsTheSessionEndedAndTheBookmarkConnectsAgain)
{
    TformServer& w = startLoggedIn();
    for (auto launch : {&TformServer::mmFlowControlClick, &TformServer::mmColorAdjustClick}) {
        // A camera of its own for each window: the last words of the one
        // before may still be on their way.
        FakeCamera camera("127.0.0.2");
        quiet(w);
        CameraListItem* row = addRow(w.lvCam, camera);
        select(w.lvCam, row);
        CameraModel = 0xA5;
        // Connected and live, as the user left it.
        w.ConnectedHost = QString::fromStdString(camera.address());
        w.ConnectedPort = camera.port();
        // The mark and the buttons are set by hand, so finding them cleared afterwards shows that
        // the launcher ended the session on screen as well.
        row->Stat.ConnectedMark = 1;
        for (QToolButton* b : {w.tbDisconnect, w.tbRecord, w.tbSetup})
            b->setEnabled(true);
        Seen seen;
        expectWindow(seen);
        (w.*launch)();
        EXPECT_EQ(w.ConnectedHost, "0");
        EXPECT_EQ(row->Stat.ConnectedMark, 0);
        for (QToolButton* b : {w.tbDisconnect, w.tbRecord, w.tbSetup})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

        // The same bookmark, clicked again, connects.
        quiet(w);
        // Forgets what the launch itself sent, so the status query awaited below can only come
        // after this point.
        camera.clearReceived();
        select(w.lvCam, row);
        w.lvCamClick(0);
        EXPECT_EQ(w.ConnectedHost, QString::fromStdString(camera.address()));
        EXPECT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::StatusQuery, 5000));
        // The camera ends with this round while its row stays in the list, so the selection and
        // the connection are dropped before the next one.
        w.lvCam->clearSelection();
        w.ConnectedHost = "0";
    }
}

TEST_F(Launchers, ColorAdjustOpensTheDialogOfTheModelOrTheDecoderPanel)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    CameraListItem* row = addRow(w.lvCam, camera);
    for (auto [model, dialog] : {std::pair{uint8_t(0xA5), "viewer::panels::TfrmColorCorr"},
                                 std::pair{uint8_t(0xA6), "viewer::panels::TfrmColorCorrVormis"}}) {
        SCOPED_TRACE(dialog);
        // A camera of its own for each dialog: the last words of the one
        // before may still be on their way to the first.
        FakeCamera camera("127.0.0.3");
        CameraListItem* row = addRow(w.lvCam, camera);
        quiet(w);
        select(w.lvCam, row);
        CameraModel = model;
        Seen seen;
        expectWindow(seen);
        w.mmColorAdjustClick();
        EXPECT_EQ(seen.dialogClass, dialog);
        EXPECT_EQ(seen.host, QString::fromStdString(camera.address()));
        EXPECT_TRUE(seen.ignoreTraffic);
        EXPECT_EQ(seen.alarmListenerPort, setupAlarmPort);
        // The main window's session ends before the dialog says anything.
        ASSERT_TRUE(camera.waitForRequests(1, Kind::LogoutRequest, std::nullopt, 5000));
        const auto got = camera.received();
        // Checks each datagram up to and including the first logout: all must come from the main
        // window's viewing socket. What follows may come from the dialog's own socket and is not
        // looked at.
        for (const auto& d : got) {
            EXPECT_EQ(d.fromPort, w.udpServer->localPort());
            if (d.kind() == Kind::LogoutRequest)
                break;
        }
        EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);
        EXPECT_FALSE(w.IgnoreTraffic);
    }

    // A four-channel server's decoder: the panel, and nothing else changes.
    Form9903 = new TForm9903;
    quiet(w);
    camera.clearReceived();
    select(w.lvCam, row);
    // The model is still 0xA6 from the last round, which opened a modal dialog there; this flag
    // alone now leads to the panel. No modal window is scripted, as the panel stays open after the
    // call returns.
    w.FourChannelServer = true;
    w.mmColorAdjustClick();
    EXPECT_TRUE(Form9903->isVisible());
    EXPECT_EQ(Form9903->PanelHost, QString::fromStdString(camera.address()));
    EXPECT_EQ(Form9903->PanelPort, camera.port());
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);
    EXPECT_FALSE(w.IgnoreTraffic);
    EXPECT_TRUE(camera.received(Kind::LogoutRequest).empty());
    // The viewer is destroyed while the global still points to a living panel; only then is the
    // panel deleted and the pointer cleared for later tests.
    viewer.reset();
    delete Form9903;
    Form9903 = nullptr;
}

TEST_F(Launchers, ASecondViewerGetsItsOwnStartPortBack)
{
    // The marker must be held before the viewer starts, as that makes it a second instance,
    // listening on the second alarm port.
    testsupport::MarkerHolder first("Kestro");
    ASSERT_TRUE(first.held);
    FakeCamera camera("127.0.0.2");
    TformServer& w = startLoggedIn();
    ASSERT_EQ(w.udpServer1->localPort(), env.secondAlarmPort);
    select(w.lvCam, addRow(w.lvCam, camera));
    Seen seen;
    expectWindow(seen);
    w.mmFlowControlClick();
    EXPECT_EQ(seen.alarmListenerPort, setupAlarmPort);
    // Returning to env.alarmPort here would take the first viewer's port, so the launcher has to
    // restore the port this viewer started with.
    EXPECT_EQ(w.udpServer1->localPort(), env.secondAlarmPort);
}

TEST_F(Launchers, TheFlowControlItemIsHidden)
{
    // Its window opens only from code: nothing shows the item.
    TformServer& w = start();
    EXPECT_FALSE(w.mmFlowControl->isVisible());
    // Enabling the camera settings item must not bring the hidden one into view.
    w.mmCameraSetting->setEnabled(true);
    EXPECT_FALSE(w.mmFlowControl->isVisible());
}

}  // namespace
