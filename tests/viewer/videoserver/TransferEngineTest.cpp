#include <chrono>
#include <memory>
#include <thread>

#include <QWidget>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "tests/support/FakeVideoServer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/videoserver/VideoServerFixtures.h"
#include "viewer/link/Globals.h"
#include "viewer/videoserver/TransferEngine.h"

using namespace viewer::videoserver;
using namespace viewer::link;
using testsupport::FakeCamera;
using testsupport::FakeVideoServer;
using testsupport::ReceivedDatagram;

namespace {

constexpr int kNoTicks = 3600 * 1000;  // tests tick by hand

class TestView : public TransferView {
public:
    VideoServerControls& Controls() override { return controls; }
    void ControlsChanged() override { ++changes; }
    void ProgressChanged(int position, int maximum, BarColour c) override
    {
        progress = position;
        progressMax = maximum;
        colour = c;
        if (c == BarColour::Restart)
            ++restartSteps;
    }
    void FocusEdit(const QString& name) override { focused = name; }
    void LockClockEdits() override { ++clockLocks; }
    void StartPcClock() override { ++clockStarts; }
    void CloseDialog() override { ++closes; }
    QString LangString(int number) const override { return QString("T%1").arg(number); }
    QWidget* ParentWidget() override { return &widget; }

    VideoServerControls controls;
    int changes = 0, progress = -1, progressMax = 0, restartSteps = 0;
    BarColour colour = BarColour::Highlight;
    QString focused;
    int clockLocks = 0, clockStarts = 0, closes = 0;
    QWidget widget;
};

VideoServerControls validControls()
{
    VideoServerControls c = testsupport::ValidVideoServerControls();
    c.supervisorPw = c.confirmSupervisorPw = "newsuper";
    c.publicPw = c.confirmPublicPw = "newpub";
    return c;
}

class TransferEngineTest : public testing::Test {
protected:
    TransferEngineTest() : server(camera)
    {
        services.ConnectedHost = QString::fromStdString(camera.address());
        services.ConnectedPort = camera.port();
        services.EarlyServerFirmware = false;
        SupervisorPassword = MakePassword("");
        PublicPassword = MakePassword("");
        view.controls = validControls();
    }
    ~TransferEngineTest() override { platform::SetNormalCursor(); }

    TransferEngine& make(Variant variant, bool gateway = false, TransferTimings timings = {kNoTicks, 200})
    {
        FormContext ctx;
        ctx.variant = variant;
        ctx.gateway = gateway;
        engine = std::make_unique<TransferEngine>(view, ctx, timings);
        engine->Reset();
        return *engine;
    }

    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return platform::pumpUntil(done, ms); }
    // A finished Read, as showing the dialog does; the writes then go to the
    // server it reached.
    void readFirst(TransferEngine& e)
    {
        e.Read();
        ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsRead && e.flags.MacAddressRead && e.flags.StatusRead; }));
        settle();
        e.CheckGetTimerTimer();
        ASSERT_FALSE(e.Busy());
        camera.clearReceived();
    }
    // Lets every answer in flight arrive.
    void settle() { platform::pumpFor(150); }
    // Waits for the server's thread alone: the Qt loop does not run, so
    // only what was sent before the call can arrive.
    bool arrivedWithoutTheLoop(size_t count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (camera.received().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return camera.received().size() >= count;
    }
    std::vector<std::pair<int, int>> requestOrder() const
    {
        std::vector<std::pair<int, int>> order;
        for (const auto& d : camera.received())
            order.push_back({d.kind(), d.sub()});
        return order;
    }

    std::vector<ReceivedDatagram> got(uint8_t kind, std::optional<uint8_t> sub = {}) const
    {
        return camera.received(kind, sub);
    }

    testsupport::TestMainWindowServices services;
    testsupport::ScriptedInteraction script;
    testsupport::ScopedInteraction scoped{&script};
    FakeCamera camera;
    FakeVideoServer server;
    TestView view;
    std::unique_ptr<TransferEngine> engine;
};

// Every byte a request's layout does not name is 0.
void expectOnlyFraming(const ReceivedDatagram& d, std::initializer_list<size_t> named)
{
    for (size_t i = 0; i < d.data.size(); ++i) {
        if (std::find(named.begin(), named.end(), i) != named.end() || i < 3)
            continue;
        EXPECT_EQ(d.data[i], 0) << "byte " << i << " of sub " << int(d.sub());
    }
}

}  // namespace

