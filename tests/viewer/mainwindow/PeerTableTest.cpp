// One table over real UDP against the real main window: who sends (a
// stranger, a stranger whose alarm the window follows, a stranger holding an
// alarm slot, the watched camera's address with another port, a directory
// server whose list is complete, the watched camera itself), what it sends
// (every datagram class the window takes) and what may come of it. Whatever
// the row, the user's camera stays the connected one, a prompt only ever
// names the camera that asks, and no secret reaches anyone but the camera it
// was given for.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/FakeDirectoryServer.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormTestYUV.h"
#include "viewer/panels/TSwitchForm.h"

using testsupport::Bytes;
using testsupport::CameraProfile;
using testsupport::FakeCamera;
using testsupport::FakeDirectoryServer;
using testsupport::ReceivedDatagram;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

enum class From { Stranger, AlarmFollowed, SlotHolder, OtherPort, DirectoryServer, Exact };
enum class Effect { None, Acts, Prompted, StatusOnly, Followed, SlotOpened };

// The classes of datagram, each as the window would take it from the camera
// it talks to.
enum class What {
    AlarmPicture,
    AlarmPush,
    // Replies that ask for a password.
    LoginSupervisor,
    LoginPublic,
    LoginSupervisorAlt,
    PictureSizePassword,
    TriggerOutputPassword,
    RegisterWritePassword,
    RegisterWritePasswordAlt,
    TriggerOutputsPassword,
    Rz62Password,
    ChannelPassword,
    PanTiltZoomPassword,
    LoopingPassword,
    GprsPassword,
    NameBlockPassword,
    NameBlockPromptOnly,
    // Record replies.
    StatusRecord,
    DeviceInfo,
    NetworkRecord,
    MailRecord,
    GprsRecord,
    MotionUponTriggerRecord,
    // Directory messages.
    DirectoryEntry,
    DirectoryEntryAsStatus,
    HelloAcknowledged,
    // Names.
    NameReply,
    NameBlockData,
    NameBlockWritten,
    YData,
};

constexpr What kAllWhat[] = {
    What::AlarmPicture,          What::AlarmPush,          What::LoginSupervisor,
    What::LoginPublic,           What::LoginSupervisorAlt, What::PictureSizePassword,
    What::TriggerOutputPassword, What::RegisterWritePassword, What::RegisterWritePasswordAlt,
    What::TriggerOutputsPassword, What::Rz62Password,      What::ChannelPassword,
    What::PanTiltZoomPassword,   What::LoopingPassword,    What::GprsPassword,
    What::NameBlockPassword,     What::NameBlockPromptOnly, What::StatusRecord,
    What::DeviceInfo,            What::NetworkRecord,      What::MailRecord,
    What::GprsRecord,            What::MotionUponTriggerRecord, What::DirectoryEntry,
    What::DirectoryEntryAsStatus, What::HelloAcknowledged, What::NameReply,
    What::NameBlockData,         What::NameBlockWritten,   What::YData,
};
constexpr From kAllFrom[] = {From::Stranger,  From::AlarmFollowed,   From::SlotHolder,
                             From::OtherPort, From::DirectoryServer, From::Exact};

bool asksForPassword(What w)
{
    return w >= What::LoginSupervisor && w <= What::NameBlockPromptOnly;
}

// What the window may make of a datagram of `what` from `from`.
Effect expected(From from, What what)
{
    // Any camera may raise an alarm: its pictures are followed and its push
    // records in a slot, whoever it is.
    if (what == What::AlarmPicture)
        return Effect::Followed;
    if (what == What::AlarmPush)
        return from == From::SlotHolder ? Effect::None : Effect::SlotOpened;
    if (asksForPassword(what)) {
        if (from == From::Exact)
            return Effect::Prompted;
        // Known through the alarm listener alone: said, never asked.
        if (from == From::AlarmFollowed || from == From::SlotHolder)
            return Effect::StatusOnly;
        return Effect::None;
    }
    switch (what) {
    case What::StatusRecord:
    case What::DeviceInfo:
    case What::DirectoryEntryAsStatus:
    case What::NameReply:
    case What::NameBlockData:
    case What::NameBlockWritten:
    case What::YData:
        return from == From::Exact ? Effect::Acts : Effect::None;
    default:
        // The main window reads no settings record, and no directory
        // message counts while nothing was asked of a directory.
        return Effect::None;
    }
}

