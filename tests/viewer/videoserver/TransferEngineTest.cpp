/*
 * Runs the transfer engine against a fake camera and server that exchange real datagrams with it.
 * Read sends its queries, replies set flags and fill the view's controls, and a timer tick resends
 * what is unanswered or finishes the transfer. Update writes its records in a chain, holds the
 * network record back for a tick, then applies and waits for the restart. Tests must pump the Qt
 * loop until the flags are in before they tick, or the tick resends requests whose answers are
 * still on the way. Host, port and passwords are globals that the fixture sets again for each
 * test.
 */
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <QWidget>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "tests/support/ExpectedRecord.h"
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

// An hour in milliseconds, far longer than the five seconds a wait lasts, so the engine's own
// timer does not fire between the ticks a test makes.
constexpr int kNoTicks = 3600 * 1000;  // tests tick by hand

// Takes the dialog's place. The engine works on the controls by reference, so replies show up in
// them and a test's edits go into the next Update. The callbacks only count calls or keep the last
// arguments.
class TestView : public TransferView {
public:
    VideoServerControls& Controls() override { return controls; }
    void ControlsChanged() override { ++changes; }
    void ProgressChanged(int position, int maximum, BarColour c) override
    {
        progress = position;
        progressMax = maximum;
        colour = c;
        // The restart wait reports through the same callback as the transfer, so its steps are
        // told apart by colour.
        if (c == BarColour::Restart)
            ++restartSteps;
    }
    void FocusEdit(const QString& name) override { focused = name; }
    void LockClockEdits() override { ++clockLocks; }
    void StartPcClock() override { ++clockStarts; }
    void CloseDialog() override { ++closes; }
    // Returns the string's number as text, so a test can tell which string was asked for: number
    // 29 reads "T29".
    QString LangString(int number) const override { return QString("T%1").arg(number); }
    QWidget* ParentWidget() override { return &widget; }

    VideoServerControls controls;
    // Progress starts at -1, which sets a reported position of 0 apart from no report.
    int changes = 0, progress = -1, progressMax = 0, restartSteps = 0;
    BarColour colour = BarColour::Highlight;
    QString focused;
    int clockLocks = 0, clockStarts = 0, closes = 0;
    QWidget widget;
};

// Both passwords are set together with their confirmations, so Update accepts these controls as
// they stand. A test of a refusal spoils one field.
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
        // The launcher names the server before it builds the dialog.
        CameraHost = QString::fromStdString(camera.address());
        CameraPort = camera.port();
        services.ConnectedHost = CameraHost;
        services.ConnectedPort = CameraPort;
        services.EarlyServerFirmware = false;
        // Both passwords are globals, and a finished Update leaves new ones in them, so each test
        // starts from empty ones.
        SupervisorPassword = MakePassword("");
        PublicPassword = MakePassword("");
        view.controls = validControls();
    }
    // Read puts up the hourglass, and a test that ends in the middle of a transfer would otherwise
    // leave it to the next one.
    ~TransferEngineTest() override { platform::SetNormalCursor(); }

    // Each call replaces the engine, so a reference from an earlier call is dead afterwards.
    // Settings the engine takes when it is built, such as the server's address, must be in place
    // before the call.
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
        // Only three of the flags are waited for; settle then gives the remaining answers time to
        // arrive, so that the one tick below finds nothing missing and ends the transfer.
        ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsRead && e.flags.MacAddressRead && e.flags.StatusRead; }));
        settle();
        e.CheckGetTimerTimer();
        ASSERT_FALSE(e.Busy());
        // Forgets the read's requests, so later counts hold only what the test itself sets off.
        camera.clearReceived();
    }
    // Lets every answer in flight arrive.
    void settle() { platform::pumpFor(150); }
    // An Update from the first writes to the restart after the apply
    // request, ticking by hand.
    void updateToTheEnd(TransferEngine& e)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(e.Update());
        // The schedule write goes out only on the security write's acknowledgement, so seeing it
        // proves that link of the chain. A tick made before these answers would resend and upset
        // the counts.
        ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsWritten && !got(Kind::CommandRequest, 0x3A).empty(); }));
        settle();
        e.CheckGetTimerTimer();  // the network write
        ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsWritten; }));
        settle();
        e.CheckGetTimerTimer();  // the apply request and the restart wait
        // No waiting here: the restart wait runs inside the tick, so the engine is idle as soon as
        // the tick returns.
        ASSERT_FALSE(e.Busy());
        settle();
    }
    // Waits for the server's thread alone: the Qt loop does not run, so
    // only what was sent before the call can arrive.
    bool arrivedWithoutTheLoop(size_t count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (camera.received().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Counts once more after the loop, so a datagram that lands right at the deadline is not
        // missed. More than the expected count also passes; callers compare the exact list
        // themselves.
        return camera.received().size() >= count;
    }
    std::vector<std::pair<int, int>> requestOrder() const
    {
        std::vector<std::pair<int, int>> order;
        for (const auto& d : camera.received())
            order.push_back({d.kind(), d.sub()});
        return order;
    }

    // Without a sub, every request of that kind is returned in the order received.
    std::vector<ReceivedDatagram> got(uint8_t kind, std::optional<uint8_t> sub = {}) const
    {
        return camera.received(kind, sub);
    }

    testsupport::TestMainWindowServices services;
    testsupport::ScriptedInteraction script;
    // Holds the address of script, so it has to be declared after it.
    testsupport::ScopedInteraction scoped{&script};
    FakeCamera camera;
    FakeVideoServer server;
    TestView view;
    // Declared last and so destroyed first, while the view it refers to and the server it talks to
    // still exist.
    std::unique_ptr<TransferEngine> engine;
};