TEST_F(TransferEngineTest, FourChannelReadSendsEveryReadAtOnceAndFinishesOnTheFirstTick)
{
    SupervisorPassword = MakePassword("pw");
    CameraPasswords::Grant(services.ConnectedCamera(), SupervisorPassword);
    TransferEngine& e = make(Variant::FourChannel);
    e.Read();
    EXPECT_TRUE(e.Busy());
    EXPECT_TRUE(platform::HourglassCursorShown());
    // All six left inside Read: they reach the server while the event loop
    // stands still, before any tick or reply.
    ASSERT_TRUE(arrivedWithoutTheLoop(6));
    const auto all = camera.received();
    EXPECT_EQ(requestOrder(), (std::vector<std::pair<int, int>>{
                                  {0x86, 0x1C}, {0x86, 0}, {0xD0, 1}, {0x92, 8}, {0x86, 0x10}, {0x86, 0x16}}));
    for (const auto& d : all) {
        if (d.kind() == Kind::SetupRequest) {
            ASSERT_EQ(d.data.size(), 128u);
            EXPECT_EQ(d.data[0], 0x24);
            EXPECT_EQ(d.data[12], 4);
            EXPECT_EQ(d.data[13], 1);
            EXPECT_EQ(d.data[4], 'p');
            expectOnlyFraming(d, {4, 5, 12, 13, 127});
        }
    }
    const auto mail = got(Kind::MailRequest).at(0);
    ASSERT_EQ(mail.data.size(), 256u);
    EXPECT_EQ(mail.data[0], 0x25);
    EXPECT_EQ(mail.data[4], 'p');
    EXPECT_EQ(mail.data[255], 1);
    expectOnlyFraming(got(Kind::CommandRequest).at(0), {31});

    ASSERT_TRUE(waitFor([&] { return e.flags.MacAddressRead && e.flags.StatusRead && e.flags.MailSettingsRead; }));
    settle();
    EXPECT_EQ(view.controls.ip, (std::array<QString, 4>{"192", "168", "1", "10"}));
    EXPECT_EQ(view.controls.camYear, "2007");
    EXPECT_EQ(view.controls.mac[5], "03");
    EXPECT_EQ(view.clockStarts, 1);
    EXPECT_EQ(e.CameraTime, QDateTime(QDate(2007, 3, 4), QTime(5, 6, 7)));

    camera.clearReceived();
    e.CheckGetTimerTimer();
    EXPECT_FALSE(e.Busy());
    EXPECT_FALSE(platform::HourglassCursorShown());
    EXPECT_EQ(view.progress, TransferEngine::ProgressMax);
    EXPECT_EQ(view.clockLocks, 0);
    settle();
    EXPECT_TRUE(camera.received().empty());  // no apply request, no resend
}

TEST_F(TransferEngineTest, GatewayReadSkipsMailAndQueriesTheOutputsOnce)
{
    server.setMailForm(FakeVideoServer::MailForm::Long);
    TransferEngine& e = make(Variant::FourChannel, true);
    e.Read();
    ASSERT_TRUE(waitFor([&] { return e.flags.MacAddressRead && e.flags.StatusRead && e.flags.VideoSettingsRead; }));
    EXPECT_TRUE(got(Kind::MailRequest).empty());
    // A mail reply that arrives anyway is dropped.
    const auto mailBefore = view.changes;
    testsupport::Bytes mail(256, 0);
    mail[0] = 0x28;
    mail[1] = Kind::MailReply;
    mail[3] = Mail::DataCode;
    e.DispatchReply(mail);
    EXPECT_EQ(view.changes, mailBefore);

    e.CheckGetTimerTimer();
    EXPECT_FALSE(e.Busy());
    ASSERT_TRUE(waitFor([&] { return !got(Kind::CommandRequest, 0x65).empty(); }));
    e.Read();
    settle();
    e.CheckGetTimerTimer();
    e.CheckGetTimerTimer();
    settle();
    EXPECT_EQ(got(Kind::CommandRequest, 0x65).size(), 2u);  // once per Read
}

