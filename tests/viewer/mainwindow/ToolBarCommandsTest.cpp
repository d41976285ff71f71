/*
 * Checks the datagrams that the tool bar, the switch commands and the RZ62 menu send, byte for
 * byte. Each test starts a window that is set up as logged in to a fake camera on a loopback
 * address, clicks or calls a command, and compares what the camera received with an expected list
 * in order. Clicks that must send nothing are followed by one that does, so a stray datagram would
 * show up ahead of it. The camera model and the supervisor password are globals shared with the
 * window, and the fixture sets and clears them. The last test checks which camera is asked for the
 * next picture, and from which socket.
 */
#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

using testsupport::Bytes;
using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// A command request of sub-command `sub` carrying the password "secret" at
// 7-14, as the tool bar builds it.
Bytes command(uint8_t sub, std::map<size_t, uint8_t> bytes = {}, bool password = true)
{
    // emplace() leaves an existing byte 2 alone, whereas the password bytes below overwrite what
    // the caller gave. For example, command(1, {{4, '1'}}) has 1 at byte 2, '1' at byte 4 and
    // "secret" at bytes 7 to 12.
    bytes.emplace(2, sub);
    if (password) {
        const std::string pw = "secret";
        for (size_t i = 0; i < pw.size(); ++i)
            bytes[7 + i] = static_cast<uint8_t>(pw[i]);
    }
    return testsupport::CameraDatagram(0x21, 0x92, std::move(bytes));
}
// The state queries go out without the password, unlike the commands they follow.
Bytes query(uint8_t sub)
{
    return command(sub, {}, false);
}

class ToolBarCommands : public testsupport::ViewerWithCameras {
protected:
    ToolBarCommands() { CameraModel = 0; }
    // The password is a global that outlives the window, so it is wiped here and the next test
    // starts without it.
    ~ToolBarCommands() override { SupervisorPassword.fill(0); }

    // A viewer logged in to `camera` as the connection leaves it.
    TformServer& startWith(const FakeCamera& camera, uint8_t model)
    {
        TformServer& w = start();
        // Stops the countdown so that it cannot run out while a test waits for datagrams.
        w.timerMsg->stop();
        SupervisorPassword = MakePassword("secret");
        CameraModel = model;
        w.LoggedIn = true;
        // Host and port must be set before the grant below, which is made for ConnectedCamera().
        w.ConnectedHost = QString::fromStdString(camera.address());
        w.ConnectedPort = camera.port();
        // The password was given for this camera.
        CameraPasswords::Grant(w.ConnectedCamera(), SupervisorPassword);
        // Every button on show, as the camera's report would leave them, so
        // that clicks reach them.
        for (QAction* a : w.ToolBar1->actions())
            a->setVisible(true);
        return w;
    }
    // Everything the camera received once `count` datagrams arrived.
    static std::vector<Bytes> receivedBy(const FakeCamera& camera, size_t count)
    {
        // The wait also ends when more than `count` datagrams have come. All of them are returned,
        // so an extra one makes the caller's comparison fail. On a timeout the failure is recorded
        // and the list so far is returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return camera.received().size() >= count; }, 5000));
        std::vector<Bytes> out;
        for (const auto& d : camera.received())
            out.push_back(d.data);
        return out;
    }
};

TEST_F(ToolBarCommands, SizeButtonsSendTheirCodeUnlessAnAlarmOrAviRecordingRuns)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startWith(camera, 0xA5);
    // Only the requests that go out follow one another at the camera.
    w.tbHalfSize->click();
    // The full-size clicks during the alarm and during the AVI recording must send nothing. The
    // camera therefore sees size '1' followed directly by '2'.
    w.AlarmMode = true;
    w.tbFullSize->click();
    w.AlarmMode = false;
    // Both flags are needed for a refusal: once UseAviFormat is cleared, the size changes although
    // IsRecording is still set.
    w.IsRecording = w.UseAviFormat = true;
    w.tbFullSize->click();
    w.tbGetImageClick(w.tbRecord);  // not a size button
    w.UseAviFormat = false;         // an image data file takes any size
    w.tbSmallerSize->click();
    EXPECT_EQ(receivedBy(camera, 2), (std::vector<Bytes>{command(1, {{4, '1'}}), command(1, {{4, '2'}})}));
    EXPECT_EQ(w.SizeCode, '2');
    // The refused clicks must leave no trace here either; both codes hold the last size that was
    // really sent.
    EXPECT_EQ(w.RequestedSizeCode, '2');
    EXPECT_TRUE(w.SkipNextPicture);
}