// Every byte a request's layout does not name is 0.
void expectOnlyFraming(const ReceivedDatagram& d, std::initializer_list<size_t> named)
{
    for (size_t i = 0; i < d.data.size(); ++i) {
        // Bytes 0 to 2 are the header, with the block byte first and the kind second. They differ
        // between requests and are left out of the check.
        if (std::find(named.begin(), named.end(), i) != named.end() || i < 3)
            continue;
        EXPECT_EQ(d.data[i], 0) << "byte " << i << " of sub " << int(d.sub());
    }
}

}  // namespace

TEST_F(TransferEngineTest, FourChannelReadSendsEveryReadAtOnceAndFinishesOnTheFirstTick)
{
    // Two characters fill bytes 4 and 5 of the eight-byte password field. The other six must be
    // zero, so only 4 and 5 are named in the framing check below.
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
    // In order: names, network, mail, status, video settings and MAC address.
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
    // The low half of byte 0 counts blocks of 32 bytes: 0x24 says 4 x 32 = 128. The mail request
    // says 5 x 32 = 160 although 256 bytes are sent.
    EXPECT_EQ(mail.data[0], 0x25);
    EXPECT_EQ(mail.data[4], 'p');
    EXPECT_EQ(mail.data[255], 1);
    expectOnlyFraming(got(Kind::CommandRequest).at(0), {31});

    ASSERT_TRUE(waitFor([&] { return e.flags.MacAddressRead && e.flags.StatusRead && e.flags.MailSettingsRead; }));
    settle();
    EXPECT_EQ(view.controls.ip, (std::array<QString, 4>{"192", "168", "1", "10"}));
    EXPECT_EQ(view.controls.camYear, "2007");
    EXPECT_EQ(view.controls.mac[5], "03");
    // The clock is started by a reply, not by the end of the transfer: no tick has run yet.
    EXPECT_EQ(view.clockStarts, 1);
    EXPECT_EQ(e.CameraTime, QDateTime(QDate(2007, 3, 4), QTime(5, 6, 7)));

    // Cleared here so that the check at the end sees only what the finishing tick sends.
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
    // The header is a valid one, with 8 blocks of 32 bytes matching the 256 delivered, so the
    // reply is dropped because a gateway wants no mail and not because of its length.
    testsupport::Bytes mail(256, 0);
    mail[0] = 0x28;
    mail[1] = Kind::MailReply;
    mail[3] = Mail::DataCode;
    e.DispatchReply(mail);
    EXPECT_EQ(view.changes, mailBefore);

    e.CheckGetTimerTimer();
    EXPECT_FALSE(e.Busy());
    ASSERT_TRUE(waitFor([&] { return !got(Kind::CommandRequest, 0x65).empty(); }));
    // The second Read must ask for the outputs again when it finishes. The tick after that finds
    // no transfer running and must not ask a third time.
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
        // The camera is shared by both passes, so the first pass's requests have to go before the
        // second is compared.
        camera.clearReceived();
        TransferEngine& e = make(v);
        e.Read();
        ASSERT_TRUE(arrivedWithoutTheLoop(order.size()));
        EXPECT_EQ(requestOrder(), order);
        ASSERT_TRUE(waitFor([&] { return e.flags.MacAddressRead && e.flags.StatusRead; }));
        settle();
        // Counted again after settling, because the wait above stops at the expected number and
        // would not see a mail request that came later.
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
    // The edits come after the read, because its replies fill the address, clock and MAC fields
    // and would replace anything typed earlier. The passwords differ in their first letter, so one
    // byte shows whether "old" or "newsuper" was sent.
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
    // The last byte tells a mail write from a mail read, which carries 1 there.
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
    // The password starts at byte 7 in this record, not at 4 as in the setup requests, because
    // bytes 4 to 6 carry the acknowledgement's values.
    EXPECT_EQ(schedule[7], 'o');
    // Clock values go out as binary-coded decimal: hour 12 is 0x12, where plain binary would be
    // 0x0C.
    EXPECT_EQ(schedule[24], 0x12);
    EXPECT_EQ(schedule[31], 1);

    e.CheckGetTimerTimer();  // the network write, after the video write's acknowledgement
    ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsWritten; }));
    const auto network = got(Kind::SetupRequest, 2).at(0).data;
    EXPECT_EQ(network[4], 'o');       // the password in force
    EXPECT_EQ(network[40], 'n');      // the new one, in the record
    EXPECT_EQ(network[12], 127);
    // Set by the network write and read by the next tick, which then sends the apply request.
    EXPECT_TRUE(e.ApplyNeeded);
    EXPECT_EQ(got(Kind::MailRequest, 0).size(), 1u);  // one mail write per Update

    e.CheckGetTimerTimer();  // completion: apply and the restart wait
    const auto apply = got(Kind::SetupRequest, 3);
    ASSERT_EQ(apply.size(), 1u);
    EXPECT_EQ(apply[0].data[12], 0);
    // The apply request still carries the old password, since the new one counts only after the
    // restart.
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
    // An address part may not pass 255. Update stops at this field, prompts, empties it and puts
    // the focus there, before the timer starts or anything is sent.
    view.controls.subnet[1] = "999";
    // The answer has to be queued first, because the prompt opens and closes inside Update.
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
    // With the status query unanswered, one flag stays unset while the others arrive, which keeps
    // the transfer open from tick to tick.
    server.neverAnswer({Kind::CommandRequest, 8});
    TransferEngine& e = make(Variant::FourChannel);
    e.ApplyNeeded = true;
    e.Read();
    ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsRead && e.flags.MacAddressRead; }));
    for (int i = 0; i < 3; ++i)
        e.CheckGetTimerTimer();
    EXPECT_TRUE(script.messages().isEmpty());
    settle();
    // One query from Read and one from each of the three ticks make four.
    EXPECT_EQ(got(Kind::CommandRequest, 8).size(), 4u);  // the status query resent each tick
    script.answer(platform::Answer::Ok);
    e.CheckGetTimerTimer();
    EXPECT_EQ(script.messages(), QStringList{"Process Time Out!"});
    EXPECT_FALSE(e.Busy());
    EXPECT_FALSE(e.CheckGetTimer.isActive());
    // No status reply ever came: the time-out itself marks the read as done, so that the transfer
    // ends and is not resent again.
    EXPECT_TRUE(e.flags.StatusRead);
    EXPECT_TRUE(e.ApplyNeeded);  // outlives the time-out
}

