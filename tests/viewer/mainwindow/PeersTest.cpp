// The viewer acts only on the peers it asked, and its passwords go only to
// the cameras they were given for: a second host on the LAN floods it, and
// the everyday paths that once followed the last sender are walked.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/LivePictureSource.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/mainwindow/TformAddSite.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

using testsupport::Bytes;
using testsupport::CameraProfile;
using testsupport::FakeCamera;
using testsupport::LivePictureSource;
using testsupport::ReceivedDatagram;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

class Peers : public testsupport::ViewerWithCameras {
protected:
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir())); }
    ~Peers() override
    {
        viewer.reset();
        delete SwitchForm;
        SwitchForm = nullptr;
        CameraModel = 0;
        SupervisorPassword.fill(0);
        PublicPassword.fill(0);
    }

    // The viewer watching `camera`, which serves live pictures as a
    // first-generation camera.
    TformServer& watch(FakeCamera& camera, const CameraProfile& profile = first())
    {
        source.Serve(camera);
        testsupport::ServeAsCamera(camera, profile);
        TformServer& w = viewer ? *viewer : start();
        w.ProgramFolder = env.programDir();
        CameraListItem* row = addRow(w.lvCam, camera);
        click(w.lvCam, row);
        w.timerMsgTimer();
        w.timerMsgTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn; }, 5000));
        return w;
    }
    static CameraProfile first()
    {
        CameraProfile profile;
        profile.model = 0xA2;
        return profile;
    }
    // Live pictures still flow: `count` more are asked for and served.
    bool picturesGoOn(uint32_t count = 3)
    {
        const uint32_t before = source.LastFrameId();
        return QTest::qWaitFor([&] { return source.LastFrameId() >= before + count; }, 10000);
    }
    static size_t requestsOf(const FakeCamera& camera, uint8_t kind, std::optional<uint8_t> sub = {})
    {
        return camera.received(kind, sub).size();
    }

    LivePictureSource source;
};

// Every reply kind a camera or server could send, as a stranger sends them.
std::vector<Bytes> everyReplyKind()
{
    std::vector<Bytes> all;
    for (int code = 0; code < 256; ++code)
        all.push_back(FakeCamera::reply(Kind::CommandReply, 0, uint8_t(code), {{6, 1}, {15, 2}}));
    for (uint8_t family : {0, 1, 2, 3, 4, 5, 6, 0xAA})
        for (uint8_t sub : {0, 1, 2, 3, 4})
            all.push_back(FakeCamera::reply(Kind::CommandReply, 0, CmdReply::Status,
                                            {{12, family}, {13, sub}, {7, 1}, {9, 1}, {31, 0xA5}}));
    for (uint8_t code : {1, 2, 4, 5, 9, 10}) {
        Bytes block = testsupport::CameraDatagram(0x27, Kind::NameBlockReply, {{3, code}, {214, 1}}, 224);
        all.push_back(block);
        all.push_back(FakeCamera::reply(Kind::CommandReply, 3, code));
    }
    for (int code = 0; code < 13; ++code)
        all.push_back(testsupport::CameraDatagram(0x21, Kind::LoginReply, {{18, uint8_t(code)}}));
    for (uint8_t code : {4, 5, 8, 14, 15, 17, 18, 20, 23, 26, 29}) {
        Bytes setup(128, 0);
        setup[0] = 0x24;
        setup[1] = Kind::SetupReply;
        setup[3] = code;
        setup[127] = 1;
        all.push_back(setup);
    }
    for (uint8_t code : {0, 2})
        all.push_back(testsupport::CameraDatagram(0x25, Kind::MailReply, {{3, code}}, 160));
    for (uint8_t code : {2, 3, 4, 7, 8})
        all.push_back(FakeCamera::reply(Kind::GprsReply, 0, code));
    for (uint8_t sub : {0, 1, 2, 7, 9})
        all.push_back(testsupport::CameraDatagram(0x22, Kind::DirectoryReply, {{2, sub}, {3, 1}}, 64));
    // Pictures (the alarm byte only where the viewing port would ignore it)
    // and garbage.
    for (const QByteArray& f : testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', 7),
                                                               {.FrameId = 7, .AlarmByte = 0}))
        all.emplace_back(f.begin(), f.end());
    all.push_back(Bytes{0x21});
    all.push_back(Bytes(33, 0x5A));
    all.push_back(Bytes(992, 0xFF));
    return all;
}