TEST_F(ToolBarCommands, TriggerOutputFollowsTheModel)
{
    struct Case {
        uint8_t model;
        bool extraButtons;
        std::vector<Bytes> expected;
        int statusText;  // 0: left as it was
    };
    const std::vector<Case> cases{
        // First generation and DHCP cameras: one output, then the status query.
        {0xA2, false, {command(6, {{5, 1}}), query(8)}, 0},
        {0xA4, false, {command(6, {{5, 1}}), query(8)}, 0},
        // Third generation: four output bytes, byte 5 left zero.
        {0xA5, false, {command(70, {{15, 1}}), query(8)}, 177},
        // A video server with its extra buttons (2B held down) asks for the
        // output states.
        {0xA6, true, {command(70, {{15, 1}, {16, 1}}), query(101)}, 177},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FakeCamera camera("127.0.0.2");
        TformServer& w = startWith(camera, c.model);
        w.ExtraToolButtons = c.extraButtons;
        // setChecked() changes the button without a click, so nothing is sent for 2B itself. Its
        // state travels as byte 16 of the command that the click on the first output sends.
        w.tbTriggout2B->setChecked(c.extraButtons);
        w.SetStatusText("before");
        w.tbTriggerOut->click();
        EXPECT_EQ(receivedBy(camera, 2), c.expected);
        // The toggle is marked as pending for each of the models, whichever command they use.
        EXPECT_TRUE(w.PendingOutputToggle[0]);
        EXPECT_EQ(w.StatusText(), c.statusText ? T(c.statusText) : QString("before"));
        // The window is destroyed before the camera of this round, and the next round starts a new
        // one on the same address.
        viewer.reset();
    }
}

TEST_F(ToolBarCommands, ReleasingTheOutputSendsItOff)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startWith(camera, 0xA5);
    // Puts the button down without sending anything, so the click that follows releases it. The
    // command then has no output byte set, which means off, and the status text is 178 instead of
    // 177.
    w.tbTriggerOut->setChecked(true);
    w.tbTriggerOut->click();
    EXPECT_EQ(receivedBy(camera, 2), (std::vector<Bytes>{command(70), query(8)}));
    EXPECT_EQ(w.StatusText(), T(178));
}

TEST_F(ToolBarCommands, ExtraOutputsOnlyOnFourOutputModels)
{
    {
        FakeCamera camera("127.0.0.2");
        TformServer& w = startWith(camera, 0xA6);
        w.tbTriggerOut->setChecked(true);
        w.tbTriggout3B->click();
        // One command carries the state of all four outputs in bytes 15 to 18. Output 1 is down
        // already and 3 was just pressed, so bytes 15 and 17 are set.
        EXPECT_EQ(receivedBy(camera, 2), (std::vector<Bytes>{command(70, {{15, 1}, {17, 1}}), query(101)}));
        EXPECT_EQ(w.StatusText(), T(395));
        EXPECT_TRUE(w.PendingOutputToggle[2]);
        // Empties the camera's list so that the next wait counts from zero.
        camera.clearReceived();
        w.tbTriggout4B->setChecked(true);
        w.tbTriggout4B->click();  // released
        // Releasing 4 leaves byte 18 at zero, while 1 and 3 are sent again as still on. The
        // datagram is therefore the same as before, and only the status text tells the two actions
        // apart.
        EXPECT_EQ(receivedBy(camera, 2),
                  (std::vector<Bytes>{command(70, {{15, 1}, {17, 1}}), query(101)}));
        EXPECT_EQ(w.StatusText(), T(398));
        viewer.reset();
    }
    // Any other model only asks for the output states.
    FakeCamera camera("127.0.0.2");
    TformServer& w = startWith(camera, 0xA2);
    w.SetStatusText("before");
    w.tbTriggout3B->click();
    EXPECT_EQ(receivedBy(camera, 1), (std::vector<Bytes>{query(101)}));
    EXPECT_EQ(w.StatusText(), "before");
    // The toggle is marked as pending even though just the query went out.
    EXPECT_TRUE(w.PendingOutputToggle[2]);
}

TEST_F(ToolBarCommands, LoopingOnVideoServersThenTheQuery)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startWith(camera, 0xA6);
    w.tbLooping->click();  // down: looping
    w.tbLooping->click();  // up: stopped
    // Byte 15 works the other way round from the output commands: zero starts looping and 1 stops
    // it. A query for the looping state follows each command.
    EXPECT_EQ(receivedBy(camera, 4), (std::vector<Bytes>{command(103), query(106), command(103, {{15, 1}}),
                                                         query(106)}));
    viewer.reset();

    FakeCamera other("127.0.0.3");
    TformServer& v = startWith(other, 0xA5);
    v.tbLooping->click();
    // A model that is not a video server gets the query alone.
    EXPECT_EQ(receivedBy(other, 1), (std::vector<Bytes>{query(106)}));
}

TEST_F(ToolBarCommands, OutputAndLoopingButtonsOnlyReleaseThemselvesWhenNotLoggedIn)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startWith(camera, 0xA6);
    w.LoggedIn = false;
    // The click itself puts the button down, so it has to be released again by the handler when
    // nobody is logged in.
    for (QToolButton* b : {w.tbTriggerOut, w.tbTriggout2B, w.tbTriggout3B, w.tbTriggout4B, w.tbLooping}) {
        b->click();
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
    // An empty initializer sets all four flags to false, so no toggle may be left pending.
    EXPECT_EQ(w.PendingOutputToggle, (std::array<bool, 4>{}));
    // The next request is the first the camera sees.
    w.tbHalfSize->click();
    EXPECT_EQ(receivedBy(camera, 1), (std::vector<Bytes>{command(1, {{4, '1'}})}));
}