TEST_F(TransferEngineTest, ATransferCompletingOnItsFourthTickHasNotTimedOut)
{
    TransferEngine& f = make(Variant::FourChannel);
    // The three lost requests are Read's own and the resends of the first two ticks. The third
    // tick's resend is the one that gets an answer.
    server.dropFirst({Kind::SetupRequest, 0x10}, 3);
    f.Read();
    for (int i = 0; i < 3; ++i) {
        settle();
        f.CheckGetTimerTimer();
    }
    ASSERT_TRUE(waitFor([&] { return f.flags.VideoSettingsRead; }));
    // The answer put the count back to 0, so slow progress does not add up to a time-out.
    EXPECT_EQ(f.TickCount, 0);
    // Makes the next tick the fourth. Everything is in by now, so this shows that completion is
    // looked at before the time-out.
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
    // The lost write brings no acknowledgement to wait for, so the test can only let some time
    // pass before the tick.
    settle();
    EXPECT_TRUE(got(Kind::MailRequest).empty());
    e.CheckGetTimerTimer();
    ASSERT_TRUE(waitFor([&] { return e.flags.TriggerSettingsWritten; }));
    // The first write and its one resend; readFirst cleared everything before them.
    EXPECT_EQ(got(Kind::CommandRequest, 0x34).size(), 2u);
}