TEST_F(TransferEngineTest, DuskhareReadsMailOnlyForLetterBRightAfterTheNames)
{
    using Order = std::vector<std::pair<int, int>>;
    const std::pair<Variant, Order> cases[] = {
        {Variant::DuskhareAC, {{0x86, 0x1C}, {0x86, 0}, {0x92, 8}, {0x86, 0x10}, {0x86, 0x16}}},
        {Variant::DuskhareB, {{0x86, 0x1C}, {0xD0, 1}, {0x86, 0}, {0x92, 8}, {0x86, 0x10}, {0x86, 0x16}}},
    };
    for (const auto& [v, order] : cases) {
        camera.clearReceived();
        TransferEngine& e = make(v);
        e.Read();
        ASSERT_TRUE(arrivedWithoutTheLoop(order.size()));
        EXPECT_EQ(requestOrder(), order);
        ASSERT_TRUE(waitFor([&] { return e.flags.MacAddressRead && e.flags.StatusRead; }));
        settle();
        EXPECT_EQ(got(Kind::MailRequest).size(), v == Variant::DuskhareB ? 1u : 0u);
        e.CheckGetTimerTimer();
        EXPECT_FALSE(e.Busy());
        EXPECT_EQ(view.progress, TransferEngine::ProgressMax);
        settle();
        EXPECT_TRUE(got(Kind::CommandRequest, 0x65).empty());
    }
}

TEST_F(TransferEngineTest, UpdateWritesInItsChainAppliesAndWaitsForTheRestart)
{
    SupervisorPassword = MakePassword("old");
    CameraPasswords::Grant(services.ConnectedCamera(), SupervisorPassword);
    view.controls.macUnlocked = true;
    TransferEngine& e = make(Variant::FourChannel, false, {kNoTicks, 300});
    readFirst(e);
    view.controls.supervisorPw = view.controls.confirmSupervisorPw = "newsuper";
    view.controls.publicPw = view.controls.confirmPublicPw = "newpub";
    view.controls.ip = {"127", "0", "0", "1"};
    view.controls.camHour = "12";
    view.controls.mac = {"02", "A7", "5C", "0A", "0B", "0C"};
    view.controls.channels[0].videoName = "Door";
    ASSERT_TRUE(e.Update());
    ASSERT_TRUE(waitFor([&] { return !got(Kind::CommandRequest, 0x3A).empty() && e.flags.VideoSettingsWritten; }));
    settle();
    // Written at once: MAC, names, mail, security, video; no network yet.
    EXPECT_EQ(got(Kind::SetupRequest, 0x13).size(), 1u);
    EXPECT_EQ(got(Kind::SetupRequest, 0x19).size(), 1u);
    EXPECT_EQ(got(Kind::MailRequest, 0).size(), 1u);
    EXPECT_EQ(got(Kind::MailRequest, 0).at(0).data[255], 0);
    EXPECT_EQ(got(Kind::CommandRequest, 0x34).size(), 1u);
    EXPECT_TRUE(got(Kind::SetupRequest, 2).empty());
    EXPECT_EQ(server.mac(), (std::array<uint8_t, 6>{0x02, 0xA7, 0x5C, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(server.names()[12], 'D');

    // The schedule write rides in the acknowledgement's own bytes.
    const auto schedule = got(Kind::CommandRequest, 0x3A).at(0).data;
    ASSERT_EQ(schedule.size(), 32u);
    EXPECT_EQ(schedule[0], 0x21);
    EXPECT_EQ(schedule[3], 53);
    EXPECT_EQ(schedule[4], 0xA4);
    EXPECT_EQ(schedule[29], 0xB9);
    EXPECT_EQ(schedule[7], 'o');
    EXPECT_EQ(schedule[24], 0x12);
    EXPECT_EQ(schedule[31], 1);

    e.CheckGetTimerTimer();  // the network write, after the video write's acknowledgement
    ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsWritten; }));
    const auto network = got(Kind::SetupRequest, 2).at(0).data;
    EXPECT_EQ(network[4], 'o');       // the password in force
    EXPECT_EQ(network[40], 'n');      // the new one, in the record
    EXPECT_EQ(network[12], 127);
    EXPECT_TRUE(e.ApplyNeeded);
    EXPECT_EQ(got(Kind::MailRequest, 0).size(), 1u);  // one mail write per Update

    e.CheckGetTimerTimer();  // completion: apply and the restart wait
    const auto apply = got(Kind::SetupRequest, 3);
    ASSERT_EQ(apply.size(), 1u);
    EXPECT_EQ(apply[0].data[12], 0);
    EXPECT_EQ(apply[0].data[4], 'o');
    EXPECT_EQ(view.restartSteps, 11);  // the reset to 0, then ten steps
    EXPECT_EQ(view.progress, TransferEngine::ProgressMax);
    EXPECT_EQ(view.clockLocks, 1);
    EXPECT_FALSE(e.Busy());
    EXPECT_FALSE(e.ApplyNeeded);
    // The server restarted with the written passwords.
    EXPECT_EQ(PasswordText(SupervisorPassword), "newsuper");
    EXPECT_EQ(PasswordText(PublicPassword), "newpub");
}