TEST_F(ToolBarCommands, SwitchCommandsFollowTheirTable)
{
    FakeCamera camera("127.0.0.2");
    FakeCamera aimed("127.0.0.3");
    TformServer& w = startWith(aimed, 0xA5);
    // The host is given; the port is the connected camera's.
    w.ConnectedPort = camera.port();
    CameraPasswords::Grant(CameraEndpoint(QString::fromStdString(camera.address()), camera.port()), SupervisorPassword);
    for (int kind = 1; kind <= 8; ++kind)
        w.SendSwitchCommand(QString::fromStdString(camera.address()), kind);
    // Kinds 1 to 6 are on and off pairs for sub-commands 4, 6 and 2, and 7 sends sub-command 3.
    // Kind 8 adds nothing to the list, so eight calls give seven datagrams.
    EXPECT_EQ(receivedBy(camera, 7),
              (std::vector<Bytes>{command(4, {{5, 1}}), command(4), command(6, {{5, 1}}), command(6),
                                  command(2, {{5, 1}}), command(2), command(3)}));
    EXPECT_TRUE(aimed.received().empty());
}

TEST_F(ToolBarCommands, CloseConnectionIsAZeroedGprsRequest)
{
    FakeCamera camera("127.0.0.2");
    TformServer& w = startWith(camera, 0xAA);
    w.IoBuffer.fill(0xEE);  // what the last datagram left must not travel
    w.tbCloseConnect->click();
    // This request has a layout of its own: 128 bytes, with the password from byte 4 instead of 7
    // and a 1 in the last byte. The other bytes must be zero, although the buffer was filled with
    // 0xEE.
    Bytes expected(128, 0);
    expected[0] = 0x24;
    expected[1] = 0xC6;
    expected[2] = 6;
    const std::string pw = "secret";
    std::copy(pw.begin(), pw.end(), expected.begin() + 4);
    expected[127] = 1;
    EXPECT_EQ(receivedBy(camera, 1), (std::vector<Bytes>{expected}));
}

TEST_F(ToolBarCommands, Rz62MenuReadsTheThreeNameBlocks)
{
    FakeCamera camera("127.0.0.2");
    // The form has to exist before the window starts, and it is deleted after the window at the
    // end of the test.
    SwitchForm = new TSwitchForm;
    TformServer& w = startWith(camera, 0xA5);
    SwitchForm->PanelHost = QString::fromStdString(camera.address());
    SwitchForm->PanelPort = QString::number(camera.port());
    // All flags start as true, so finding them false later proves that sending the requests
    // cleared them.
    SwitchForm->BlockReceived.fill(true);
    w.mmRZ62Func->trigger();
    const std::vector<Bytes> got = receivedBy(camera, 3);
    ASSERT_EQ(got.size(), 3u);
    for (uint8_t block = 0; block < 3; ++block) {
        // The blocks must be asked for in the order 0, 1, 2, each with the panel's own password.
        EXPECT_EQ(got[block], BuildNameBlockRequest(NameBlock::Read, SwitchForm->PanelPassword, block));
        EXPECT_FALSE(SwitchForm->BlockReceived[block]);
    }
    EXPECT_EQ(w.StatusText(), T(557));
    viewer.reset();
    delete SwitchForm;
    SwitchForm = nullptr;
}

}  // namespace

namespace {

TEST_F(ToolBarCommands, OnlyTheAlarmCameraIsAskedForPicturesThroughTheAlarmListener)
{
    FakeCamera alarmCamera("127.0.0.2");
    FakeCamera lastSender("127.0.0.3");
    FakeCamera connected("127.0.0.4");
    TformServer& w = startWith(connected, 0xA5);
    w.ReplyOnAlarmListener = true;
    // The last sender is a decoy: it is neither the connected camera nor the alarm camera, and it
    // must not be asked at any point.
    w.SenderHost = QString::fromStdString(lastSender.address());
    w.SenderPort = lastSender.port();
    // No alarm followed: the connected camera is asked, as always.
    w.RequestNextImage();
    ASSERT_TRUE(connected.waitForRequests(1, Kind::CommandRequest, Cmd::NextPicture, 5000));
    // The source port tells which socket sent the request: udpServer for the connected camera,
    // udpServer1 for the alarm camera below.
    EXPECT_EQ(connected.received()[0].fromPort, w.udpServer->localPort());
    w.AlarmCamera = CameraEndpoint(QString::fromStdString(alarmCamera.address()), alarmCamera.port());
    w.RequestNextImage();
    ASSERT_TRUE(alarmCamera.waitForRequests(1, Kind::CommandRequest, Cmd::NextPicture, 5000));
    EXPECT_EQ(alarmCamera.received()[0].fromPort, w.udpServer1->localPort());
    EXPECT_EQ(alarmCamera.received()[0].data, BuildNextPictureRequest());
    EXPECT_TRUE(lastSender.received().empty());
    // Still one request from before the alarm camera was set; the second went to the alarm camera
    // alone.
    EXPECT_EQ(connected.received().size(), 1u);
}

}  // namespace