TEST_F(TransferEngineTest, PasswordRefusalPromptsAndRetriesZeroedWithTheNewPassword)
{
    server.requirePassword("secret12", true);  // the refusal comes as 32 bytes
    // Longer than the password field of eight bytes: only "secret12" is kept. Two answers are
    // queued because the network read and the video read are each refused once.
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
    // The retry is built anew but keeps the 4 and 1 of the first request. The framing check below
    // shows that nothing else is left in it.
    EXPECT_EQ(retry[12], 4);
    EXPECT_EQ(retry[13], 1);
    expectOnlyFraming(got(Kind::SetupRequest, 0).back(), {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 127});
    // A refusal does not end the transfer, so its timer keeps running across the prompt.
    EXPECT_TRUE(e.CheckGetTimer.isActive());
    ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsRead && e.flags.VideoSettingsRead; }));
    EXPECT_EQ(services.promptsShown, 2);

    // A refusal while the prompt is open is ignored; the read goes again,
    // and Cancel on its refusal closes the dialog.
    services.promptVisible = true;
    testsupport::Bytes refusal(32, 0);
    refusal[0] = 0x21;
    refusal[1] = Kind::SetupReply;
    refusal[3] = SetupReplyCode::VideoPassword;
    e.RequestVideoSettings();
    e.DispatchReply(refusal);
    EXPECT_EQ(services.promptsShown, 2);
    services.promptVisible = false;
    // Both queued answers are used up by now, so this prompt counts as cancelled.
    e.RequestVideoSettings();
    e.DispatchReply(refusal);
    EXPECT_EQ(view.closes, 1);
}

TEST_F(TransferEngineTest, TheServerNamedAtOpeningKeepsTheDialogWhateverTheMainWindowNamesLater)
{
    // Both refused reads, the network's and the video's, prompt.
    server.requirePassword("secret12");
    services.passwordAnswers = {QString("secret12"), QString("secret12")};
    TransferEngine& e = make(Variant::FourChannel);
    // The main window moves on (another camera, an alarm) while it is open.
    FakeCamera other;
    FakeVideoServer otherServer(other);
    // The globals and the main window's services are both moved, after the engine was built but
    // before its first request. An engine that looked the server up again at any later point would
    // send to the other one.
    CameraHost = QString::fromStdString(other.address());
    CameraPort = other.port();
    services.ConnectedHost = CameraHost;
    services.ConnectedPort = CameraPort;
    readFirst(e);
    ASSERT_GE(services.promptCameras.size(), 1u);
    for (const CameraEndpoint& asked : services.promptCameras)
        EXPECT_EQ(asked, CameraEndpoint(QString::fromStdString(camera.address()), camera.port()));
    ASSERT_TRUE(e.Update());
    ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsWritten; }));
    e.CheckGetTimerTimer();
    ASSERT_TRUE(waitFor([&] { return e.flags.CameraSettingsWritten; }));
    settle();
    EXPECT_EQ(got(Kind::SetupRequest, 2).size(), 1u);
    EXPECT_TRUE(other.received().empty());
}

TEST_F(TransferEngineTest, DropsWhatIsNotFromTheServerOrBreaksTheLengthRule)
{
    FakeCamera stranger;
    TransferEngine& e = make(Variant::FourChannel);
    // A first query with a proper answer shows that the flag does get set, so that the unset flag
    // further down means a dropped reply and not a dead connection.
    e.flags.StatusRead = false;
    e.RequestStatus();  // points the socket at the server
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead; }));
    e.flags.StatusRead = false;
    server.answerFrom(&stranger);
    e.RequestStatus();
    // A dropped reply leaves nothing to wait for, so the test only gives it time to arrive.
    settle();
    EXPECT_FALSE(e.flags.StatusRead);
    server.answerFrom(nullptr);

    // DispatchReply gets the bytes alone, without a sender, so these two calls test the length and
    // the kind only. 32 bytes arrive while the block byte says 2 x 32.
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
    // Compared letter for letter, so the text in the engine has to stay exactly like this.
    EXPECT_EQ(script.messages(), QStringList{"Vormis Erorr!"});

    reply[1] = Kind::CommandReply;
    reply[3] = CmdReply::ChannelNoSignal;
    // The reply names no channel. The engine takes it from channelCode, where 3 marks the second
    // entry.
    view.controls.channelCode = 3;
    e.DispatchReply(reply);
    EXPECT_EQ(view.controls.noSignal, (std::array<bool, 4>{false, true, false, false}));
    // Live picture clears all four marks, not only the current channel's, and logs in to the
    // server once.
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
    // Bytes 15 to 18 carry one state for each output, so pressing output 2 alone sends 0, 0, 1, 0
    // and repeats the believed states of the others.
    EXPECT_EQ(std::vector<uint8_t>(press.begin() + 15, press.begin() + 19), (std::vector<uint8_t>{0, 0, 1, 0}));
    ASSERT_TRUE(waitFor([&] { return view.controls.outputStates[2]; }));
    EXPECT_EQ(server.outputs(), (std::array<uint8_t, 4>{0, 0, 1, 0}));
}