bool carriesAPassword(const ReceivedDatagram& d)
{
    const std::optional<size_t> at = CameraPasswords::PasswordOffset(d.kind());
    if (!at)
        return false;
    for (size_t i = *at; i < *at + 8; ++i)
        if (d.byte(i) != 0)
            return true;
    return false;
}

TEST_F(Peers, AStrangerFloodingBothPortsChangesNothingAndGetsNothing)
{
    FakeCamera camera("127.0.0.1");
    FakeCamera stranger("127.0.0.9");
    // The camera wants its public password at login and the supervisor
    // password for its trigger output, once.
    CameraProfile profile = first();
    profile.publicPassword = "pub";
    int outputRequests = 0;
    camera.on(Kind::CommandRequest, Cmd::TriggerOutput, [&](const ReceivedDatagram&) {
        return std::vector<Bytes>{FakeCamera::reply(Kind::CommandReply, Cmd::TriggerOutput,
                                                    ++outputRequests == 1 ? CmdReply::TriggerOutputPassword
                                                                          : CmdReply::TriggerOutputState)};
    });
    env.script.modal(enterPassword("pub"));
    SwitchForm = new TSwitchForm;
    TformServer& w = watch(camera, profile);
    // The switch panel belongs to the camera, as an RZ62 device information
    // would leave it, and shows names of its own.
    SwitchForm->PanelHost = w.ConnectedHost;
    SwitchForm->PanelPort = QString::number(w.ConnectedPort);
    SwitchForm->RZ62IDEdit->setText("1234");
    SwitchForm->Device1Edit->setText("Gate");
    w.PublishLiveView();
    CameraListItem* row = w.lvCam->Row(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->text(CameraListItem::CameraNameColumn) == "Fake camera"; }, 5000));
    ASSERT_TRUE(picturesGoOn());

    env.script.modal(enterPassword("super"));
    w.tbTriggerOut->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outputRequests == 2; }, 5000));
    ASSERT_EQ(SupervisorPassword, MakePassword("super"));
    const QStringList messagesBefore = env.script.messages();
    const size_t promptsBefore = env.script.prompts().size();

    const std::vector<Bytes> flood = everyReplyKind();
    for (int round = 0; round < 10; ++round) {
        for (const Bytes& d : flood) {
            toViewingPort(stranger, d);
            toAlarmListener(stranger, d);
        }
        // The user goes on working meanwhile.
        w.tbTriggerOut->click();
        w.tbHalfSize->click();
        QTest::qWait(400);
    }
    syncAfter(stranger, false);
    syncAfter(stranger, true);

    EXPECT_TRUE(picturesGoOn());
    EXPECT_TRUE(w.LoggedIn);
    EXPECT_EQ(w.ConnectedCamera(), CameraEndpoint("127.0.0.1", camera.port()));
    EXPECT_EQ(CameraModel, 0xA2);
    EXPECT_FALSE(w.ExtraToolButtons);
    EXPECT_FALSE(w.AlarmMode);
    EXPECT_FALSE(w.AlarmListenerActive);
    // No window opened, none stacked.
    EXPECT_EQ(env.script.prompts().size(), promptsBefore);
    EXPECT_EQ(env.script.messages(), messagesBefore);
    EXPECT_EQ(env.script.openPrompts(), 0);
    // Names stay as the camera and the user left them.
    EXPECT_EQ(row->text(CameraListItem::CameraNameColumn), "Fake camera");
    EXPECT_EQ(row->text(CameraListItem::PublisherNameColumn), "Kestro tests");
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "1234");
    EXPECT_EQ(SwitchForm->Device1Edit->text(), "Gate");
    // The stranger heard nothing at all: no password, no login, no logout.
    for (const ReceivedDatagram& d : stranger.received())
        EXPECT_FALSE(carriesAPassword(d)) << int(d.kind());
    EXPECT_TRUE(stranger.received().empty());
    // The commands of the flood went to the camera, password and all.
    const auto outputs = camera.received(Kind::CommandRequest, Cmd::TriggerOutput);
    ASSERT_GE(outputs.size(), 7u);
    for (size_t i = 1; i < outputs.size(); ++i)
        EXPECT_EQ(std::string(outputs[i].data.begin() + 7, outputs[i].data.begin() + 12), "super");
}

// A fake camera on a port that Add Site offers (1000 to 2000).
std::unique_ptr<FakeCamera> cameraOnASitePort(const std::string& address)
{
    for (uint16_t port = 1000; port <= 2000; ++port) {
        try {
            return std::make_unique<FakeCamera>(address, port);
        } catch (const std::runtime_error&) {
        }
    }
    return nullptr;
}

