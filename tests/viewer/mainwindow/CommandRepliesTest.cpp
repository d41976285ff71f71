/*
 * Sends command replies from simulated cameras to a running viewer and checks what each one
 * changes: the buttons and hints, the camera rows, the side panels, the status text and the
 * requests sent back. A large part concerns refusals, where the viewer prompts for a password and
 * repeats the command as a newly built request to the camera that refused it. The panels, the
 * camera model and the supervisor password are globals, so the fixture sets them up before each
 * test. A test names the connected camera first, then sends replies one at a time, each handled
 * before the next.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "tests/support/JpegFixtures.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/panels/Docking.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"

using testsupport::Bytes;
using testsupport::FakeCamera;
using testsupport::ReceivedDatagram;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// A command request of sub-command `sub`, as the viewer builds it.
Bytes request(uint8_t sub, std::map<size_t, uint8_t> bytes = {})
{
    // emplace does not replace an entry, so a byte 2 already present in the map would win over the
    // sub-command.
    bytes.emplace(2, sub);
    return testsupport::CameraDatagram(0x21, 0x92, std::move(bytes));
}

// `bytes` with the password "secret" at 7-14.
std::map<size_t, uint8_t> withPassword(std::map<size_t, uint8_t> bytes)
{
    // The six letters fill bytes 7 to 12. Bytes 13 and 14 are left out of the map, which is how a
    // password shorter than eight characters is padded.
    const std::string pw = "secret";
    for (size_t i = 0; i < pw.size(); ++i)
        bytes[7 + i] = static_cast<uint8_t>(pw[i]);
    return bytes;
}

// Adds the four side panels to the viewer with cameras. The viewer reaches them through global
// pointers, so they are made before a test calls start() and outlive the viewer.
class CommandReplies : public testsupport::ViewerWithCameras {
protected:
    CommandReplies()
    {
        SwitchForm = new TSwitchForm;
        ChannelForm = new TChannelForm;
        Form9903 = new TForm9903;
        FormDuskhare = new TFormDuskhare;
        // Both are globals that an earlier test may have changed. The password tests count on an
        // empty supervisor password at the start.
        CameraModel = 0;
        SupervisorPassword.fill(0);
    }
    ~CommandReplies() override
    {
        // The viewer must go first, while the panels it uses still exist. The pointers are then
        // cleared so that nothing later follows them to deleted forms.
        viewer.reset();
        delete SwitchForm;
        delete ChannelForm;
        delete Form9903;
        delete FormDuskhare;
        SwitchForm = nullptr;
        ChannelForm = nullptr;
        Form9903 = nullptr;
        FormDuskhare = nullptr;
    }

    // Sends the camera's command replies and waits until they are handled.
    void reply(FakeCamera& camera, uint8_t code, std::map<size_t, uint8_t> bytes = {})
    {
        toViewingPort(camera, FakeCamera::reply(Kind::CommandReply, 0, code, bytes));
        syncAfter(camera, false);
    }
    // The camera the window talks to, as the connection leaves it.
    void aimAt(const FakeCamera& camera)
    {
        // Sets the connected endpoint directly, without a login. PublishLiveView comes after both
        // values are in place; tests that change a panel's endpoint call it again for the same
        // reason.
        viewer->ConnectedHost = QString::fromStdString(camera.address());
        viewer->ConnectedPort = camera.port();
        viewer->PublishLiveView();
    }
    bool shown(QToolButton* button) const
    {
        // A widget in a tool bar is shown or hidden through its action. Asking the action works
        // even while the main window is not on the screen, when the button itself would report
        // that it is invisible.
        for (QAction* a : viewer->ToolBar1->actions())
            if (viewer->ToolBar1->widgetForAction(a) == button)
                return a->isVisible();
        return false;
    }
    // A button without the property reads as image 0.
    static int image(QToolButton* button) { return button->property("ImageIndex").toInt(); }
    // The datagrams that arrived after `skip` of them.
    static std::vector<Bytes> after(const FakeCamera& camera, size_t skip)
    {
        std::vector<Bytes> out;
        const auto all = camera.received();
        for (size_t i = skip; i < all.size(); ++i)
            out.push_back(all[i].data);
        return out;
    }
};

TEST_F(CommandReplies, StatusReplySetsModelButtonsHintsAndStates)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    // The same camera stands in both lists, so the test can tell which of its two rows receives
    // the states.
    CameraListItem* bookmark = addRow(w.lvCam, camera);
    CameraListItem* result = addRow(w.lvResult, camera);
    aimAt(camera);

    // A video server with four outputs: extra buttons and the output query.
    reply(camera, CmdReply::Status, {{12, 5}, {13, 1}, {7, 1}, {8, 0}, {9, 1}});
    EXPECT_EQ(CameraModel, 0xA6);
    EXPECT_TRUE(w.ExtraToolButtons);
    for (QToolButton* b : {w.tbLooping, w.tbTriggout2B, w.tbTriggout3B, w.tbTriggout4B, w.tbSetup})
        EXPECT_TRUE(shown(b)) << b->objectName().toStdString();
    EXPECT_FALSE(shown(w.tbCloseConnect));
    // The extra buttons start out with unknown output states, so the viewer has to ask the camera
    // for them.
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelQuery, 5000));
    EXPECT_EQ(camera.received().back().data, request(Cmd::ChannelQuery));
    EXPECT_EQ(w.tbFullSize->toolTip(), T(381));
    EXPECT_EQ(w.tbSmallerSize->toolTip(), T(383));
    // The states go to the search result, the one a bookmark gives way to.
    EXPECT_EQ(result->Stat.MotionDetect, 1);
    EXPECT_EQ(result->Stat.TriggerInput, 0);
    EXPECT_EQ(result->Stat.TriggerOutput, 1);
    EXPECT_EQ(bookmark->Stat.MotionDetect, 0);
    EXPECT_EQ(w.MotionIconState, 1);
    // The icons use 1 for on and 2 for off, while the row's own states use 1 and 0.
    EXPECT_EQ(w.TriggerInIconState, 2);
    EXPECT_EQ(w.TriggerOutIconState, 1);
    EXPECT_TRUE(w.tbTriggerOut->isChecked());
    EXPECT_EQ(image(w.tbTriggerOut), 21);
    EXPECT_EQ(w.tbTriggerOut->toolTip(), T(128));

    // A third-generation camera: the extra buttons go, the hints change.
    reply(camera, CmdReply::Status, {{12, 4}, {31, 0xA5}});
    EXPECT_EQ(CameraModel, 0xA5);
    EXPECT_FALSE(w.ExtraToolButtons);
    EXPECT_FALSE(shown(w.tbLooping));
    EXPECT_FALSE(shown(w.tbTriggout4B));
    EXPECT_EQ(w.tbFullSize->toolTip(), T(378));
    EXPECT_FALSE(w.tbTriggerOut->isChecked());
    // Image 20 is the released button and 21 the pressed one, changed together with the check mark
    // and the hint.
    EXPECT_EQ(image(w.tbTriggerOut), 20);
    EXPECT_EQ(w.tbTriggerOut->toolTip(), T(127));
    EXPECT_EQ(result->Stat.MotionDetect, 0);

    // Family 6: no setup, and the model stays.
    reply(camera, CmdReply::Status, {{12, 6}});
    // The model is the one left by the reply before, which this family does not replace.
    EXPECT_EQ(CameraModel, 0xA5);
    EXPECT_FALSE(shown(w.tbSetup));
    EXPECT_FALSE(w.mmCameraSetting->isEnabled());

    // A GPRS camera shows its close button; the next other camera hides it.
    reply(camera, CmdReply::Status, {{12, 0xAA}});
    EXPECT_EQ(CameraModel, 0xAA);
    EXPECT_TRUE(shown(w.tbSetup));
    EXPECT_TRUE(w.mmCameraSetting->isEnabled());
    EXPECT_TRUE(shown(w.tbCloseConnect));
    reply(camera, CmdReply::Status, {{12, 1}});
    EXPECT_EQ(CameraModel, 0xA1);
    EXPECT_FALSE(shown(w.tbCloseConnect));
}

TEST_F(CommandReplies, DeviceInformationOpensThePanelOfWhatIsAttached)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    aimAt(camera);
    // Clears the received flag before each reply, so that finding it set afterwards is due to this
    // reply and not to an earlier one.
    auto info = [&](std::array<uint8_t, 4> v) {
        w.DeviceInfoReceived = false;
        reply(camera, CmdReply::DeviceInfo, {{11, v[0]}, {12, v[1]}, {13, v[2]}, {14, v[3]}});
        EXPECT_TRUE(w.DeviceInfoReceived);
    };

    // Both fields are filled beforehand to show what opening the panel resets: the ID is emptied,
    // the device name stays.
    SwitchForm->RZ62IDEdit->setText("1234");
    SwitchForm->Device3Edit->setText("kept");
    info({4, 2, 5, 9});
    EXPECT_TRUE(w.RZ62Attached);
    EXPECT_TRUE(w.SidePanelsDocked);
    EXPECT_TRUE(w.mmRZ62Func->isVisible());
    EXPECT_TRUE(SwitchForm->RZ62IDEdit->text().isEmpty());
    EXPECT_EQ(SwitchForm->Device3Edit->text(), "kept");
    EXPECT_EQ(SwitchForm->PanelHost, "127.0.0.2");
    EXPECT_EQ(SwitchForm->PanelPort, QString::number(camera.port()));
    EXPECT_EQ(SwitchForm->pos(), DockPoint(33));

    // An older camera clears what an earlier one left.
    w.DuskhareB = w.EarlyServerFirmware = w.MotionUponTriggerAvailable = true;
    info({3, 0, 0, 0});
    // The RZ62 flag is still set from the first reply and the other three were set by hand, so all
    // four have something to lose.
    EXPECT_FALSE(w.RZ62Attached || w.DuskhareB || w.EarlyServerFirmware || w.MotionUponTriggerAvailable);

    info({4, 1, 1, 9});
    EXPECT_TRUE(w.MotionUponTriggerAvailable);

    info({5, 'A', 0, 0});
    EXPECT_TRUE(w.DuskhareAC);
    EXPECT_TRUE(FormDuskhare->isVisible());
    EXPECT_TRUE(w.PaintBox2->isEnabled());
    EXPECT_FALSE(w.FourChannelServer);

    // An early four-channel server; the channel selector stays hidden in
    // front of a third-generation camera.
    CameraModel = 0xA5;
    // The flags and the firmware text follow the version number alone; the model decides just
    // whether the channel selector may appear.
    info({5, 0, 1, 7});
    EXPECT_TRUE(w.EarlyServerFirmware);
    EXPECT_TRUE(w.FourChannelServer);
    EXPECT_EQ(w.FirmwareHexText, "05.00.01.07");
    EXPECT_FALSE(ChannelForm->isVisible());
    EXPECT_TRUE(w.miViewModelForVormis->isEnabled());
    EXPECT_EQ(w.tbHalfSize->toolTip(), T(379));
    CameraModel = 0xA6;
    // 'X' is 0x58, which gives the 58 in the firmware text. It is none of the letters A, B and C,
    // so the reply still means a four-channel server.
    info({5, 'X', 1, 9});
    EXPECT_TRUE(ChannelForm->isVisible());
    EXPECT_EQ(ChannelForm->pos(), DockPoint(66));
    EXPECT_EQ(w.FirmwareHexText, "05.58.01.09");
}

TEST_F(CommandReplies, NamesGoToEveryRowOfTheSenderWithTheStateDigitOfTheirKind)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    FakeCamera other("127.0.0.3");
    CameraListItem* first = addRow(w.lvCam, camera);
    CameraListItem* unrelated = addRow(w.lvCam, other);
    CameraListItem* found = addRow(w.lvResult, camera);
    // The camera was asked for its name, as the polling asks every row.
    w.SendNameQuery(QString::fromStdString(camera.address()), camera.port());
    // Writes the text from byte 7 onwards without a terminator; an empty name therefore leaves the
    // field unset.
    auto named = [](const std::string& name) {
        std::map<size_t, uint8_t> bytes;
        for (size_t i = 0; i < name.size(); ++i)
            bytes[7 + i] = static_cast<uint8_t>(name[i]);
        return bytes;
    };

    reply(camera, CmdReply::CameraName, named("Gate"));
    reply(camera, CmdReply::PublisherName, named("Abcdefghijklmnopqrstuvwxyz"));
    for (CameraListItem* row : {first, found}) {
        EXPECT_EQ(row->text(CameraListItem::CameraNameColumn), "Gate");
        // Of the 26 letters sent 24 are kept, so the field ends with byte 30 and the "yz" is
        // dropped.
        EXPECT_EQ(row->text(CameraListItem::PublisherNameColumn), "Abcdefghijklmnopqrstuvwx");
        EXPECT_EQ(row->text(CameraListItem::StateColumn), "3");
    }
    EXPECT_TRUE(unrelated->text(CameraListItem::CameraNameColumn).isEmpty());
    reply(camera, CmdReply::CameraNameSecondKind, named(""));
    EXPECT_TRUE(first->text(CameraListItem::CameraNameColumn).isEmpty());
    // The second kind of name reply changes the state digit from 3 to 1, and an empty name clears
    // the old one instead of being ignored.
    EXPECT_EQ(first->text(CameraListItem::StateColumn), "1");
    reply(camera, CmdReply::PublisherNameSecondKind, named("P"));
    EXPECT_EQ(found->text(CameraListItem::PublisherNameColumn), "P");

    // Another port of the same address is another camera, and a camera
    // that was not asked names nothing, not even its own rows.
    FakeCamera samePlace("127.0.0.2");
    reply(samePlace, CmdReply::CameraName, named("Elsewhere"));
    EXPECT_TRUE(first->text(CameraListItem::CameraNameColumn).isEmpty());
    reply(other, CmdReply::CameraName, named("Unasked"));
    EXPECT_TRUE(unrelated->text(CameraListItem::CameraNameColumn).isEmpty());
}

TEST_F(CommandReplies, RepliesUpdateButtonsFlagsStatusAndPanels)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    CameraListItem* row = addRow(w.lvCam, camera);
    aimAt(camera);

    reply(camera, CmdReply::TriggerOutputState, {{6, 1}});
    EXPECT_EQ(row->Stat.TriggerOutput, 1);
    EXPECT_EQ(w.TriggerOutIconState, 1);
    // 2 is stored as 0 in the row but shown as icon state 2, the same pair of values that a status
    // reply produces for off.
    reply(camera, CmdReply::TriggerOutputState, {{6, 2}});
    EXPECT_EQ(row->Stat.TriggerOutput, 0);
    EXPECT_EQ(w.TriggerOutIconState, 2);

    env.script.answer(platform::Answer::Ok);
    reply(camera, CmdReply::MotionState, {{6, 1}});
    EXPECT_EQ(env.script.messages().back(), T(151));
    EXPECT_EQ(row->Stat.MotionDetect, 1);
    // One answer was scripted for the message shown on switching on. Switching off must stay
    // silent, as a message without an answer fails the test.
    reply(camera, CmdReply::MotionState, {{6, 0}});
    EXPECT_EQ(row->Stat.MotionDetect, 0);

    reply(camera, CmdReply::PictureSizeAccepted);
    EXPECT_EQ(w.StatusText(), T(150));
    // In the four-channel view the same reply means something else: it stops the size timer and
    // leaves the status text alone.
    w.FourChannelView = true;
    w.timerChgImgSize->start();
    w.SetStatusText("before");
    reply(camera, CmdReply::PictureSizeAccepted);
    EXPECT_FALSE(w.timerChgImgSize->isActive());
    EXPECT_EQ(w.StatusText(), "before");

    w.PendingOutputToggle = {true, true, false, true};
    // An acceptance settles all the pending outputs at once, unlike a retry after a refusal, which
    // settles one.
    reply(camera, CmdReply::TriggerOutputsAccepted);
    EXPECT_EQ(w.PendingOutputToggle, (std::array<bool, 4>{}));

    // The panel has its own endpoint, which is set to the sender's address and port so that the
    // reply belongs to the panel.
    SwitchForm->PanelHost = QString::fromStdString(camera.address());
    SwitchForm->PanelPort = QString::number(camera.port());
    SwitchForm->NameBlockBusy = true;
    reply(camera, CmdReply::Rz62AcceptedAlt);
    EXPECT_TRUE(SwitchForm->ReplyReceived);
    EXPECT_FALSE(SwitchForm->NameBlockBusy);
    EXPECT_EQ(w.StatusText(), T(554));
    reply(camera, CmdReply::Rz62Accepted);
    EXPECT_EQ(w.StatusText(), T(553));

    // Output states press the buttons, shown or not.
    reply(camera, CmdReply::TriggerOutputStates, {{15, 1}, {16, 0}, {17, 1}, {18, 1}});
    EXPECT_TRUE(w.tbTriggerOut->isChecked());
    EXPECT_FALSE(w.tbTriggout2B->isChecked());
    EXPECT_TRUE(w.tbTriggout4B->isChecked());
    EXPECT_FALSE(shown(w.tbTriggout4B));
    // Bytes 15 to 18 stand for outputs 1 to 4, and each button has images of its own. With 1, 0,
    // 1, 1 the first, third and fourth show their pressed images 21, 27 and 29, and the second its
    // released image 24.
    EXPECT_EQ(std::vector<int>({image(w.tbTriggerOut), image(w.tbTriggout2B), image(w.tbTriggout3B),
                                image(w.tbTriggout4B)}),
              std::vector<int>({21, 24, 27, 29}));

    reply(camera, CmdReply::Looping, {{15, 0}});
    EXPECT_EQ(w.StatusText(), T(390));
    reply(camera, CmdReply::Looping, {{15, 3}});
    EXPECT_EQ(w.StatusText(), T(391));
    // The looping state is inverted: 0 presses the button and 1 releases it.
    reply(camera, CmdReply::LoopingState, {{15, 0}});
    EXPECT_TRUE(w.tbLooping->isChecked());
    EXPECT_EQ(image(w.tbLooping), 23);
    reply(camera, CmdReply::LoopingState, {{15, 1}});
    EXPECT_FALSE(w.tbLooping->isChecked());
    EXPECT_EQ(image(w.tbLooping), 22);

    // Register values reach the decoder panel's sliders.
    reply(camera, CmdReply::RegisterValue, {{15, 0x10}, {16, 0x40}});
    reply(camera, CmdReply::RegisterWritten, {{15, 0x11}, {16, 0x20}});
    // Register 0x10 answers for brightness and 0x11 for contrast. One came as a value read and the
    // other as a write confirmed, and both kinds count as an answer.
    EXPECT_TRUE(Form9903->BrightnessAnswered);
    EXPECT_TRUE(Form9903->ContrastAnswered);

    // Unknown codes change nothing.
    w.SetStatusText("kept");
    for (uint8_t code : {0, 1, 27, 99, 255})
        reply(camera, code);
    EXPECT_EQ(w.StatusText(), "kept");
}

TEST_F(CommandReplies, ChannelStatePressesTheButtonOfTheCode)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    aimAt(camera);
    struct Case {
        uint8_t code;
        int button;  // -1 none
    };
    // The codes do not follow the button order: 2 and 3 belong to the first two buttons, 0 and 1
    // to the last two. Any code above 3 in the table releases all four.
    for (const Case& c : {Case{2, 0}, Case{3, 1}, Case{0, 2}, Case{1, 3}, Case{4, -1}, Case{0xFF, -1}}) {
        // A button is pressed before each reply, so the rows with -1 show that an unknown code
        // releases it and does not just leave things as they were.
        ChannelForm->SetChannelDown(1);
        reply(camera, CmdReply::Channel, {{15, c.code}});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ChannelForm->ChannelButtons[size_t(i)]->isChecked(), i == c.button) << int(c.code);
    }
    // Buttons moved by a reply must not send a selection, or the camera's own report would come
    // back to it as a command.
    EXPECT_TRUE(camera.received().empty());

    // The four-channel setup's flag alone sends nothing: its dialog is not
    // on the screen to follow.
    w.FourChannelSetupOpen = true;
    reply(camera, CmdReply::Channel, {{15, 3}});
    EXPECT_TRUE(camera.received().empty());
    // With the dialog open the selector tells the camera, unless the code
    // pressed no button.
    viewer::videoserver::TForm4ChannelSetup dialog(&w);
    w.Form4ChannelSetup = &dialog;
    dialog.show();
    // Code 9 presses no button and so sends nothing. Code 3 follows it and must produce the one
    // selection found, with 3 in byte 15.
    reply(camera, CmdReply::Channel, {{15, 9}});
    reply(camera, CmdReply::Channel, {{15, 3}});
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelSelect, 5000));
    const auto selects = camera.received(Kind::CommandRequest, Cmd::ChannelSelect);
    EXPECT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects.front().byte(15), 3);
    // The dialog is a local object and is destroyed before the viewer, so the viewer's pointer to
    // it is cleared first.
    w.Form4ChannelSetup = nullptr;
}

TEST_F(CommandReplies, NoSignalShowsTheBlackPictureAndLiveAgainHidesTheLabel)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    aimAt(camera);
    // Visibility of the label is checked below, and a child widget counts as visible only when its
    // window is shown.
    w.show();

    // Without the picture file the failure is reported and the label shown.
    env.script.answer(platform::Answer::Ok);
    reply(camera, CmdReply::ChannelNoSignal);
    ASSERT_EQ(env.script.messages().size(), 1u);
    EXPECT_TRUE(env.script.messages().front().contains("BlackJpeg.jpg"));
    EXPECT_TRUE(w.fcLabelMessage->isVisible());

    // Luma 0 with both colour planes at the neutral 128 is black in YCbCr.
    testsupport::YccPicture black{64, 48, std::vector<uint8_t>(64 * 48, 0), std::vector<uint8_t>(64 * 48, 128),
                                  std::vector<uint8_t>(64 * 48, 128)};
    const std::vector<uint8_t> jpeg = testsupport::EncodeCameraJpeg(black);
    std::filesystem::create_directories(env.programDir() / "System");
    env.dir.write("program/System/BlackJpeg.jpg", std::string(jpeg.begin(), jpeg.end()));
    // Hidden again, so that finding the label visible afterwards is due to the second reply.
    w.fcLabelMessage->hide();
    reply(camera, CmdReply::ChannelNoSignal);
    EXPECT_TRUE(w.fcLabelMessage->isVisible());
    const QRect label = w.fcLabelMessage->geometry();
    // Centres are whole pixels, so an odd difference in width may put them one apart.
    EXPECT_LE(std::abs(label.center().x() - w.PicturePanel->rect().center().x()), 1);
    const QImage shownPicture = w.Image->pixmap().toImage();
    ASSERT_EQ(shownPicture.size(), QSize(64, 48));
    // JPEG is lossy and black may come back slightly off zero, so a small margin is allowed.
    EXPECT_LT(qGray(shownPicture.pixel(10, 10)), 8);

    reply(camera, CmdReply::ChannelLive);
    EXPECT_FALSE(w.fcLabelMessage->isVisible());
    // The live reply also has to restart the picture flow, which needs a request from the viewer.
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::NextPicture, 5000));
    EXPECT_EQ(camera.received().front().data, request(Cmd::NextPicture));
}

// ---------------------------------------------------------- password retries

TEST_F(CommandReplies, ARefusedCommandGoesAgainAsAFreshRequestWithThePassword)
{
    // One refused command: the viewer's state before the refusal, the exact requests expected
    // after the password is entered, and, where it matters, the state left behind.
    struct Case {
        const char* what;
        uint8_t code;
        std::function<void(TformServer&)> before;
        std::vector<Bytes> sent;
        std::function<void(TformServer&)> after;
    };
    // The expected requests follow from the viewer's present state, not from the refusal. A size
    // code '2' goes into byte 4, and trigger output sends 0 in byte 5 for a pressed button and 1
    // for a released one. Channel button 3 goes out as code 1, the reverse of the mapping used for
    // replies.
    const std::vector<Case> cases = {
        {"picture size", CmdReply::PictureSizePassword, [](TformServer& w) { w.RequestedSizeCode = '2'; },
         {request(Cmd::PictureSize, withPassword({{4, '2'}}))}, nullptr},
        {"trigger output, button down", CmdReply::TriggerOutputPassword,
         [](TformServer& w) { w.tbTriggerOut->setChecked(true); },
         {request(Cmd::TriggerOutput, withPassword({})), request(Cmd::StatusQuery)}, nullptr},
        {"trigger output, button up", CmdReply::TriggerOutputPassword,
         [](TformServer& w) { w.tbTriggerOut->setChecked(false); },
         {request(Cmd::TriggerOutput, withPassword({{5, 1}})), request(Cmd::StatusQuery)}, nullptr},
        {"outputs of a single-output camera", CmdReply::TriggerOutputsPassword,
         [](TformServer& w) {
             // Without the extra buttons just the first output counts. It is released and pending,
             // so it is turned over and sent as 1 in byte 15; the pressed third button is not
             // sent, and its pending mark stays.
             w.tbTriggerOut->setChecked(false);
             w.tbTriggout3B->setChecked(true);
             w.PendingOutputToggle = {true, false, true, false};
         },
         {request(Cmd::TriggerOutputs, withPassword({{15, 1}})), request(Cmd::StatusQuery)},
         [](TformServer& w) {
             EXPECT_TRUE(w.tbTriggerOut->isChecked());
             EXPECT_EQ(w.PendingOutputToggle, (std::array<bool, 4>{false, false, true, false}));
         }},
        {"outputs of a video server", CmdReply::TriggerOutputsPassword,
         [](TformServer& w) {
             // All four outputs are sent, but just the first pending one is turned over. Output 3
             // goes from 0 to 1, output 4 stays at 1 and remains pending, and outputs 1 and 2 go
             // out as they stand, giving 1, 0, 1, 1.
             w.ExtraToolButtons = true;
             w.tbTriggerOut->setChecked(true);
             w.tbTriggout4B->setChecked(true);
             w.PendingOutputToggle = {false, false, true, true};
         },
         {request(Cmd::TriggerOutputs, withPassword({{15, 1}, {17, 1}, {18, 1}})),
          request(Cmd::TriggerOutputStates)},
         [](TformServer& w) {
             EXPECT_TRUE(w.tbTriggout3B->isChecked());
             EXPECT_EQ(w.PendingOutputToggle, (std::array<bool, 4>{false, false, false, true}));
         }},
        {"channel", CmdReply::ChannelPassword, [](TformServer&) { ChannelForm->SetChannelDown(3); },
         {request(Cmd::ChannelSelect, withPassword({{15, 1}}))}, nullptr},
        {"looping", CmdReply::LoopingPassword, [](TformServer& w) { w.tbLooping->setChecked(false); },
         {request(Cmd::VideoLooping, withPassword({})), request(Cmd::LoopingQuery)},
         [](TformServer& w) { EXPECT_TRUE(w.tbLooping->isChecked()); }},
        {"pan/tilt/zoom", CmdReply::PanTiltZoomPassword,
         [](TformServer& w) {
             const Bytes stored = request(Cmd::PanTiltZoom, withPassword({{15, 0xFF}, {16, 1}, {25, 0xFE}}));
             std::copy(stored.begin(), stored.end(), w.StoredCommand.begin());
             // Fills the whole password field of the stored command with other characters. The
             // expected request has zeros after "secret", so the retry must replace all eight
             // bytes and not only the first six.
             std::fill_n(w.StoredCommand.begin() + 7, 8, 'x');
         },
         {request(Cmd::PanTiltZoom, withPassword({{15, 0xFF}, {16, 1}, {25, 0xFE}}))}, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets a new viewer, so pressed buttons and pending marks from one case cannot
        // reach the next. The old one is destroyed before another is started.
        viewer.reset();
        TformServer& w = start();
        FakeCamera camera("127.0.0.2");
        aimAt(camera);
        c.before(w);
        env.script.modal(enterPassword("secret"));
        // The reply is a whole datagram of the camera's; none of its bytes
        // may travel back.
        Bytes refusal = FakeCamera::reply(Kind::CommandReply, 0, c.code);
        // Bytes 0 to 3 and the last one keep their values, since the reply must still be
        // recognised and byte 3 carries its code.
        std::fill(refusal.begin() + 4, refusal.end() - 1, 0x5A);
        toViewingPort(camera, refusal);
        // Waits for the expected number of requests or more; the comparison after the sync then
        // catches any that came in excess.
        ASSERT_TRUE(QTest::qWaitFor([&] { return camera.received().size() >= c.sent.size(); }, 5000)) << c.what;
        syncAfter(camera, false);
        EXPECT_EQ(after(camera, 0), c.sent) << c.what;
        EXPECT_EQ(SupervisorPassword, MakePassword("secret")) << c.what;
        EXPECT_EQ(PasswordPromptReason, PasswordReasonSupervisor) << c.what;
        if (c.after)
            c.after(w);
        // The password is global and would otherwise let the next case pass its password check
        // without having stored anything.
        SupervisorPassword.fill(0);
    }
}

TEST_F(CommandReplies, PanelRetriesGoToThePanelsCamera)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    FakeCamera decoder("127.0.0.3");
    FakeCamera controller("127.0.0.4");
    aimAt(camera);

    // The decoder panel repeats its own last write.
    Form9903->PanelHost = "127.0.0.3";
    Form9903->PanelPort = decoder.port();
    Form9903->LastWrite = common::RegisterWrite{0x10, 0x33};
    w.PublishLiveView();
    w.SetStatusText("busy");
    // The checks run while the prompt is open: its hint is set, its message is empty, and the
    // status text "busy" has already been cleared. The password is entered last, as that closes
    // the prompt.
    env.script.modal([&](QDialog* d) {
        auto* prompt = qobject_cast<TdlgPassWord*>(d);
        EXPECT_EQ(prompt->labHint->text(), T(8));
        EXPECT_TRUE(prompt->labMsg->text().isEmpty());
        EXPECT_TRUE(w.StatusText().isEmpty());
        enterPassword("secret")(d);
    });
    reply(decoder, CmdReply::RegisterWritePasswordAlt);
    ASSERT_TRUE(decoder.waitForRequests(1, Kind::CommandRequest, Cmd::WriteRegister, 5000));
    EXPECT_EQ(decoder.received().front().data, request(Cmd::WriteRegister, withPassword({{15, 0x10}, {16, 0x33}})));
    EXPECT_TRUE(camera.received().empty());

    // The switch frame is rebuilt from the panel, with the panel's password.
    SwitchForm->PanelHost = "127.0.0.4";
    SwitchForm->PanelPort = QString::number(controller.port());
    // The four digits are packed two to a byte, so "1907" travels as 0x19 and 0x07 in bytes 17 and
    // 18 of the frame below.
    SwitchForm->RZ62IDEdit->setText("1907");
    SwitchForm->SwitchType = 0x44;
    SwitchForm->SwitchCode = 0x05;
    w.PublishLiveView();
    env.script.modal(enterPassword("panelpw"));
    reply(controller, CmdReply::Rz62Password);
    ASSERT_TRUE(controller.waitForRequests(1, Kind::CommandRequest, Cmd::Rz62Frame, 5000));
    // The frame opens with 0x02 and '#', carries the ID, the switch type and the switch code, and
    // closes with 0x03 in byte 21.
    std::map<size_t, uint8_t> frame{{15, 0x02}, {16, '#'}, {17, 0x19}, {18, 0x07}, {19, 0x44}, {20, 0x05}, {21, 0x03}};
    const std::string pw = "panelpw";
    for (size_t i = 0; i < pw.size(); ++i)
        frame[7 + i] = static_cast<uint8_t>(pw[i]);
    EXPECT_EQ(controller.received().front().data, request(Cmd::Rz62Frame, frame));
    EXPECT_EQ(SwitchForm->PanelPassword, MakePassword("panelpw"));
    // The switch panel keeps a password of its own, so the supervisor password entered for the
    // decoder must be unchanged.
    EXPECT_EQ(SupervisorPassword, MakePassword("secret"));
}

TEST_F(CommandReplies, OnlyTheRefusingCameraIsAskedAndOnlyOnce)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    FakeCamera stranger("127.0.0.3");
    // Has the connected camera's address but another port, which must be enough to make it a
    // stranger.
    FakeCamera samePlace("127.0.0.2");
    aimAt(camera);
    w.RequestedSizeCode = '1';

    // From anyone else nothing opens (an unscripted prompt fails the test).
    for (FakeCamera* other : {&stranger, &samePlace})
        for (uint8_t code : {CmdReply::PictureSizePassword, CmdReply::RegisterWritePassword, CmdReply::Rz62Password})
            reply(*other, code);
    toViewingPort(stranger, FakeCamera::reply(Kind::GprsReply, 0, Gprs::ClosePasswordCode));
    syncAfter(stranger, false);

    // Cancel sends nothing.
    env.script.modal([](QDialog* d) { d->reject(); });
    reply(camera, CmdReply::LoopingPassword);
    // The retry would have pressed this button, so a released button shows that cancelling stopped
    // before any change. The exact list of requests at the end confirms that nothing was sent.
    EXPECT_FALSE(w.tbLooping->isChecked());

    // A second request for the password while the prompt is open does
    // nothing; the first one's retry goes once.
    bool secondSent = false;
    env.script.modal(enterPassword("pw"), testsupport::ScriptedInteraction::holdUntil([&] {
                         // This condition is evaluated repeatedly while the prompt waits, so the
                         // flag keeps the second refusal from being sent more than once.
                         if (!secondSent) {
                             secondSent = true;
                             toViewingPort(camera, FakeCamera::reply(Kind::CommandReply, 0,
                                                                     CmdReply::ChannelPassword));
                         }
                         // The prompt is answered once the receive buffer holds the second
                         // refusal's code, which guarantees that it arrived while the prompt was
                         // still open.
                         return w.IoBuffer[3] == CmdReply::ChannelPassword;
                     }));
    reply(camera, CmdReply::PictureSizePassword);
    syncAfter(camera, false);
    // Exactly one request in all: neither the cancelled looping command nor the channel refusal
    // during the prompt adds another.
    EXPECT_EQ(after(camera, 0), std::vector<Bytes>{request(Cmd::PictureSize, {{4, '1'}, {7, 'p'}, {8, 'w'}})});
    EXPECT_TRUE(stranger.received().empty());
    EXPECT_TRUE(samePlace.received().empty());
}

TEST_F(CommandReplies, GprsCloseReplies)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    aimAt(camera);
    toViewingPort(camera, FakeCamera::reply(Kind::GprsReply, 0, Gprs::ClosedCode));
    syncAfter(camera, false);
    EXPECT_EQ(w.StatusText(), T(556));

    env.script.modal(enterPassword("gprs"));
    // Filled with 0x5A so that any byte copied from the refusal into the new request would differ
    // from the expected zeros.
    Bytes refusal(128, 0x5A);
    refusal[0] = 0x24;
    refusal[1] = Kind::GprsReply;
    refusal[3] = Gprs::ClosePasswordCode;
    toViewingPort(camera, refusal);
    ASSERT_TRUE(camera.waitForRequests(1, Kind::GprsRequest, {}, 5000));
    Bytes expected(128, 0);
    expected[0] = 0x24;
    expected[1] = 0xC6;
    expected[2] = 6;
    // In this request the password starts at byte 4, not at byte 7 as in the command requests.
    std::copy_n("gprs", 4, expected.begin() + 4);
    expected[127] = 1;
    EXPECT_EQ(camera.received().front().data, expected);
    EXPECT_EQ(SupervisorPassword, MakePassword("gprs"));
    EXPECT_EQ(PasswordPromptReason, PasswordReasonSupervisor);
}

}  // namespace

namespace {

// A camera that refuses register writes without its supervisor password and
// echoes the accepted ones.
void GuardRegisterWrites(FakeCamera& camera, const std::string& password)
{
    // The handler runs long after this function has returned, so it holds its own copy of the
    // password.
    camera.on(Kind::CommandRequest, Cmd::WriteRegister, [password](const ReceivedDatagram& d) {
        bool ok = true;
        // All eight bytes are compared, and those beyond the password's end must be 0. "secret"
        // followed by leftover characters is therefore refused.
        for (size_t i = 0; i < 8; ++i)
            ok = ok && d.byte(7 + i) == (i < password.size() ? static_cast<uint8_t>(password[i]) : 0);
        if (!ok)
            return std::vector<Bytes>{FakeCamera::reply(Kind::CommandReply, Cmd::WriteRegister,
                                                        CmdReply::RegisterWritePassword)};
        // The echo repeats the register and value from the request, which is what the panel needs
        // to tell which of its settings was answered.
        return std::vector<Bytes>{FakeCamera::reply(Kind::CommandReply, Cmd::WriteRegister, CmdReply::RegisterWritten,
                                                    {{15, d.byte(15)}, {16, d.byte(16)}})};
    });
}

TEST_F(CommandReplies, ARefusedDecoderWriteIsAcceptedAfterThePrompt)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    GuardRegisterWrites(camera, "secret");
    Form9903->PanelHost = "127.0.0.2";
    Form9903->PanelPort = camera.port();
    env.script.modal(enterPassword("secret"));

    // The supervisor password is still empty, so this first write is refused and the prompt
    // scripted above opens.
    Form9903->SendWriteRegister(0x11, 0x64);
    ASSERT_TRUE(camera.waitForRequests(2, Kind::CommandRequest, Cmd::WriteRegister, 5000));
    // The refusal carries no register, so this flag can be set only by the echo of the accepted
    // second write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form9903->ContrastAnswered; }, 5000));
    const auto writes = camera.received();
    // One refused write and one accepted write, with no further retry once the camera has agreed.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].data, request(Cmd::WriteRegister, {{15, 0x11}, {16, 0x64}}));
    EXPECT_EQ(writes[1].data, request(Cmd::WriteRegister, withPassword({{15, 0x11}, {16, 0x64}})));
    EXPECT_EQ(SupervisorPassword, MakePassword("secret"));
    (void)w;
}

}  // namespace