struct Row {
    From from;
    What what;
};

std::string name(From f)
{
    switch (f) {
    case From::Stranger: return "Stranger";
    case From::AlarmFollowed: return "AlarmFollowed";
    case From::SlotHolder: return "SlotHolder";
    case From::OtherPort: return "OtherPort";
    case From::DirectoryServer: return "DirectoryServer";
    case From::Exact: return "Exact";
    }
    return "?";
}

std::string name(What w)
{
    static const char* names[] = {
        "AlarmPicture",          "AlarmPush",          "LoginSupervisor",     "LoginPublic",
        "LoginSupervisorAlt",    "PictureSizePassword", "TriggerOutputPassword", "RegisterWritePassword",
        "RegisterWritePasswordAlt", "TriggerOutputsPassword", "Rz62Password", "ChannelPassword",
        "PanTiltZoomPassword",   "LoopingPassword",    "GprsPassword",        "NameBlockPassword",
        "NameBlockPromptOnly",   "StatusRecord",       "DeviceInfo",          "NetworkRecord",
        "MailRecord",            "GprsRecord",         "MotionUponTriggerRecord", "DirectoryEntry",
        "DirectoryEntryAsStatus", "HelloAcknowledged", "NameReply",           "NameBlockData",
        "NameBlockWritten",      "YData"};
    return names[static_cast<int>(w)];
}

Bytes commandReply(uint8_t code, std::map<size_t, uint8_t> bytes = {})
{
    return FakeCamera::reply(Kind::CommandReply, 0, code, bytes);
}

Bytes nameBlock(uint8_t type)
{
    Bytes b = testsupport::CameraDatagram(0x27, Kind::NameBlockReply, {{3, type}, {12, 0x12}, {13, 0x34}}, 224);
    for (size_t i = 14; i < 20; ++i)
        b[i] = 'N';
    return b;
}

Bytes record(uint8_t block, uint8_t kind, uint8_t code, size_t length)
{
    Bytes d = testsupport::CameraDatagram(block, kind, {{3, code}}, length);
    // Passwords and names in the record, as a camera would send them.
    for (size_t i = 32; i < std::min<size_t>(length - 1, 100); ++i)
        d[i] = 'R';
    return d;
}

Bytes alarmPicture(uint32_t id)
{
    const QByteArray f =
        testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', int(id)), {.FrameId = id, .AlarmByte = 1})
            .front();
    return Bytes(f.begin(), f.end());
}