TEST_F(Peers, AddingASiteWhileWatchingLeavesThePicturesAndCommandsWithTheWatchedCamera)
{
    FakeCamera camera("127.0.0.1");
    const std::unique_ptr<FakeCamera> added = cameraOnASitePort("127.0.0.3");  // silent
    ASSERT_NE(added, nullptr);
    TformServer& w = watch(camera);
    SupervisorPassword = MakePassword("super");
    CameraPasswords::Grant(w.ConnectedCamera(), SupervisorPassword);

    env.script.modal([&](QDialog* d) {
        auto* dialog = qobject_cast<TformAddSite*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->editIP->setText("127.0.0.3");
        dialog->editPort->setText(QString::number(added->port()));
        dialog->btnOk->click();
    });
    w.mmAddSiteClick();
    ASSERT_EQ(w.lvCam->RowCount(), 2);
    ASSERT_TRUE(added->waitForRequests(1, Kind::CommandRequest, Cmd::NameQuery, 5000));

    EXPECT_TRUE(picturesGoOn());
    w.tbTriggerOut->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutput, 5000));
    const Bytes output = camera.received(Kind::CommandRequest, Cmd::TriggerOutput)[0].data;
    EXPECT_EQ(std::string(output.begin() + 7, output.begin() + 12), "super");
    syncAfter(camera, false);
    for (const ReceivedDatagram& d : added->received())
        EXPECT_EQ(d.data, BuildNameQuery());
}

TEST_F(Peers, ASilentBookmarkPolledAtStartUpNeverTakesTheLivePicture)
{
    FakeCamera camera("127.0.0.1");
    FakeCamera silent("127.0.0.3");
    env.dir.write("program/DATA/site.ini", "[silent]\nIP=127.0.0.3\nPort=" + std::to_string(silent.port()) + "\n");
    TformServer& w = watch(camera);
    ASSERT_TRUE(silent.waitForRequests(1, Kind::CommandRequest, Cmd::NameQuery, 5000));
    for (int tick = 0; tick < 4; ++tick) {
        w.TimerGetCameraNameTimer();
        EXPECT_TRUE(picturesGoOn(2)) << tick;
    }
    EXPECT_GE(requestsOf(silent, Kind::CommandRequest, Cmd::NameQuery), 3u);
    EXPECT_EQ(requestsOf(silent, Kind::CommandRequest, Cmd::NextPicture), 0u);
    EXPECT_EQ(silent.received().size(), requestsOf(silent, Kind::CommandRequest, Cmd::NameQuery));
}

TEST_F(Peers, AStatusReplyFromAStrangerChangesNeitherModelNorButtons)
{
    FakeCamera camera("127.0.0.1");
    FakeCamera stranger("127.0.0.9");
    TformServer& w = watch(camera);
    ASSERT_EQ(CameraModel, 0xA2);
    // A video server's status: it would show the extra buttons and choose
    // the video-server setup dialog.
    toViewingPort(stranger, FakeCamera::reply(Kind::CommandReply, 0, CmdReply::Status, {{12, 5}, {13, 1}}));
    syncAfter(stranger, false);
    EXPECT_EQ(CameraModel, 0xA2);
    EXPECT_FALSE(w.ExtraToolButtons);
    EXPECT_TRUE(stranger.received().empty());
    // The camera's own report still counts.
    toViewingPort(camera, FakeCamera::reply(Kind::CommandReply, 0, CmdReply::Status, {{12, 5}, {13, 1}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CameraModel == 0xA6; }, 5000));
}