TEST_F(TransferEngineTest, UpdateRefusesABadEditBeforeSendingAnything)
{
    view.controls.subnet[1] = "999";
    script.answer(platform::Answer::Ok);
    TransferEngine& e = make(Variant::FourChannel);
    EXPECT_FALSE(e.Update());
    EXPECT_FALSE(e.Busy());
    EXPECT_FALSE(e.CheckGetTimer.isActive());
    ASSERT_EQ(script.prompts().size(), 1u);
    EXPECT_EQ(script.prompts()[0].text, "T29");
    EXPECT_EQ(script.prompts()[0].title, "T368");
    EXPECT_EQ(view.focused, "editSubnetB");
    EXPECT_EQ(view.controls.subnet[1], "");
    settle();
    EXPECT_TRUE(camera.received().empty());
}

TEST_F(TransferEngineTest, SilenceTimesOutOnTheFourthTickButCompletionThenWins)
{
    server.neverAnswer({Kind::CommandRequest, 8});
    TransferEngine& e = make(Variant::FourChannel);
    e.ApplyNeeded = true;
    e.Read();
    ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsRead && e.flags.MacAddressRead; }));
    for (int i = 0; i < 3; ++i)
        e.CheckGetTimerTimer();
    EXPECT_TRUE(script.messages().isEmpty());
    settle();
    EXPECT_EQ(got(Kind::CommandRequest, 8).size(), 4u);  // the status query resent each tick
    script.answer(platform::Answer::Ok);
    e.CheckGetTimerTimer();
    EXPECT_EQ(script.messages(), QStringList{"Process Time Out!"});
    EXPECT_FALSE(e.Busy());
    EXPECT_FALSE(e.CheckGetTimer.isActive());
    EXPECT_TRUE(e.flags.StatusRead);
    EXPECT_TRUE(e.ApplyNeeded);  // outlives the time-out
}

TEST_F(TransferEngineTest, ATransferCompletingOnItsFourthTickHasNotTimedOut)
{
    TransferEngine& f = make(Variant::FourChannel);
    server.dropFirst({Kind::SetupRequest, 0x10}, 3);
    f.Read();
    for (int i = 0; i < 3; ++i) {
        settle();
        f.CheckGetTimerTimer();
    }
    ASSERT_TRUE(waitFor([&] { return f.flags.VideoSettingsRead; }));
    EXPECT_EQ(f.TickCount, 0);
    f.TickCount = 3;
    f.CheckGetTimerTimer();
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_FALSE(f.Busy());
    EXPECT_EQ(view.progress, TransferEngine::ProgressMax);
}

TEST_F(TransferEngineTest, GatewayResendsALostSecurityWrite)
{
    server.dropFirst({Kind::CommandRequest, 0x34}, 1);
    TransferEngine& e = make(Variant::FourChannel, true);
    readFirst(e);
    ASSERT_TRUE(e.Update());
    settle();
    EXPECT_TRUE(got(Kind::MailRequest).empty());
    e.CheckGetTimerTimer();
    ASSERT_TRUE(waitFor([&] { return e.flags.TriggerSettingsWritten; }));
    EXPECT_EQ(got(Kind::CommandRequest, 0x34).size(), 2u);
}