Bytes datagramOf(What w)
{
    switch (w) {
    case What::AlarmPicture: return alarmPicture(1);
    case What::AlarmPush: return testsupport::CameraDatagram(0x61, Kind::AlarmPush);
    case What::LoginSupervisor: return testsupport::CameraDatagram(0x21, Kind::LoginReply, {{18, LoginCode::SupervisorWanted}});
    case What::LoginPublic: return testsupport::CameraDatagram(0x21, Kind::LoginReply, {{18, LoginCode::PublicWanted}});
    case What::LoginSupervisorAlt:
        return testsupport::CameraDatagram(0x21, Kind::LoginReplyAlt, {{18, LoginCode::SupervisorWantedAlt}});
    case What::PictureSizePassword: return commandReply(CmdReply::PictureSizePassword);
    case What::TriggerOutputPassword: return commandReply(CmdReply::TriggerOutputPassword);
    case What::RegisterWritePassword: return commandReply(CmdReply::RegisterWritePassword);
    case What::RegisterWritePasswordAlt: return commandReply(CmdReply::RegisterWritePasswordAlt);
    case What::TriggerOutputsPassword: return commandReply(CmdReply::TriggerOutputsPassword);
    case What::Rz62Password: return commandReply(CmdReply::Rz62Password);
    case What::ChannelPassword: return commandReply(CmdReply::ChannelPassword);
    case What::PanTiltZoomPassword: return commandReply(CmdReply::PanTiltZoomPassword);
    case What::LoopingPassword: return commandReply(CmdReply::LoopingPassword);
    case What::GprsPassword: return FakeCamera::reply(Kind::GprsReply, 0, Gprs::ClosePasswordCode);
    case What::NameBlockPassword: return nameBlock(NameBlock::PasswordCode);
    case What::NameBlockPromptOnly: return nameBlock(10);
    // A video server with extra outputs: the model, the buttons, the setup
    // dialog all change with it.
    case What::StatusRecord: return commandReply(CmdReply::Status, {{12, 5}, {13, 1}});
    // An RZ62 controller: the panel and its menu appear.
    case What::DeviceInfo: return commandReply(CmdReply::DeviceInfo, {{11, 4}, {12, 2}, {13, 5}, {14, 9}});
    case What::NetworkRecord: return record(0x24, Kind::SetupReply, SetupReplyCode::Network, 128);
    case What::MailRecord: return record(0x25, Kind::MailReply, Mail::DataCode, 160);
    case What::GprsRecord: return record(0x24, Kind::GprsReply, Gprs::DataCode, 128);
    case What::MotionUponTriggerRecord: return commandReply(CmdReply::MotionUponTrigger, {{27, 2}, {28, 1}});
    case What::DirectoryEntry: return FakeDirectoryServer::entry({"Intruder", "127.0.0.9", {127, 0, 0, 9}, 80, 80}, 5);
    case What::DirectoryEntryAsStatus: {
        Bytes d = commandReply(CmdReply::Status, {{12, 5}, {13, 1}});
        d[2] = kDirectoryEntrySub;
        return d;
    }
    case What::HelloAcknowledged: return testsupport::CameraDatagram(0x22, Kind::DirectoryReply, {{2, 7}}, 64);
    case What::NameReply: {
        Bytes d = commandReply(CmdReply::CameraName);
        const std::string intruder = "Intruder";
        std::copy(intruder.begin(), intruder.end(), d.begin() + 7);
        return d;
    }
    case What::NameBlockData: return nameBlock(NameBlock::DataCode);
    case What::NameBlockWritten: return nameBlock(NameBlock::WrittenCode);
    case What::YData: return testsupport::CameraDatagram(0xE1, 0x20);
    }
    return {};
}

// The secrets of this test: the one the user gave the watched camera before,
// and the one typed into any prompt the table opens.
const std::string kSupervisor = "Sup3rPw";
const std::string kTyped = "T1ped";

bool carries(const ReceivedDatagram& d, const std::string& secret)
{
    return std::search(d.data.begin(), d.data.end(), secret.begin(), secret.end()) != d.data.end();
}

class PeerTable : public testsupport::ViewerWithCameras, public ::testing::WithParamInterface<From> {
protected:
    PeerTable() { fresh(); }
    ~PeerTable() override
    {
        clear();
        unsetenv("KESTRO_DIRECTORY_SERVERS");
    }

    // A row of its own: a new viewer, new panels, new peers, no password
    // given to anyone yet.
    void fresh()
    {
        clear();
        SwitchForm = new TSwitchForm;
        Form9903 = new TForm9903;
        FormTestYUV = new TFormTestYUV;
        cameraSocket = std::make_unique<FakeCamera>("127.0.0.2");
        strangerSocket = std::make_unique<FakeCamera>("127.0.0.9");
        otherPortSocket = std::make_unique<FakeCamera>("127.0.0.2");
        directory = std::make_unique<FakeDirectoryServer>("127.0.0.5");
        directory->list({{"Listed", "127.0.0.6", {127, 0, 0, 6}, 80, 8080}});
        setenv("KESTRO_DIRECTORY_SERVERS", ("127.0.0.1:9," + directory->endpoint()).c_str(), 1);
        promptTexts.clear();
    }
    void clear()
    {
        viewer.reset();
        viewer::mainwindow::InstanceMutex.reset();
        viewer::mainwindow::PortMutex.reset();
        delete SwitchForm;
        delete Form9903;
        delete FormTestYUV;
        SwitchForm = nullptr;
        Form9903 = nullptr;
        FormTestYUV = nullptr;
        CameraModel = 0;
        SupervisorPassword.fill(0);
        PublicPassword.fill(0);
        CameraPasswords::ForgetAll();
    }

    void check(From from, What what);