TEST_F(TransferEngineTest, AFloodOfErrorRepliesStandsAsOneBox)
{
    TransferEngine& e = make(Variant::FourChannel);
    testsupport::Bytes reply(32, 0);
    reply[0] = 0x21;
    reply[1] = Kind::SetupReply;
    reply[3] = SetupReplyCode::Failure;
    constexpr int kFlood = 300;
    int sent = 0;
    // The first box stays open while the server sends the rest, then
    // answers a status query: behind the flood, so every error reply has
    // been handled once the status is in.
    script.answer(platform::Answer::Ok, testsupport::ScriptedInteraction::holdUntil([&] {
                      // In bursts the socket's buffer holds.
                      for (int burst = 0; burst < 50 && sent < kFlood; ++burst, ++sent)
                          camera.sendTo("127.0.0.1", e.Socket().localPort(), reply);
                      if (sent == kFlood) {
                          ++sent;
                          // Cleared only now, so that the flag can turn true again only through an
                          // answer that was sent behind the whole flood.
                          e.flags.StatusRead = false;
                          e.RequestStatus();
                      }
                      return sent > kFlood && e.flags.StatusRead;
                  }));
    camera.sendTo("127.0.0.1", e.Socket().localPort(), reply);
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead && script.openPrompts() == 0; }));
    // Leaves time for a second box to open, which would add a second message.
    platform::pumpFor(100);
    EXPECT_EQ(script.messages(), QStringList{"Vormis Erorr!"});
}

TEST_F(TransferEngineTest, SingleOutputCaptionChangesOnlyOnTheAcknowledgement)
{
    TransferEngine& e = make(Variant::DuskhareAC);
    e.flags.StatusRead = false;
    e.RequestStatus();
    ASSERT_TRUE(waitFor([&] { return e.flags.StatusRead; }));
    // Both presses go unacknowledged. The state is therefore still off at the second one, and it
    // sends 1 again; an engine that switched on the press itself would send 0.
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
    // The one test that leaves the ticking to the engine, every 50 milliseconds. Four ticks
    // without progress would raise the time-out message, so the empty message list matters here.
    TransferEngine& e = make(Variant::DuskhareB, false, {50, 100});
    e.Read();
    ASSERT_TRUE(waitFor([&] { return !e.Busy(); }));
    EXPECT_TRUE(script.messages().isEmpty());
    ASSERT_TRUE(e.Update());
    // The apply request is asked for too, so that an Update ending without it cannot pass.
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
    // Waits for the request alone, since the reply must not set the flag.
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
    // The sender changes from "a" to "b", which proves that the short reply was really taken in
    // and the other fields were not kept by dropping it.
    ASSERT_TRUE(waitFor([&] { return e.flags.MailSettingsRead; }));
    EXPECT_EQ(view.controls.from, "b");
    EXPECT_EQ(view.controls.loginName, "L");
    EXPECT_EQ(view.controls.channels[0].after, "2");
    ASSERT_TRUE(e.Update());
    ASSERT_TRUE(waitFor([&] { return e.flags.VideoSettingsWritten; }));
    EXPECT_EQ(server.mail()[143], 2);
    EXPECT_EQ(server.mail()[145], 'L');
    // The same count goes into the video record as well: channel 1's block starts at byte 13 and
    // the images after are its fifth byte, 13 + 4 = 17.
    EXPECT_EQ(server.video()[17], 2);  // channel 1's images after the alarm
}

TEST_F(TransferEngineTest, EarlyFirmwareNeitherReadsNorWritesTheNames)
{
    services.EarlyServerFirmware = true;
    // The test reads once more from the same server after the Update, so it has to be up again by
    // then.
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
    // The names are never asked for, yet the transfer ends on one tick, so their flag must not
    // hold it open.
    EXPECT_FALSE(e.Busy());
    EXPECT_TRUE(got(Kind::SetupRequest, 0x1C).empty());
    EXPECT_TRUE(script.messages().isEmpty());
}