TEST_F(TransferEngineTest, PasswordRefusalPromptsAndRetriesZeroedWithTheNewPassword)
{
    server.requirePassword("secret12", true);  // the refusal comes as 32 bytes
    services.passwordAnswers.push_back(QString("secret12andmore"));
    services.passwordAnswers.push_back(QString("secret12"));
    TransferEngine& e = make(Variant::FourChannel);
    e.Read();
    ASSERT_TRUE(waitFor([&] { return services.promptsShown >= 1; }));
    ASSERT_TRUE(waitFor([&] { return got(Kind::SetupRequest, 0).size() >= 2; }));
    EXPECT_EQ(PasswordText(SupervisorPassword), "secret12");
    const auto retry = got(Kind::SetupRequest, 0).back().data;
    ASSERT_EQ(retry.size(), 128u);
    EXPECT_EQ(retry[4], 's');
    EXPECT_EQ(retry[12], 4);
    EXPECT_EQ(retry[13], 1);
    expectOnlyFraming(got(Kind::SetupRequest, 0).back(), {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 127});
    EXPECT_TRUE(e.CheckGetTimer.isActive());
    ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsRead && e.flags.VideoSettingsRead; }));
    EXPECT_EQ(services.promptsShown, 2);

    // A refusal while the prompt is open is ignored; Cancel closes the dialog.
    services.promptVisible = true;
    testsupport::Bytes refusal(32, 0);
    refusal[0] = 0x21;
    refusal[1] = Kind::SetupReply;
    refusal[3] = SetupReplyCode::VideoPassword;
    e.DispatchReply(refusal);
    EXPECT_EQ(services.promptsShown, 2);
    services.promptVisible = false;
    e.DispatchReply(refusal);
    EXPECT_EQ(view.closes, 1);
}

TEST_F(TransferEngineTest, DropsWhatIsNotFromTheServerOrBreaksTheLengthRule)
{
    FakeCamera stranger;
    TransferEngine& e = make(Variant::FourChannel);
    e.flags.StatusRead = false;
    e.RequestStatus();  // points the socket at the server
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead; }));
    e.flags.StatusRead = false;
    server.answerFrom(&stranger);
    e.RequestStatus();
    settle();
    EXPECT_FALSE(e.flags.StatusRead);
    server.answerFrom(nullptr);

    testsupport::Bytes status(32, 0);
    status[0] = 0x22;  // says 64 bytes
    status[1] = Kind::CommandReply;
    status[3] = CmdReply::Status;
    e.DispatchReply(status);
    EXPECT_FALSE(e.flags.StatusRead);
    status[0] = 0x21;
    status[1] = 0x77;  // unknown kind
    e.DispatchReply(status);
    EXPECT_FALSE(e.flags.StatusRead);
}

TEST_F(TransferEngineTest, ErrorChannelAndOutputReplies)
{
    TransferEngine& e = make(Variant::FourChannel, true);
    e.flags.StatusRead = false;
    e.RequestStatus();
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead; }));

    testsupport::Bytes reply(32, 0);
    reply[0] = 0x21;
    reply[1] = Kind::SetupReply;
    reply[3] = SetupReplyCode::Failure;
    script.answer(platform::Answer::Ok);
    e.DispatchReply(reply);
    EXPECT_EQ(script.messages(), QStringList{"Vormis Erorr!"});

    reply[1] = Kind::CommandReply;
    reply[3] = CmdReply::ChannelNoSignal;
    view.controls.channelCode = 3;
    e.DispatchReply(reply);
    EXPECT_EQ(view.controls.noSignal, (std::array<bool, 4>{false, true, false, false}));
    reply[3] = CmdReply::ChannelLive;
    e.DispatchReply(reply);
    EXPECT_EQ(view.controls.noSignal, (std::array<bool, 4>{}));
    ASSERT_EQ(services.logins.size(), 1u);
    EXPECT_EQ(services.logins[0].port, camera.port());

    // Gateway outputs: a press sends every believed state, then asks.
    view.controls.triggerOutTime = "7";
    e.PressTriggerOutput(2);
    ASSERT_TRUE(waitFor([&] { return view.controls.outputStates[2] && !got(Kind::CommandRequest, 0x65).empty(); }));
    const auto press = got(Kind::CommandRequest, 0x46).at(0).data;
    EXPECT_EQ(press[5], 7);
    EXPECT_EQ(std::vector<uint8_t>(press.begin() + 15, press.begin() + 19), (std::vector<uint8_t>{0, 0, 1, 0}));
    ASSERT_TRUE(waitFor([&] { return view.controls.outputStates[2]; }));
    EXPECT_EQ(server.outputs(), (std::array<uint8_t, 4>{0, 0, 1, 0}));
}