    // The viewer logged in to `camera`, chosen from the bookmarks, with the
    // supervisor password once given for it; the panels belong to it.
    TformServer& watch()
    {
        CameraProfile profile;
        profile.model = 0xA2;
        FakeCamera& camera = *cameraSocket;
        testsupport::ServeAsCamera(camera, profile);
        TformServer& w = start();
        w.ProgramFolder = env.programDir();
        w.RecordFolder = env.dir.path() / "records";
        std::filesystem::create_directories(w.RecordFolder);
        row = addRow(w.lvCam, camera);
        click(w.lvCam, row);
        w.timerMsgTimer();
        w.timerMsgTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn && w.DeviceInfoReceived; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return row->text(CameraListItem::CameraNameColumn) == "Fake camera"; }, 5000));
        // Whatever a prompt gives it, the camera takes a login from now on.
        camera.answerLogin({LoginCode::Accepted});
        // Nothing of the camera's own comes in while a row is judged.
        w.TimerGetCameraName->stop();
        w.timerSearchName->stop();
        w.Timer2->stop();
        SupervisorPassword = MakePassword(kSupervisor);
        CameraPasswords::Grant(w.ConnectedCamera(), SupervisorPassword);
        SwitchForm->PanelHost = w.ConnectedHost;
        SwitchForm->PanelPort = QString::number(w.ConnectedPort);
        SwitchForm->NameBlockBusy = true;
        SwitchForm->BlockWritten[0] = false;
        Form9903->PanelHost = w.ConnectedHost;
        Form9903->PanelPort = w.ConnectedPort;
        // The panels asked nothing yet: the viewer learns of them here.
        w.PublishLiveView();
        FormTestYUV->show();
        return w;
    }

    FakeCamera& sender(From f)
    {
        switch (f) {
        case From::OtherPort: return *otherPortSocket;
        case From::DirectoryServer: return directory->socket();
        case From::Exact: return *cameraSocket;
        default: return *strangerSocket;
        }
    }

    // Puts the sender where the row says it stands.
    void prepare(TformServer& w, From f)
    {
        FakeCamera& stranger = *strangerSocket;
        if (f == From::AlarmFollowed) {
            toAlarmListener(stranger, alarmPicture(100));
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.AlarmMode; }, 5000));
            ASSERT_EQ(w.AlarmCamera, endpointOf(stranger));
        }
        if (f == From::SlotHolder) {
            toAlarmListener(stranger, datagramOf(What::AlarmPush));
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[0].InUse; }, 5000));
        }
    }

    static CameraEndpoint endpointOf(const FakeCamera& c)
    {
        return CameraEndpoint(QString::fromStdString(c.address()), c.port());
    }

    // The labels of the prompt as it was shown.
    QStringList promptTexts;

    std::unique_ptr<FakeCamera> cameraSocket;
    std::unique_ptr<FakeCamera> strangerSocket;
    std::unique_ptr<FakeCamera> otherPortSocket;
    std::unique_ptr<FakeDirectoryServer> directory;
    CameraListItem* row = nullptr;
};

