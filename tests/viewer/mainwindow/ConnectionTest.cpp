/*
 * Drives the viewer's main window against fake cameras on loopback addresses and checks both the
 * datagrams that reach those cameras and the state the window shows. A choice of a camera sets off
 * queries and a countdown, the countdown sends the login, and the reply's code decides between
 * pictures, a password prompt, a new login or an end. Small builders make the expected request
 * bytes, and a fixture carries the steps of choosing a row and logging in. Cameras with different
 * addresses or ports stand side by side, so a datagram sent to or accepted from the wrong endpoint
 * makes a check fail. Replies have to be set up before the login is sent, since the login helper
 * waits for acceptance.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"

using platform::Answer;
using testsupport::Bytes;
using testsupport::CameraProfile;
using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// A command request of sub-command `sub`, as the viewer builds it.
Bytes command(uint8_t sub, std::map<size_t, uint8_t> bytes = {})
{
    // A byte 2 already in the map wins over sub, because emplace leaves an existing key alone.
    bytes.emplace(2, sub);
    return testsupport::CameraDatagram(0x21, 0x92, std::move(bytes));
}

// Builds the 32-byte login request to compare with what a camera received. The password starts at
// byte 21 and byte 31 is written last, so at most ten characters fit: "abcdefgh" fills bytes 21 to
// 28 and leaves 29 and 30 zero. There is no length check here, and a longer text would collide
// with byte 31 or run past the end.
Bytes login(uint8_t kind, const std::string& password)
{
    Bytes d(32, 0);
    d[0] = 0x21;
    d[1] = 0x8A;
    d[18] = kind;
    std::copy(password.begin(), password.end(), d.begin() + 21);
    d[31] = 1;
    return d;
}

// Calls the countdown slot directly where a test needs an exact tick. The count starts at 16: two
// ticks bring it to 14, where the login leaves, and the sixteenth brings it to zero, where failure
// is reported.
class Connection : public testsupport::ViewerWithCameras {
protected:
    QString host(const FakeCamera& c) const { return QString::fromStdString(c.address()); }

    // Chooses the row and runs the countdown by hand up to the login.
    void chooseAndLogIn(CameraListView* list, CameraListItem* row)
    {
        click(list, row);
        viewer->timerMsgTimer();
        viewer->timerMsgTimer();
    }
    // Needs a camera already told to accept the login, and the row that belongs to it. The
    // assertion only leaves this helper on failure; the calling test carries on.
    void connect(FakeCamera& camera, CameraListItem* row)
    {
        chooseAndLogIn(viewer->lvCam, row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->LoggedIn; }, 5000));
        (void)camera;
    }
};

TEST_F(Connection, ChoosingACameraQueriesItLogsInTwoSecondsLaterAndStartsThePictures)
{
    TformServer& w = start();
    FakeCamera camera;
    CameraProfile profile;
    profile.model = 0xA2;
    testsupport::ServeAsCamera(camera, profile);
    // Set after the general camera behaviour so that this request stays unanswered and the
    // repeated keep-alive can be counted.
    camera.on(Kind::CommandRequest, Cmd::DeviceInfo, [](const testsupport::ReceivedDatagram&) {
        return std::vector<Bytes>{};  // silent until the test answers
    });
    CameraListItem* row = addRow(w.lvCam, camera);
    // A leftover password makes it visible that choosing a camera clears it; the login further
    // down must therefore carry an empty one.
    PublicPassword = MakePassword("old");

    click(w.lvCam, row);
    ASSERT_TRUE(camera.waitForRequests(2, Kind::CommandRequest, {}, 5000));
    auto requests = camera.received();
    // Exactly two, so nothing else, a login included, may leave before the countdown gets there.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].data, command(Cmd::StatusQuery));
    EXPECT_EQ(requests[1].data, command(Cmd::NameQuery, {{5, 7}}));
    EXPECT_EQ(PublicPassword, Password{});
    EXPECT_EQ(w.ConnectedHost, host(camera));
    EXPECT_EQ(w.StatusText(), T(161) + host(camera));

    // The real countdown: the login leaves at 14, two ticks after the click.
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LoginRequest, {}, 5000));
    EXPECT_EQ(camera.received(Kind::LoginRequest).front().data, login(0, ""));
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::LoopingQuery, 5000));
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::TriggerOutputStates).size(), 1u);

    // Code 3: the first picture request, and the device-information
    // keep-alive every second until its reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn; }, 5000));
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::NextPicture, 5000));
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::NextPicture).front().data, command(Cmd::NextPicture));
    EXPECT_EQ(w.StatusText(), T(145) + host(camera));
    EXPECT_EQ(row->Stat.ConnectedMark, 1);
    EXPECT_TRUE(w.tbRecord->isEnabled());
    EXPECT_TRUE(w.mmCamera->isEnabled());
    EXPECT_FALSE(w.Connection.Connecting);
    EXPECT_FALSE(w.timerMsg->isActive());
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_TRUE(w.CheckTimer->isActive());
    ASSERT_TRUE(camera.waitForRequests(3, Kind::CommandRequest, Cmd::DeviceInfo, 5000));
    for (const auto& info : camera.received(Kind::CommandRequest, Cmd::DeviceInfo))
        EXPECT_EQ(info.data, command(Cmd::DeviceInfo));
    // Sent by hand, as the handler above stays silent; this reply is what stops CheckTimer.
    toViewingPort(camera, FakeCamera::reply(Kind::CommandReply, Cmd::DeviceInfo, CmdReply::DeviceInfo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.CheckTimer->isActive(); }, 5000));

    // A picture that does not come is asked for again, a little later each
    // time.
    const int interval = w.Timer2->interval();
    // Calling the slot stands in for a picture that is overdue: the wait grows by 200 ms and the
    // request is repeated.
    w.Timer2Timer();
    EXPECT_EQ(w.Timer2->interval(), interval + 200);
    EXPECT_TRUE(camera.waitForRequests(2, Kind::CommandRequest, Cmd::NextPicture, 5000));
}

TEST_F(Connection, UpAndDownConnectTheSelectedBookmarkWhicheverListHasTheFocus)
{
    TformServer& w = start();
    FakeCamera bookmark("127.0.0.2");
    FakeCamera result("127.0.0.3");
    CameraListItem* row = addRow(w.lvCam, bookmark);
    CameraListItem* found = addRow(w.lvResult, result);
    // Both lists have a selected row, so only the viewer's own preference can decide which camera
    // the key press reaches.
    row->setSelected(true);
    found->setSelected(true);
    w.show();
    QTest::keyClick(w.lvResult, Qt::Key_Down);
    ASSERT_TRUE(bookmark.waitForRequests(1, Kind::CommandRequest, Cmd::StatusQuery, 5000));
    EXPECT_TRUE(result.received().empty());
    EXPECT_EQ(w.ConnectedHost, "127.0.0.2");

    // A click in the results takes the result.
    click(w.lvResult, found);
    ASSERT_TRUE(result.waitForRequests(1, Kind::CommandRequest, Cmd::StatusQuery, 5000));
    EXPECT_EQ(w.ConnectedHost, "127.0.0.3");
}

TEST_F(Connection, APasswordGoesOnlyToTheCameraThatAskedForIt)
{
    // The code the camera answers with, the kind then expected in byte 18 of the second login, and
    // the reason the prompt must record.
    struct Case {
        uint8_t code;
        uint8_t kind;
        int reason;
    };
    for (const Case& c : {Case{LoginCode::PublicWanted, 0, PasswordReasonPublic},
                          Case{LoginCode::SupervisorWanted, 1, PasswordReasonSupervisorTriggerWarning},
                          Case{LoginCode::SupervisorWantedAlt, 1, PasswordReasonSupervisorTriggerWarning}}) {
        // Drops the viewer of the previous case before start() makes a new one, so that no login
        // state carries over.
        viewer.reset();
        TformServer& w = start();
        FakeCamera camera("127.0.0.2");
        FakeCamera bystander("127.0.0.3");
        // The first login is answered with the demand for a password, the second with acceptance,
        // hence the two logins counted below.
        camera.answerLogin({c.code, LoginCode::Accepted});
        CameraListItem* row = addRow(w.lvCam, camera);
        // Another sender talks while the prompt is open.
        bool bystanderSent = false;
        // The script is laid down before the login because the prompt opens while replies are
        // being handled. The flag keeps the bystander to one datagram however often the condition
        // is asked.
        env.script.modal(enterPassword("abcdefghij"), testsupport::ScriptedInteraction::holdUntil([&] {
                             if (!bystanderSent) {
                                 bystanderSent = true;
                                 toViewingPort(bystander, datagram(0x21, 0x91));
                                 syncAfter(bystander, false);
                             }
                             return true;
                         }));
        chooseAndLogIn(w.lvCam, row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn; }, 5000)) << int(c.code);
        EXPECT_EQ(PasswordPromptReason, c.reason);
        const auto logins = camera.received(Kind::LoginRequest);
        ASSERT_EQ(logins.size(), 2u);
        // Ten characters were typed but only the first eight are sent and stored.
        EXPECT_EQ(logins[1].data, login(c.kind, "abcdefgh")) << int(c.code);
        EXPECT_EQ(c.kind == 0 ? PublicPassword : SupervisorPassword, MakePassword("abcdefgh"));
        EXPECT_TRUE(bystander.received().empty());
        EXPECT_FALSE(w.timerMsg->isActive());
    }
}

TEST_F(Connection, LoginRepliesFromAnotherEndpointAreIgnored)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    FakeCamera stranger("127.0.0.3");
    FakeCamera samePlace("127.0.0.2");  // the camera's address, another port
    CameraListItem* row = addRow(w.lvCam, camera);
    // This camera has no login answer prepared, so the viewer is still waiting when the other
    // endpoints reply.
    chooseAndLogIn(w.lvCam, row);
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LoginRequest, {}, 5000));
    for (FakeCamera* other : {&stranger, &samePlace}) {
        for (uint8_t code : {LoginCode::Accepted, LoginCode::PublicWanted, LoginCode::Ended})
            toViewingPort(*other, datagram(0x21, 0x89, {{18, code}}));
        syncAfter(*other, false);
    }
    EXPECT_FALSE(w.LoggedIn);  // and no prompt opened
    // A reply with 0x49 in byte 1 logs in just as 0x89 does elsewhere, and the status gains two
    // figures: 4 from byte 16, and 10, which is the value of either half of 0xAA.
    toViewingPort(camera, datagram(0x21, 0x49, {{16, 4}, {17, 0xAA}, {18, LoginCode::Accepted}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn; }, 5000));
    EXPECT_EQ(w.StatusText(), T(145) + "127.0.0.2(4/10)");
}

TEST_F(Connection, WithoutALoginReplyTheFailureIsShownAtZeroAndTheSelectionCleared)
{
    TformServer& w = start();
    FakeCamera camera;
    CameraListItem* row = addRow(w.lvCam, camera);
    click(w.lvCam, row);
    ASSERT_TRUE(row->isSelected());
    env.script.answer(Answer::Ok);
    // Fifteen ticks leave the count at 1, with the failure message still one tick away.
    for (int tick = 1; tick <= 15; ++tick)
        w.timerMsgTimer();
    EXPECT_TRUE(env.script.prompts().empty());
    EXPECT_EQ(w.StatusText(), T(161) + w.ConnectedHost + "     1" + T(23));
    w.timerMsgTimer();
    EXPECT_EQ(env.script.messages(), QStringList{T(179)});
    EXPECT_EQ(env.script.prompts()[0].title, T(369));
    EXPECT_EQ(w.ConnectedHost, "0");
    EXPECT_FALSE(w.Connection.Connecting);
    EXPECT_FALSE(row->isSelected());
    // The timer keeps running after a failure, whereas a successful login stops it.
    EXPECT_TRUE(w.timerMsg->isActive());
    // The login did go out, so the failure comes from the missing reply and not from a request
    // that was never sent.
    EXPECT_TRUE(camera.waitForRequests(1, Kind::LoginRequest, {}, 5000));
}

TEST_F(Connection, ALoginAcceptedWhileTheFailureMessageIsOpenStands)
{
    TformServer& w = start();
    FakeCamera camera;
    CameraListItem* row = addRow(w.lvCam, camera);
    click(w.lvCam, row);
    for (int tick = 1; tick <= 15; ++tick)
        w.timerMsgTimer();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LoginRequest, {}, 5000));
    bool replied = false;
    // Holds the message open until the login has gone through, so acceptance arrives in the middle
    // of the failure handling. The clean-up after the message must then leave the host, selection
    // and mark alone.
    env.script.answer(Answer::Ok, testsupport::ScriptedInteraction::holdUntil([&] {
        if (!replied) {
            replied = true;
            toViewingPort(camera, datagram(0x21, 0x89, {{18, LoginCode::Accepted}}));
        }
        return w.LoggedIn;
    }));
    w.timerMsgTimer();
    EXPECT_EQ(env.script.messages(), QStringList{T(179)});
    EXPECT_TRUE(w.LoggedIn);
    EXPECT_EQ(w.ConnectedHost, host(camera));
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(row->Stat.ConnectedMark, 1);
}

TEST_F(Connection, ChoosingAnotherCameraLogsOutOfTheFirstAtItsOwnPort)
{
    TformServer& w = start();
    FakeCamera first("127.0.0.2");
    FakeCamera second("127.0.0.3");
    FakeCamera chatter("127.0.0.4");
    first.answerLogin({LoginCode::Accepted});
    CameraListItem* firstRow = addRow(w.lvCam, first);
    CameraListItem* secondRow = addRow(w.lvCam, second);
    connect(first, firstRow);

    // Choosing the connected camera again starts nothing (the picture pull
    // goes on).
    first.clearReceived();
    click(w.lvCam, firstRow);
    // Gives an unwanted request time to arrive; without the wait the empty checks would pass too
    // early.
    QTest::qWait(100);
    EXPECT_TRUE(first.received(Kind::CommandRequest, Cmd::StatusQuery).empty());
    EXPECT_TRUE(first.received(Kind::LogoutRequest).empty());

    // The last datagram came from elsewhere.
    toViewingPort(chatter, datagram(0x21, 0x91));
    syncAfter(chatter, false);
    click(w.lvCam, secondRow);
    ASSERT_TRUE(first.waitForRequests(1, Kind::LogoutRequest, {}, 5000));
    EXPECT_EQ(first.received(Kind::LogoutRequest).front().data, datagram(0x21, 0x4A, {{18, 2}}));
    EXPECT_TRUE(chatter.received().empty());
    EXPECT_FALSE(w.LoggedIn);
    ASSERT_TRUE(second.waitForRequests(1, Kind::CommandRequest, Cmd::StatusQuery, 5000));

    // A late reply of the camera left behind changes nothing.
    toViewingPort(first, datagram(0x21, 0x89, {{18, LoginCode::Accepted}}));
    syncAfter(first, false);
    EXPECT_FALSE(w.LoggedIn);
}

TEST_F(Connection, DisconnectLogsOutOfTheChosenCamera)
{
    TformServer& w = start();
    ChannelForm = new TChannelForm;
    FakeCamera camera("127.0.0.2");
    camera.answerLogin({LoginCode::Accepted});
    CameraListItem* row = addRow(w.lvCam, camera);
    connect(camera, row);
    // Switched on by hand so that the check for a disabled button after the disconnect has
    // something to show.
    w.tbDisconnect->setEnabled(true);
    ChannelForm->show();

    w.pmDisconnect1->trigger();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LogoutRequest, {}, 5000));
    EXPECT_FALSE(w.tbDisconnect->isEnabled());
    EXPECT_FALSE(w.tbRecord->isEnabled());
    EXPECT_FALSE(row->isSelected());
    EXPECT_FALSE(ChannelForm->isVisible());
    delete ChannelForm;
    // The pointer is shared beyond this test, so it must not be left pointing at the deleted form.
    ChannelForm = nullptr;

    // With no camera chosen there is nobody to log out of.
    w.ConnectedHost = "0";
    camera.clearReceived();
    // The first disconnect disabled the button, and Qt ignores click() on a disabled one, so
    // without this the empty result would prove nothing.
    w.tbDisconnect->setEnabled(true);
    w.tbDisconnect->click();
    QTest::qWait(100);
    EXPECT_TRUE(camera.received().empty());
}

TEST_F(Connection, TheCameraCanAskForANewLoginOrEndTheConnection)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    camera.answerLogin({LoginCode::Accepted});
    CameraListItem* row = addRow(w.lvCam, camera);
    connect(camera, row);

    camera.clearReceived();
    toViewingPort(camera, datagram(0x21, 0x89, {{18, LoginCode::LogInAgain}}));
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LoginRequest, {}, 5000));
    std::vector<uint8_t> kinds;
    // Picture requests may fall in between, so commands are left out and only the order counts:
    // logout first, then the new login.
    for (const auto& d : camera.received())
        if (d.kind() != Kind::CommandRequest)
            kinds.push_back(d.kind());
    EXPECT_EQ(kinds, (std::vector<uint8_t>{Kind::LogoutRequest, Kind::LoginRequest}));

    w.tbDisconnect->setEnabled(true);
    toViewingPort(camera, datagram(0x21, 0x89, {{18, LoginCode::Ended}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->Stat.ConnectedMark == 0; }, 5000));
    EXPECT_FALSE(w.tbDisconnect->isEnabled());
    EXPECT_FALSE(w.mmCamera->isEnabled());

    // The connection has ended, yet these codes from the same camera still change the status text.
    for (auto [code, text] : {std::pair{LoginCode::TooManyViewers, 148}, std::pair{LoginCode::Refused, 149},
                              std::pair{LoginCode::BusyWithAnotherViewer, 146}}) {
        toViewingPort(camera, datagram(0x21, 0x89, {{18, code}}));
        syncAfter(camera, false);
        EXPECT_EQ(w.StatusText(), T(text));
    }
    // The Ended reply had turned this off, so at least one of the three replies above turns it on
    // again.
    EXPECT_TRUE(w.mmCamera->isEnabled());
}

}  // namespace