TEST_F(TransferEngineTest, SingleOutputCaptionChangesOnlyOnTheAcknowledgement)
{
    TransferEngine& e = make(Variant::DuskhareAC);
    e.flags.StatusRead = false;
    e.RequestStatus();
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead; }));
    server.dropFirst({Kind::CommandRequest, 0x46}, 2);
    e.PressTriggerOutput(0);
    e.PressTriggerOutput(0);
    settle();
    const auto presses = got(Kind::CommandRequest, 0x46);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].data[15], 1);
    EXPECT_EQ(presses[1].data[15], 1);
    EXPECT_FALSE(view.controls.triggerOutOn);
    e.PressTriggerOutput(0);
    ASSERT_TRUE(waitFor([&] { return view.controls.triggerOutOn; }));
}

TEST_F(TransferEngineTest, RunsEndToEndOnItsOwnTimer)
{
    TransferEngine& e = make(Variant::DuskhareB, false, {50, 100});
    e.Read();
    ASSERT_TRUE(waitFor([&] { return !e.Busy(); }));
    EXPECT_TRUE(script.messages().isEmpty());
    ASSERT_TRUE(e.Update());
    ASSERT_TRUE(waitFor([&] { return !e.Busy() && !got(Kind::SetupRequest, 3).empty(); }));
    EXPECT_EQ(view.clockLocks, 1);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(TransferEngineTest, TakesAShortMailReplyAndDropsAMisframedOne)
{
    std::array<uint8_t, 256> mail{};
    mail[17] = '<';
    mail[18] = 'a';
    mail[19] = '>';
    mail[143] = 2;    // pictures per mail
    mail[145] = 'L';  // beyond a short reply
    server.setMail(mail);
    TransferEngine& e = make(Variant::DuskhareB);

    server.setMailForm(FakeVideoServer::MailForm::Misframed);
    e.flags.MailSettingsRead = false;
    e.RequestMailSettings();
    ASSERT_TRUE(waitFor([&] { return !got(Kind::MailRequest, 1).empty(); }));
    settle();
    EXPECT_FALSE(e.flags.MailSettingsRead);

    server.setMailForm(FakeVideoServer::MailForm::Long);
    e.RequestMailSettings();
    ASSERT_TRUE(waitFor([&] { return e.flags.MailSettingsRead; }));
    EXPECT_EQ(view.controls.loginName, "L");
    EXPECT_EQ(view.controls.channels[0].after, "2");

    // The short form ends before the fields of the long one: they stay as
    // the controls held them, and the next Update writes them back.
    mail[18] = 'b';
    server.setMail(mail);
    server.setMailForm(FakeVideoServer::MailForm::Short160);
    e.flags.MailSettingsRead = false;
    e.RequestMailSettings();
    ASSERT_TRUE(waitFor([&] { return e.flags.MailSettingsRead; }));
    EXPECT_EQ(view.controls.from, "b");
    EXPECT_EQ(view.controls.loginName, "L");
    EXPECT_EQ(view.controls.channels[0].after, "2");
    ASSERT_TRUE(e.Update());
    ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsWritten; }));
    EXPECT_EQ(server.mail()[143], 2);
    EXPECT_EQ(server.mail()[145], 'L');
    EXPECT_EQ(server.video()[17], 2);  // channel 1's images after the alarm
}

TEST_F(TransferEngineTest, EarlyFirmwareNeitherReadsNorWritesTheNames)
{
    services.EarlyServerFirmware = true;
    server.setRestartMs(50);  // back before the restart wait ends
    TransferEngine& e = make(Variant::FourChannel);
    readFirst(e);
    ASSERT_TRUE(e.Update());
    ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsWritten; }));
    e.CheckGetTimerTimer();
    ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsWritten; }));
    e.CheckGetTimerTimer();
    EXPECT_FALSE(e.Busy());
    EXPECT_EQ(got(Kind::SetupRequest, 2).size(), 1u);
    EXPECT_TRUE(got(Kind::SetupRequest, 0x19).empty());
    e.Read();
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead && e.flags.MacAddressRead; }));
    e.CheckGetTimerTimer();
    EXPECT_FALSE(e.Busy());
    EXPECT_TRUE(got(Kind::SetupRequest, 0x1C).empty());
    EXPECT_TRUE(script.messages().isEmpty());
}