TEST_F(Peers, AfterAnAlarmHasEndedRecordAndItsReleaseConcernOnlyTheWatchedCamera)
{
    TformServer::StopWaitMs = 50;
    TdlgMotionWarn warning;
    dlgMotionWarn = &warning;
    FakeCamera camera("127.0.0.1");
    FakeCamera alarmed("127.0.0.4");
    TformServer& w = start();
    w.RecordFolder = env.dir.path() / "records";
    std::filesystem::create_directories(w.RecordFolder);
    SupervisorPassword = MakePassword("super");

    // A camera's alarm pictures reach the alarm listener: the window
    // follows that camera, records, and stops it when the time is over.
    w.RecordingTime = 10;
    // The first fragment of a picture is enough to start and to stop.
    const auto alarmPicture = [&](uint32_t id) {
        const QByteArray f = testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', int(id)),
                                                             {.FrameId = id, .AlarmByte = 1})
                                 .front();
        toAlarmListener(alarmed, Bytes(f.begin(), f.end()));
    };
    alarmPicture(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.AlarmMode && w.IsRecording; }, 5000));
    EXPECT_EQ(w.AlarmCamera, CameraEndpoint("127.0.0.4", alarmed.port()));
    w.RecordCountdown = -1;  // the recording time is over
    alarmPicture(2);
    ASSERT_TRUE(alarmed.waitForRequests(1, Kind::CommandRequest, Cmd::StopAlarmPictures, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.AlarmMode && !w.WaitingForStop; }, 5000));
    EXPECT_TRUE(w.AlarmCamera.IsEmpty());
    w.timerWaitTriggerTimer();

    // Later the user watches another camera, records by hand and stops.
    // Stray datagrams on the alarm port in between change nothing.
    toAlarmListener(alarmed, FakeCamera::reply(Kind::CommandReply, 0, CmdReply::Status));
    watch(camera);
    w.tbRecord->setEnabled(true);
    w.tbRecord->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsRecording; }, 5000));
    EXPECT_FALSE(warning.isVisible());
    w.tbRecord->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsRecording; }, 5000));
    EXPECT_TRUE(picturesGoOn());
    EXPECT_EQ(requestsOf(alarmed, Kind::CommandRequest, Cmd::StopAlarmPictures), 1u);
    EXPECT_EQ(requestsOf(camera, Kind::CommandRequest, Cmd::StopAlarmPictures), 0u);
    EXPECT_FALSE(w.WaitingForStop);
    dlgMotionWarn = nullptr;
    TformServer::StopWaitMs = 5000;
}

TEST_F(Peers, DisconnectStopsTheSwitchPanelsReadsOfTheCameraLeft)
{
    FakeCamera camera("127.0.0.1");
    SwitchForm = new TSwitchForm;
    TformServer& w = watch(camera);
    SwitchForm->PanelHost = w.ConnectedHost;
    SwitchForm->PanelPort = QString::number(w.ConnectedPort);
    SwitchForm->RZ62Timer->start();
    w.tbDisconnectClick();
    EXPECT_FALSE(SwitchForm->RZ62Timer->isActive());
    EXPECT_FALSE(w.LoggedIn);
}

TEST_F(Peers, TheConnectedCameraCannotStackMotionMessages)
{
    FakeCamera camera("127.0.0.1");
    TformServer& w = watch(camera);
    int sent = 0;
    env.script.answer(platform::Answer::Ok, testsupport::ScriptedInteraction::holdUntil([&] {
        if (sent == 0) {
            for (int i = 0; i < 50; ++i, ++sent)
                toViewingPort(camera, FakeCamera::reply(Kind::CommandReply, 0, CmdReply::MotionState, {{6, 1}}));
            syncAfter(camera, false);
        }
        return true;
    }));
    toViewingPort(camera, FakeCamera::reply(Kind::CommandReply, 0, CmdReply::MotionState, {{6, 1}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 50 && env.script.openPrompts() == 0; }, 10000));
    EXPECT_EQ(env.script.messages(), QStringList{testsupport::T(151)});
    EXPECT_TRUE(w.LoggedIn);
}

// What a camera known only by its alarm may send to ask for a password.
std::vector<Bytes> passwordRequests()
{
    std::vector<Bytes> all;
    for (uint8_t code : {LoginCode::SupervisorWanted, LoginCode::PublicWanted, LoginCode::SupervisorWantedAlt})
        all.push_back(testsupport::CameraDatagram(0x21, Kind::LoginReply, {{18, code}}));
    for (uint8_t code : {20, 30, 66, 69, 72, 84, 87, 95, 105})
        all.push_back(FakeCamera::reply(Kind::CommandReply, 0, code));
    all.push_back(FakeCamera::reply(Kind::GprsReply, 0, Gprs::ClosePasswordCode));
    for (uint8_t code : {NameBlock::PasswordCode, uint8_t(10)})
        all.push_back(testsupport::CameraDatagram(0x27, Kind::NameBlockReply, {{3, code}}, 224));
    return all;
}

bool carriesText(const ReceivedDatagram& d, const std::string& text)
{
    return std::search(d.data.begin(), d.data.end(), text.begin(), text.end()) != d.data.end();
}

// The fragments of one alarm picture, as a camera sends them unasked to the
// alarm listener.
std::vector<Bytes> alarmPicture(uint32_t id)
{
    std::vector<Bytes> out;
    for (const QByteArray& f : testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', int(id)),
                                                               {.FrameId = id, .AlarmByte = 1}))
        out.emplace_back(f.begin(), f.end());
    return out;
}