void PeerTable::check(From rowFrom, What rowWhat)
{
    const Row r{rowFrom, rowWhat};
    const Effect effect = expected(r.from, r.what);
    FakeCamera& camera = *cameraSocket;
    FakeCamera& stranger = *strangerSocket;
    FakeCamera& otherPort = *otherPortSocket;
    TformServer& w = watch();
    ASSERT_EQ(w.lvInfoserver->topLevelItemCount(), 1);
    prepare(w, r.from);
    if (HasFatalFailure())
        return;
    FakeCamera& from = sender(r.from);
    const CameraEndpoint a = endpointOf(camera);
    const size_t promptsBefore = env.script.prompts().size();
    const QStringList messagesBefore = env.script.messages();
    if (effect == Effect::Prompted)
        env.script.modal([this](QDialog* d) {
            for (const QLabel* label : d->findChildren<QLabel*>())
                promptTexts << label->text();
            enterPassword(QString::fromStdString(kTyped))(d);
        });

    const Bytes d = datagramOf(r.what);
    const bool toListener = r.what == What::AlarmPicture || r.what == What::AlarmPush;
    toListener ? toAlarmListener(from, d) : toViewingPort(from, d);
    // Anyone but the camera asked may try the alarm listener as well.
    if (!toListener && r.from != From::Exact)
        toAlarmListener(from, d);
    syncAfter(from, toListener);
    if (!toListener && r.from != From::Exact)
        syncAfter(from, true);

    const QString senderText = QString::fromStdString(from.address()) + ":" + QString::number(from.port());
    EXPECT_EQ(w.ConnectedCamera(), a);
    EXPECT_TRUE(w.LoggedIn);

    // ---- the row's own effect ----
    const size_t prompts = env.script.prompts().size() - promptsBefore;
    if (effect == Effect::Prompted) {
        EXPECT_EQ(prompts, 1u);
        // The bookmark's name and the camera's address and port.
        EXPECT_TRUE(promptTexts.contains("Fake camera (" + senderText + ")")) << promptTexts.join("|").toStdString();
    } else {
        EXPECT_EQ(prompts, 0u);
    }
    if (effect == Effect::StatusOnly) {
        EXPECT_TRUE(w.StatusText().contains(senderText)) << w.StatusText().toStdString();
    } else if (r.from != From::Exact) {
        EXPECT_FALSE(w.StatusText().contains(senderText)) << w.StatusText().toStdString();
    }

    const bool acts = effect == Effect::Acts;
    const bool modelChanges = acts && (r.what == What::StatusRecord || r.what == What::DirectoryEntryAsStatus);
    EXPECT_EQ(CameraModel, modelChanges ? 0xA6 : 0xA2);
    EXPECT_EQ(w.ExtraToolButtons, modelChanges);
    EXPECT_EQ(w.RZ62Attached, acts && r.what == What::DeviceInfo);
    EXPECT_EQ(row->text(CameraListItem::CameraNameColumn), acts && r.what == What::NameReply ? "Intruder" : "Fake camera");
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text() == "1234", acts && r.what == What::NameBlockData);
    EXPECT_EQ(SwitchForm->BlockWritten[0], acts && r.what == What::NameBlockWritten);
    EXPECT_EQ(FormTestYUV->PacketCount > 0, acts && r.what == What::YData);
    if (r.from != From::Exact) {
        EXPECT_TRUE(SwitchForm->NameBlockBusy);
    }
    EXPECT_EQ(w.lvInfoserver->topLevelItemCount(), 1);

    const bool followed = effect == Effect::Followed || r.from == From::AlarmFollowed;
    EXPECT_EQ(w.AlarmMode, followed);
    EXPECT_EQ(w.AlarmCamera, followed ? endpointOf(from) : CameraEndpoint());
    const bool holdsSlot = effect == Effect::SlotOpened || r.from == From::SlotHolder;
    EXPECT_EQ(w.TriggerSlots[0].InUse, holdsSlot);
    if (holdsSlot) {
        EXPECT_EQ(CameraEndpoint(w.TriggerSlots[0].CameraAddress, w.TriggerSlots[0].Port), endpointOf(from));
    }

    // The user goes on working with the camera they chose, and nothing
    // they gave any camera reaches anyone else.
    // (A video server takes its outputs in one request, any other camera
    // one at a time.)
    w.tbTriggerOut->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !camera.received(Kind::CommandRequest, Cmd::TriggerOutput).empty() ||
                   !camera.received(Kind::CommandRequest, Cmd::TriggerOutputs).empty();
        },
        5000));
    syncAfter(camera, false);
    EXPECT_EQ(w.ConnectedCamera(), a);
    EXPECT_TRUE(w.LoggedIn);
    EXPECT_EQ(env.script.messages(), messagesBefore);
    for (const FakeCamera* other : {&stranger, &otherPort, &directory->socket()})
        for (const ReceivedDatagram& got : other->received()) {
            EXPECT_FALSE(carries(got, kSupervisor)) << int(got.kind()) << " " << int(got.sub());
            EXPECT_FALSE(carries(got, kTyped)) << int(got.kind()) << " " << int(got.sub());
        }
}

// Each datagram class from one sender, each in a viewer of its own.
TEST_P(PeerTable, OnlyTheCameraThatWasAskedActsAndSecretsStayWithTheirCamera)
{
    for (What what : kAllWhat) {
        SCOPED_TRACE(name(GetParam()) + " sends " + name(what));
        fresh();
        check(GetParam(), what);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySender, PeerTable, ::testing::ValuesIn(kAllFrom),
                         [](const ::testing::TestParamInfo<From>& info) { return name(info.param); });

}  // namespace