namespace {

// Controls whose every field differs from what a zeroed byte or its
// opposite would say, so that a byte written from the wrong control, or
// inverted, shows in the record.
VideoServerControls distinctControls()
{
    VideoServerControls c = validControls();
    c.ntsc = true;
    ChannelControls& one = c.channels[0];
    one.motionDetect = true;
    // The video record carries sensitivity on its own scale: 0 is written as 4 and channel 2's 2
    // as 10. The security record writes the same 0 as '<'.
    one.sensitivity = 0;
    one.sendEMail = true;
    one.useTriggerIp = false;
    one.before = "3";
    one.after = "11";
    // Image formats are written as characters from '@' upwards: 2 becomes 'B' and channel 2's 0
    // becomes '@'.
    one.imageFormat = 2;
    one.scanCount = 8;
    // Written as 5 for this channel. Channel 2 sets only scanIndexRead and writes that 7 back,
    // while channels 3 and 4 set neither and write -1.
    one.scanIndex = 5;
    one.videoName = "Door";
    ChannelControls& two = c.channels[1];
    two.sensitivity = 2;
    two.before = "4";
    two.after = "9";
    two.imageFormat = 0;
    two.scanIndexRead = 7;
    c.macUnlocked = true;
    c.mac = {"02", "A7", "5C", "0A", "0B", "0C"};
    c.ip = {"127", "0", "0", "1"};
    c.subnet = {"255", "255", "255", "0"};
    c.gateway = {"127", "0", "0", "254"};
    c.dns = {"9", "9", "9", "9"};
    c.triggerIp = {"10", "0", "0", "5"};
    c.publisherName = "Quay";
    c.cameraName = "Gate";
    c.port = "1500";
    c.category = 5;
    // From, to and cc are written between angle brackets, the mail server's name without them.
    c.from = "cam@example.invalid";
    c.to = "me@example.invalid";
    c.mailServer = "smtp.example.invalid";
    c.loginName = "me";
    c.loginPassword = "mailpass";
    c.subject = "Alarm";
    c.cc = "cc@example.invalid";
    c.authentication = true;
    c.triggerIn = true;
    c.triggerOutOn = false;
    c.triggerOutTime = "9";
    c.always = true;
    // The four times go out as binary-coded decimal, 08:30 as 0x08 0x30, but the time lag of 30 as
    // a plain number.
    c.startHour = 8;
    c.startMin = 30;
    c.endHour = 17;
    c.endMin = 45;
    c.timeLag = "30";
    c.camYear = "2026";
    c.camMonth = "03";
    c.camDate = "01";
    // Item 6 is Sunday in a list that starts with Monday at 0. The schedule record carries it as
    // 7, the item plus one.
    c.weekday = 6;
    c.camHour = "09";
    c.camMin = "05";
    c.camSec = "07";
    // Each device has one bit: entries 0 and 7 give 1 + 128 = 0x81, and the polarity of entry 7
    // alone gives 0x80.
    c.deviceEnabled[0] = c.deviceEnabled[7] = true;
    c.devicePolarity[7] = 1;
    return c;
}

// A channel block of the video settings write: motion, sensitivity, action,
// images before and after, format, scan index (little-endian).
void channelBlock(testsupport::ExpectedRecord& r, size_t n, std::initializer_list<uint8_t> six, int32_t scan)
{
    // Blocks of ten bytes follow each other from byte 13, so the second channel, n = 1, starts at
    // 23.
    const size_t at = 13 + 10 * n;
    r.bytes(at, six);
    // Shifting the unsigned value gives -1 as four bytes of 0xFF.
    const auto u = static_cast<uint32_t>(scan);
    r.bytes(at + 6, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

}  // namespace

TEST_F(TransferEngineTest, UpdateWritesEachRecordWholeFromTheControls)
{
    using testsupport::ExpectedRecord;
    using testsupport::OnlyOne;
    using testsupport::SameBytes;
    server.setRestartMs(0);  // the next dialog reads at once
    for (const Variant v : {Variant::FourChannel, Variant::DuskhareAC}) {
        const bool four = v == Variant::FourChannel;
        SCOPED_TRACE(four ? "four-channel" : "Duskhare");
        // Set again in each pass, since the Update before it left the new password in force.
        SupervisorPassword = MakePassword("old");
        CameraPasswords::Grant(CameraEndpoint(CameraHost, CameraPort), SupervisorPassword);
        view.controls = validControls();
        TransferEngine& e = make(v, false, {kNoTicks, 100});
        readFirst(e);
        // Replaces everything the read filled in, so that each expected byte below comes from a
        // known control.
        view.controls = distinctControls();
        view.controls.supervisorPw = view.controls.confirmSupervisorPw = "newsuper";
        view.controls.publicPw = view.controls.confirmPublicPw = "newpub";
        ASSERT_NO_FATAL_FAILURE(updateToTheEnd(e));

        EXPECT_TRUE(SameBytes(ExpectedRecord(128, 0x24, 0x86, 0x13).text(4, 8, "old").bytes(12, {2, 0xA7, 0x5C, 10, 11, 12}),
                              OnlyOne(camera, Kind::SetupRequest, 0x13)));
        EXPECT_TRUE(SameBytes(ExpectedRecord(128, 0x24, 0x86, 0x19).text(4, 8, "old").text(12, 28, "Door"),
                              OnlyOne(camera, Kind::SetupRequest, 0x19)));
        if (four) {
            // The long form, its block byte saying the short one; the last
            // byte zero.
            EXPECT_TRUE(SameBytes(ExpectedRecord(256, 0x25, 0xD0, 0)
                                      .text(4, 8, "old")
                                      .text(17, 40, "<cam@example.invalid>")
                                      .text(57, 40, "<me@example.invalid>")
                                      .text(97, 40, "smtp.example.invalid")
                                      .bytes(142, {'B', 11, 1})
                                      .text(145, 16, "me")
                                      .text(161, 16, "mailpass")
                                      .text(177, 32, "Alarm")
                                      .text(209, 40, "<cc@example.invalid>")
                                      .byte(255, 0),
                                  OnlyOne(camera, Kind::MailRequest, 0)));
        } else {
            EXPECT_TRUE(got(Kind::MailRequest).empty());
        }
        // Motion, trigger input, trigger output, its seconds, sensitivity,
        // guard always.
        EXPECT_TRUE(SameBytes(testsupport::SecurityWrite("old", {1, 1, 0, 9, '<', 1}),
                              OnlyOne(camera, Kind::CommandRequest, 0x34)));
        // In the acknowledgement's own bytes: its code and 4 to 6, 29, 30.
        EXPECT_TRUE(SameBytes(testsupport::ScheduleWrite("old", {0x08, 0x30, 0x17, 0x45, 30}, 0x80, 0x81)
                                  .bytes(3, {53, 0xA4, 0xA5, 0xA6})
                                  .bytes(20, {0x26, 0x03, 0x01, 7, 0x09, 0x05, 0x07})
                                  .bytes(29, {0xB9, 0xB0}),
                              OnlyOne(camera, Kind::CommandRequest, 0x3A)));
        ExpectedRecord video(128, 0x24, 0x86, 0x0D);
        video.text(4, 8, "old").byte(12, 1);
        // The Duskhare camera sends e-mail unless told to use the trigger IP.
        channelBlock(video, 0, {1, 4, 1, 3, 11, 'B'}, 5);
        // Only the four-channel server has blocks for channels 2 to 4; for the other variant those
        // bytes must stay zero.
        if (four) {
            channelBlock(video, 1, {0, 10, 0, 4, 9, '@'}, 7);
            channelBlock(video, 2, {0, 7, 0, 3, 11, 'A'}, -1);
            channelBlock(video, 3, {0, 7, 0, 3, 11, 'A'}, -1);
        }
        EXPECT_TRUE(SameBytes(video, OnlyOne(camera, Kind::SetupRequest, 0x0D)));
        EXPECT_TRUE(SameBytes(testsupport::NetworkWrite{.passwordInForce = "old",
                                                        .addresses = {127, 0, 0, 1, 255, 255, 255, 0, 127, 0, 0, 254,
                                                                      9, 9, 9, 9},
                                                        .triggerIp = {10, 0, 0, 5},
                                                        .publicPassword = "newpub",
                                                        .supervisorPassword = "newsuper",
                                                        .publisher = "Quay",
                                                        .camera = "Gate",
                                                        .port = 1500,
                                                        .category = 5,
                                                        .infoServer = "0.0.0.0"}
                                  .record(),
                              OnlyOne(camera, Kind::SetupRequest, 2)));
        EXPECT_TRUE(SameBytes(testsupport::ApplyRequest("old"), OnlyOne(camera, Kind::SetupRequest, 3)));
        camera.clearReceived();
    }
}

namespace {

enum class Faulty { Copies, Strays };

class TransferEngineAnswers : public TransferEngineTest, public testing::WithParamInterface<Faulty> {};

using Counts = std::map<std::pair<int, int>, int>;

Counts counted(const FakeCamera& camera)
{
    // Counted by kind and sub, without regard to order. A missing key starts at 0.
    Counts counts;
    for (const auto& d : camera.received())
        ++counts[{d.kind(), d.sub()}];
    return counts;
}

Counts once(std::initializer_list<std::pair<int, int>> requests, std::initializer_list<std::pair<int, int>> more = {})
{
    Counts counts;
    for (const auto& r : requests)
        counts[r] = 1;
    for (const auto& r : more)
        counts[r] = 1;
    return counts;
}

}  // namespace

TEST_P(TransferEngineAnswers, EachRequestOnceAndTheEditsStand)
{
    // A second copy of an acknowledgement must not set off the next write of the chain again, and
    // a reply that nobody asked for must neither do so nor change the edits.
    if (GetParam() == Faulty::Copies)
        server.sendCopies(2);
    else
        server.sendStrays(true);
    server.setRestartMs(0);  // the next dialog reads at once
    struct Row {
        const char* name;
        Variant variant;
        bool gateway;
    };
    for (const Row& row : {Row{"four-channel", Variant::FourChannel, false}, Row{"gateway", Variant::FourChannel, true},
                           Row{"Duskhare A", Variant::DuskhareAC, false}, Row{"Duskhare B", Variant::DuskhareB, false}}) {
        SCOPED_TRACE(row.name);
        camera.clearReceived();
        view.controls = validControls();
        TransferEngine& e = make(row.variant, row.gateway, {kNoTicks, 100});
        const bool mail = e.Context().mailWanted();
        e.Read();
        ASSERT_TRUE(waitFor([&] {
            const auto& f = e.flags;
            // The mail flag is waited for in every row, so it has to be set for the variants that
            // send no mail request too.
            return f.VideoNamesRead && f.CameraSettingsRead && f.MailSettingsRead && f.StatusRead &&
                   f.VideoSettingsRead && f.MacAddressRead;
        }));
        settle();
        e.CheckGetTimerTimer();  // finishes; the gateway asks for its outputs
        ASSERT_FALSE(e.Busy());
        settle();
        Counts reads = once({{0x86, 0x1C}, {0x86, 0}, {0x92, 8}, {0x86, 0x10}, {0x86, 0x16}});
        if (mail)
            reads[{0xD0, 1}] = 1;
        if (row.gateway)
            reads[{0x92, 0x65}] = 1;
        EXPECT_EQ(counted(camera), reads) << "read";
        EXPECT_EQ(view.progress, TransferEngine::ProgressMax);

        camera.clearReceived();
        view.controls.macUnlocked = true;
        view.controls.mac = {"02", "A7", "5C", "0A", "0B", "0C"};
        // Differs from the address the server reports, so an unasked network reply that overwrote
        // the edit would show in the checks below.
        view.controls.ip = {"127", "0", "0", "9"};
        ASSERT_NO_FATAL_FAILURE(updateToTheEnd(e));
        Counts writes = once({{0x86, 0x13}, {0x86, 0x19}, {0x92, 0x34}, {0x92, 0x3A}, {0x86, 0x0D}, {0x86, 2}, {0x86, 3}});
        if (mail)
            writes[{0xD0, 0}] = 1;
        // The whole maps are compared, so a request too many fails just like one that is missing
        // or repeated.
        EXPECT_EQ(counted(camera), writes) << "update";
        // What the user typed is what went out, whatever the server said
        // unasked meanwhile.
        const auto network = got(Kind::SetupRequest, 2);
        ASSERT_FALSE(network.empty());
        // The address starts at byte 12, so its fourth part is at 15.
        EXPECT_EQ(network[0].data[15], 9);
        EXPECT_EQ(view.controls.ip[3], "9");
    }
}

INSTANTIATE_TEST_SUITE_P(FaultyServer, TransferEngineAnswers, testing::Values(Faulty::Copies, Faulty::Strays),
                         [](const testing::TestParamInfo<Faulty>& info) {
                             // The names become part of the test's name, where googletest takes
                             // only letters, digits and underscores.
                             return info.param == Faulty::Copies ? "EveryAnswerTwice" : "StraysBeforeEachAnswer";
                         });