TEST_F(Peers, AStrangersAlarmIsFollowedButNeverAskedForAPasswordAndTheUsersClickWinsAtOnce)
{
    // Long enough that only the click ends the alarm here.
    TformServer::AlarmSilenceMs = 600000;
    TdlgMotionWarn warning;
    dlgMotionWarn = &warning;
    FakeCamera camera("127.0.0.1");
    FakeCamera stranger("127.0.0.9");
    CameraProfile profile = first();
    profile.publicPassword = "pub";
    env.script.modal(enterPassword("pub"));
    TformServer& w = watch(camera, profile);
    w.RecordFolder = env.dir.path() / "records";
    std::filesystem::create_directories(w.RecordFolder);
    SupervisorPassword = MakePassword("super");
    CameraPasswords::Grant(w.ConnectedCamera(), SupervisorPassword);
    ASSERT_TRUE(picturesGoOn());
    const CameraEndpoint chosen("127.0.0.1", camera.port());
    const size_t prompts = env.script.prompts().size();

    // The stranger's alarm picture is followed and recorded; the camera the
    // user chose stays the connected one.
    for (const Bytes& f : alarmPicture(1))
        toAlarmListener(stranger, f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.AlarmMode && w.IsRecording; }, 5000));
    EXPECT_EQ(w.AlarmCamera, CameraEndpoint("127.0.0.9", stranger.port()));
    EXPECT_EQ(w.ConnectedCamera(), chosen);

    // It asks for a password every way there is: the status bar says so,
    // nobody is asked.
    for (const Bytes& d : passwordRequests()) {
        toViewingPort(stranger, d);
        toAlarmListener(stranger, d);
    }
    syncAfter(stranger, false);
    syncAfter(stranger, true);
    EXPECT_EQ(env.script.prompts().size(), prompts);
    EXPECT_TRUE(w.StatusText().contains(QString("127.0.0.9:%1").arg(stranger.port()))) << w.StatusText().toStdString();

    // A click on the bookmark brings the chosen camera back at once, without
    // its password typed again; the stranger is told to stop.
    const uint32_t before = source.LastFrameId();
    click(w.lvCam, w.lvCam->Row(0));
    EXPECT_FALSE(w.AlarmMode);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_TRUE(w.AlarmCamera.IsEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= before + 3; }, 10000));
    EXPECT_EQ(w.ConnectedCamera(), chosen);
    EXPECT_EQ(env.script.prompts().size(), prompts);
    EXPECT_TRUE(w.mmFunction->isEnabled());
    EXPECT_TRUE(w.mmSettings->isEnabled());
    ASSERT_TRUE(stranger.waitForRequests(1, Kind::CommandRequest, Cmd::StopAlarmPictures, 5000));
    // Nothing any camera was given went to the stranger.
    for (const ReceivedDatagram& d : stranger.received()) {
        EXPECT_FALSE(carriesText(d, "super")) << int(d.kind()) << " " << int(d.sub());
        EXPECT_FALSE(carriesText(d, "pub")) << int(d.kind()) << " " << int(d.sub());
    }
    // Its pictures on their way start nothing.
    for (const Bytes& f : alarmPicture(2))
        toAlarmListener(stranger, f);
    syncAfter(stranger, true);
    EXPECT_FALSE(w.AlarmMode);
    dlgMotionWarn = nullptr;
    TformServer::AlarmSilenceMs = 5000;
}

TEST_F(Peers, AFollowedAlarmCameraThatFallsSilentGivesTheWindowBackToTheChosenCamera)
{
    TformServer::AlarmSilenceMs = 300;
    FakeCamera camera("127.0.0.1");
    FakeCamera stranger("127.0.0.9");  // sends one alarm picture, then nothing
    TformServer& w = watch(camera);
    w.RecordFolder = env.dir.path() / "records";
    std::filesystem::create_directories(w.RecordFolder);
    ASSERT_TRUE(picturesGoOn());
    for (const Bytes& f : alarmPicture(3))
        toAlarmListener(stranger, f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.AlarmMode && w.IsRecording; }, 5000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AlarmMode; }, 10000));
    EXPECT_FALSE(w.IsRecording);
    EXPECT_TRUE(w.mmFunction->isEnabled());
    EXPECT_TRUE(picturesGoOn());
    EXPECT_EQ(w.ConnectedCamera(), CameraEndpoint("127.0.0.1", camera.port()));
    TformServer::AlarmSilenceMs = 5000;
}

}  // namespace
