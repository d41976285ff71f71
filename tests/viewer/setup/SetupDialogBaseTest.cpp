/*
 * Drives the base class of the setup dialogs through a small derived dialog and a fake camera on
 * loopback UDP. A request is prepared with Await and Send; its reply passes the endpoint, length
 * and kind checks and ends in HandleSetupReply or HandleMailReply. An update runs from
 * BeginUpdateChain through an optional mail server lookup to the network write, and ChainBusy
 * stays true until the answer, a failure or the wait timer ends it. Camera address and passwords
 * are globals, so they must be set before a dialog is constructed. Message boxes and password
 * prompts are answered from scripts queued beforehand.
 */
#include <functional>
#include <optional>

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/Convert.h"
#include "platform/PumpedWait.h"
#include "platform/UdpSocket.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupDialogBase.h"
#include "viewer/setup/SetupFields.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::T;

namespace {

// A small dialog on the shared base: reads the network settings, shows the
// fields every dialog shows (trigger IP, passwords, a name, category, info
// server) and writes them back in a one-step update chain.
class TestSetupDialog : public SetupDialogBase {
public:
    // The base owns the buttons, and the derived class connects Read and Update. The edits get the
    // dialog as parent, so Qt deletes them with it.
    explicit TestSetupDialog(Options options = defaults()) : SetupDialogBase(nullptr, std::move(options))
    {
        setWindowTitle("Test setup");
        // Goes through pointers to the member pointers, so that the assignment fills the members
        // themselves.
        for (auto** edit : {&editTriggerIPA, &editTriggerIPB, &editTriggerIPC, &editTriggerIPD})
            *edit = new LimitedEdit(this, 3);
        editCameraName = new LimitedEdit(this, 23);
        editMailServer = new QLineEdit(this);
        CheckOnChange({editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
        connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
        connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    }
    // Port 0 lets the system choose a free one. The list of kinds leaves out GprsReply, which the
    // routing test relies on.
    static Options defaults() { return {0, {Kind::SetupReply, Kind::CommandReply, Kind::MailReply}, true, 4}; }

    void btnReadClick()
    {
        // Both outcomes of the read are named, the record and the password refusal. Leaving out
        // the refusal would mean that the prompt never opens.
        Await(Kind::SetupReply, {SetupReplyCode::Network, SetupReplyCode::NetworkPassword});
        Send(BuildSetupRequest(Setup::ReadNetwork, SupervisorPassword));
        sbSetup->showMessage(GetLangString(215));
    }
    void btnUpdateClick()
    {
        // BeginUpdateChain runs CheckInputs and returns false when it refuses; the chain is then
        // not busy and nothing has been sent.
        if (!BeginUpdateChain())
            return;
        if (checkMailServer)
            LookUpMailServer(editMailServer, [this] { SendNetworkWrite(); });
        else
            SendNetworkWrite();
    }
    void SendNetworkWrite()
    {
        // Started before the request goes out, so a camera that never answers still brings the
        // chain to an end.
        StartWaitTimer();
        // The base datagram carries the settings as last read, and `r` sets only the fields this
        // dialog shows. That is how the camera IP and gateway go back unchanged.
        Datagram d = NetworkWriteBase();
        NetworkSettingsRecord r;
        r.triggerIp = TriggerIpFromText(triggerIpText());
        TakeNewPasswords(r);
        r.cameraName = editCameraName->text();
        r.category = CategoryToSend();
        r.infoServer = InfoServerToSend();
        r.encode(d);
        // The block byte must match the length: in this protocol's datagrams here its low four
        // bits times 32 give the size, so 0x24 stands for 4 x 32 = 128 bytes.
        WriteFraming(d, 0x24, Kind::SetupRequest, Setup::WriteNetwork);
        Await(Kind::SetupReply, {SetupReplyCode::NetworkWritten, SetupReplyCode::NetworkPassword});
        Send(d);
    }

    // Called from BeginUpdateChain. The password pairs come first, so a mismatch is reported
    // before the address is looked at.
    bool CheckInputs() override
    {
        if (!CheckPasswordPairs())
            return false;
        try {
            // Only the exception matters here and the result is dropped. SendNetworkWrite parses
            // the same text again without a try block, so it depends on this check having passed.
            TriggerIpFromText(triggerIpText());
        } catch (const common::ConvertError&) {
            ++badInputs;
            return false;
        }
        return true;
    }

    void HandleSetupReply(const Datagram& d) override
    {
        // Byte 3 holds the reply code. A code without a case is ignored.
        switch (d[3]) {
        case SetupReplyCode::Network: {
            const auto r = NetworkSettingsRecord::decode(d);
            // The optional fields are dereferenced unchecked, which relies on decode() filling
            // them from a full network record.
            ShowAddress(*r.triggerIp, {editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
            ShowPasswords(r);
            editCameraName->setText(*r.cameraName);
            ShowCategory(r.category);
            ShowInfoServer(*r.infoServer);
            sbSetup->showMessage(GetLangString(47));
            ++networkReads;
            break;
        }
        case SetupReplyCode::NetworkPassword:
            // True means that a password was given and the refused request went out again, so the
            // same replies must be awaited once more. False means that the prompt was cancelled,
            // and nothing is sent.
            if (PasswordRetry(Kind::SetupRequest))
                AwaitAgain();
            else
                ++cancelledPrompts;
            break;
        case SetupReplyCode::NetworkWritten:
            // The only place where this dialog ends a chain as a success; text 48 is what the
            // tests look for.
            EndChain(GetLangString(48));
            break;
        }
    }
    void HandleMailReply(const Datagram&) override { ++mailReplies; }

    QString triggerIpText() const
    {
        return JoinedAddress({editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
    }

    using SetupDialogBase::Await;
    using SetupDialogBase::AwaitingHostName;
    using SetupDialogBase::CategoryToSend;
    using SetupDialogBase::LookUpMailServer;
    using SetupDialogBase::ShowCategory;

    LimitedEdit* editTriggerIPA;
    LimitedEdit* editTriggerIPB;
    LimitedEdit* editTriggerIPC;
    LimitedEdit* editTriggerIPD;
    LimitedEdit* editCameraName;
    QLineEdit* editMailServer;
    // Off by default, so an update goes straight to the network write. The failed lookup test
    // turns it on.
    bool checkMailServer = false;
    int networkReads = 0;
    int mailReplies = 0;
    int cancelledPrompts = 0;
    // Counts refused trigger addresses only; a password mismatch returns before it is reached.
    int badInputs = 0;
};

class SetupDialogTest : public testing::Test {
protected:
    // Passwords and endpoint are process-wide, so each test starts from empty passwords whatever
    // the one before it left.
    SetupDialogTest() : setup(camera)
    {
        CameraHost = "127.0.0.1";
        CameraPort = camera.port();
        PublicPassword = MakePassword("");
        SupervisorPassword = MakePassword("");
        PasswordPromptReason = PasswordReasonSupervisor;
    }

    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return platform::pumpUntil(done, ms); }

    // The dialog after its first read has been answered.
    std::unique_ptr<TestSetupDialog> readDialog()
    {
        auto dialog = std::make_unique<TestSetupDialog>();
        dialog->btnReadClick();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(waitFor([&] { return dialog->networkReads == 1; }));
        return dialog;
    }

    testsupport::ViewerTestEnvironment env;
    testsupport::TestMainWindowServices services;
    // Must stay declared above `setup`, which is constructed on it and destroyed first.
    testsupport::FakeCamera camera;
    testsupport::FakeSetupCamera setup;
};

// Builds a zero-filled datagram with just the two bytes that the length rule and the routing look
// at. A length that disagrees with the block byte is allowed on purpose.
Datagram whole(size_t length, uint8_t blockByte, uint8_t kind)
{
    Datagram d(length, 0);
    d[0] = blockByte;
    d[1] = kind;
    return d;
}

}  // namespace

TEST_F(SetupDialogTest, ReadShowsTheCameraAndUpdateWritesItBackWithWhatWasNotShown)
{
    auto cs = setup.settings();
    cs.network.triggerIp = Address{192, 168, 0, 9};
    cs.network.publicPassword = MakePassword("pub");
    // This is the password in the record the camera hands out, while cs.supervisorPassword, the
    // one requests are checked against, stays as it was. The read thus passes with the empty
    // password.
    cs.network.supervisorPassword = MakePassword("12345678");
    cs.network.cameraName = QString(24, 'C');  // longer than the edit takes by typing
    cs.network.category = 400;                 // outside the list
    cs.network.infoServer = common::InfoServerHosts::defaults().host2;
    setup.setSettings(cs);

    auto dialog = readDialog();
    EXPECT_EQ(dialog->triggerIpText(), "192.168.0.9");
    EXPECT_EQ(dialog->editSupervisorPW->text(), "12345678");
    EXPECT_EQ(dialog->editConfirmSupervisorPW->text(), "12345678");
    EXPECT_EQ(dialog->editCameraName->text(), QString(24, 'C'));
    // 400 has no entry, so nothing is selected; the dialog still has to remember the number, as
    // the write below shows.
    EXPECT_EQ(dialog->cbCategory->currentIndex(), -1);
    // A built-in host appears under its caption, while the write sends the host name itself.
    EXPECT_EQ(dialog->cbInfoServer->currentText(), T(371));
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(47));

    dialog->btnUpdateClick();
    // The chain is still busy here because the answer can only be handled once events are pumped
    // again.
    EXPECT_TRUE(dialog->ChainBusy);
    EXPECT_FALSE(dialog->btnExit->isEnabled());
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::WriteNetwork, 5000));
    ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    EXPECT_TRUE(dialog->btnExit->isEnabled() && dialog->btnRead->isEnabled() && dialog->btnUpdate->isEnabled());

    const auto write = camera.received(Kind::SetupRequest, Setup::WriteNetwork).front().data;
    const auto written = NetworkSettingsRecord::decode(write);
    EXPECT_EQ(write[0], 0x24);
    EXPECT_EQ(write[127], 1);
    EXPECT_EQ(*written.cameraIp, *cs.network.cameraIp);  // not shown, sent back as read
    EXPECT_EQ(*written.gateway, *cs.network.gateway);
    EXPECT_EQ(*written.port, 1000);
    EXPECT_EQ(*written.triggerIp, (Address{192, 168, 0, 9}));
    EXPECT_EQ(*written.cameraName, QString(24, 'C'));  // whole, not cut to 23
    EXPECT_EQ(*written.category, 400);
    EXPECT_EQ(*written.infoServer, common::InfoServerHosts::defaults().host2);
    // The request is authorised with the password valid when it was sent, not with the new one it
    // carries.
    EXPECT_EQ(PasswordText(*written.passwordInForce), "");
    // Taken over only because the camera accepted the write; later requests must use it.
    EXPECT_EQ(SupervisorPassword, MakePassword("12345678"));
}

TEST_F(SetupDialogTest, NoCategoryReadAndNoneChosenSendsFFFF)
{
    TestSetupDialog dialog;
    // 0xFFFF means no category, which keeps it apart from index 0, a real entry.
    EXPECT_EQ(dialog.CategoryToSend(), 0xFFFF);
    dialog.ShowCategory(343);
    EXPECT_EQ(dialog.cbCategory->currentText(), "Zoos");
    // The position in the list is the number sent, so choosing entry 5 replaces the 343 shown
    // before.
    dialog.cbCategory->setCurrentIndex(5);
    EXPECT_EQ(dialog.CategoryToSend(), 5);
    // Showing no category must also forget the earlier choice, otherwise 5 would be sent again.
    dialog.ShowCategory(std::nullopt);
    EXPECT_EQ(dialog.CategoryToSend(), 0xFFFF);
}

TEST_F(SetupDialogTest, LengthRuleAndRoutingDropWhatIsNoReply)
{
    TestSetupDialog dialog;
    struct Case { size_t length; uint8_t blockByte; uint8_t kind; bool accepted; int mail; };
    // The accepted lengths are the low four bits of the block byte times 32: 0x25 gives 160, 0x28
    // gives 256 and 0x21 gives 32. A 256-byte datagram marked 0x25 fails, as does 100 bytes marked
    // 0x23, which would need 96.
    const Case cases[] = {
        {160, 0x25, Kind::MailReply, true, 1},
        {256, 0x25, Kind::MailReply, false, 0},
        {100, 0x23, Kind::MailReply, false, 0},
        {256, 0x28, Kind::MailReply, true, 1},
        {32, 0x21, Kind::GprsReply, true, 0},  // not a kind this dialog routes
    };
    for (const auto& c : cases) {
        dialog.mailReplies = 0;
        // Armed again in each round, because an accepted answer uses up the wait.
        dialog.Await(Kind::MailReply, {});
        // The result tells whether the datagram was well formed, not whether a handler ran: the
        // GPRS row returns true and yet counts no mail reply.
        EXPECT_EQ(dialog.DispatchReply(whole(c.length, c.blockByte, c.kind)), c.accepted) << c.length;
        EXPECT_EQ(dialog.mailReplies, c.mail) << c.length;
    }

    // Too long for any camera datagram: dropped on arrival.
    dialog.mailReplies = 0;
    dialog.Await(Kind::MailReply, {});
    const Datagram huge = whole(1024, 0x20, Kind::MailReply);
    camera.sendTo("127.0.0.1", dialog.udpSetup->localPort(), huge);
    const Datagram fine = whole(160, 0x25, Kind::MailReply);
    // Sent after the oversized one to the same socket. Once it has been counted, the first has had
    // its chance to be handled.
    camera.sendTo("127.0.0.1", dialog.udpSetup->localPort(), fine);
    ASSERT_TRUE(waitFor([&] { return dialog.mailReplies > 0; }));
    // Leaves time for a wrongly accepted datagram to raise the count to 2.
    platform::pumpFor(50);
    EXPECT_EQ(dialog.mailReplies, 1);
}

TEST_F(SetupDialogTest, RepliesFromAnyOtherEndpointAreDropped)
{
    // One differs from the real camera in the port only, the other in the address too, so a check
    // of either part alone would not do.
    testsupport::FakeCamera otherPort("127.0.0.1");
    testsupport::FakeCamera otherAddress("127.0.0.2");
    for (testsupport::FakeCamera* other : {&otherPort, &otherAddress}) {
        setup.answerFrom(other);
        TestSetupDialog dialog;
        dialog.btnReadClick();
        // Proves that the request arrived, so zero reads means a dropped reply and not a request
        // that was never sent.
        ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::ReadNetwork, 5000));
        platform::pumpFor(100);
        EXPECT_EQ(dialog.networkReads, 0) << other->address() << ":" << other->port();
        camera.clearReceived();
    }
    // Wrong length from the right endpoint is dropped too.
    setup.answerFrom(nullptr);
    setup.sendWrongLength(true);
    TestSetupDialog dialog;
    dialog.btnReadClick();
    platform::pumpFor(100);
    EXPECT_EQ(dialog.networkReads, 0);
}

TEST_F(SetupDialogTest, TheCameraNamedAtOpeningKeepsTheDialogWhateverTheMainWindowNamesLater)
{
    auto cs = setup.settings();
    // Differs from the empty global password, so the first read is refused and the prompt has to
    // name a camera.
    cs.supervisorPassword = "secret12";
    setup.setSettings(cs);
    services.passwordAnswers = {QString("secret12")};
    // Constructed before the globals change below; the endpoint it keeps is the one named at this
    // point.
    TestSetupDialog dialog;
    // The main window moves on (another camera, an alarm) while it is open.
    testsupport::FakeCamera other;
    // The second camera could answer too, so a request sent there by mistake would be seen as
    // received.
    testsupport::FakeSetupCamera otherSetup(other);
    CameraHost = QString::fromStdString(other.address());
    CameraPort = other.port();
    services.ConnectedHost = CameraHost;
    services.ConnectedPort = CameraPort;
    dialog.btnReadClick();
    ASSERT_TRUE(waitFor([&] { return dialog.networkReads == 1; }));
    ASSERT_EQ(services.promptCameras.size(), 1u);
    EXPECT_EQ(services.promptCameras[0], CameraEndpoint("127.0.0.1", camera.port()));
    // The refused read and its repeat, both to the first camera.
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::ReadNetwork).size(), 2u);
    platform::pumpFor(50);
    EXPECT_TRUE(other.received().empty());
}

TEST_F(SetupDialogTest, WaitTimerCountsDownThenGivesTheChainUp)
{
    TestSetupDialog dialog;
    // The answer to the write is lost, so only the wait timer can end this chain.
    setup.dropAnswers(1);
    dialog.btnUpdateClick();
    ASSERT_TRUE(dialog.ChainBusy);
    ASSERT_TRUE(dialog.timerWait->isActive());
    dialog.timerWait->stop();  // ticks by hand from here
    // WaitCount starts at 10. The first tick shows 9 and the ninth shows 1, with the chain busy
    // throughout; the tenth, after the loop, gives up with text 52.
    for (int left = 9; left >= 1; --left) {
        dialog.timerWaitTimer();
        EXPECT_EQ(dialog.sbSetup->currentMessage(), T(220) + QString::number(left) + T(23));
        EXPECT_TRUE(dialog.ChainBusy);
    }
    dialog.timerWaitTimer();
    EXPECT_EQ(dialog.sbSetup->currentMessage(), T(52));
    EXPECT_FALSE(dialog.ChainBusy);
    EXPECT_FALSE(dialog.timerWait->isActive());
    // Back at its starting value, so the next chain gets the full countdown.
    EXPECT_EQ(dialog.WaitCount, 10);
    EXPECT_TRUE(dialog.btnUpdate->isEnabled() && dialog.btnRead->isEnabled() && dialog.btnExit->isEnabled());
}

TEST_F(SetupDialogTest, RealWaitTimerEndsAnUnansweredChain)
{
    TestSetupDialog dialog;
    setup.dropAnswers(1);
    dialog.btnUpdateClick();
    // Here the timer runs for real through its ten ticks, hence a limit above the default 5 s.
    ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy; }, 15000));
    EXPECT_EQ(dialog.sbSetup->currentMessage(), T(52));
}

TEST_F(SetupDialogTest, CloseIsRefusedWhileAChainRunsAndKeepsTheSocket)
{
    TestSetupDialog dialog;
    dialog.show();
    const uint16_t port = dialog.udpSetup->localPort();
    // Set by hand, so no request is under way and no reply can end the chain in the middle of the
    // test.
    dialog.ChainBusy = true;
    dialog.reject();  // Exit and Esc
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();   // the window's close button
    EXPECT_TRUE(dialog.isVisible());
    // A refused close must leave the socket bound to the same port, since that is where the camera
    // sends the reply to the running chain.
    EXPECT_TRUE(dialog.udpSetup->isBound());
    EXPECT_EQ(dialog.udpSetup->localPort(), port);

    dialog.ChainBusy = false;
    dialog.btnExit->click();
    EXPECT_FALSE(dialog.isVisible());
    // A close that goes through releases the port.
    EXPECT_FALSE(dialog.udpSetup->isBound());
}

TEST_F(SetupDialogTest, DialogsThatAlwaysCloseDoSoDuringAChain)
{
    auto options = TestSetupDialog::defaults();
    // With this option off, the same busy flag no longer holds the dialog open.
    options.refuseCloseWhileBusy = false;
    TestSetupDialog dialog(options);
    dialog.show();
    dialog.ChainBusy = true;
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SetupDialogTest, RefusedReadIsResentExactlyWithTheNewPassword)
{
    auto cs = setup.settings();
    cs.supervisorPassword = "secret12";
    setup.setSettings(cs);
    // Passwords are eight characters at most, so the ninth is cut and the camera sees the secret12
    // it expects.
    services.passwordAnswers = {QString("secret123")};  // nine typed, eight kept

    TestSetupDialog dialog;
    dialog.btnReadClick();
    ASSERT_TRUE(waitFor([&] { return dialog.networkReads == 1; }));
    EXPECT_EQ(services.promptsShown, 1);
    EXPECT_EQ(SupervisorPassword, MakePassword("secret12"));
    const auto reads = camera.received(Kind::SetupRequest, Setup::ReadNetwork);
    ASSERT_EQ(reads.size(), 2u);
    // The repeat must equal the first request except for bytes 4 to 11, the password field.
    // Comparing whole datagrams catches a change anywhere else.
    Datagram expected = reads[0].data;
    std::copy_n("secret12", 8, expected.begin() + 4);
    EXPECT_EQ(reads[1].data, expected);
    EXPECT_EQ(reads[1].byte(12), 4);
    EXPECT_EQ(reads[1].byte(13), 1);
}

TEST_F(SetupDialogTest, CancelledPromptSendsNothingMore)
{
    auto cs = setup.settings();
    cs.supervisorPassword = "secret12";
    setup.setSettings(cs);
    // No password answer has been queued, which the prompt double treats as a cancel.
    TestSetupDialog dialog;
    dialog.btnReadClick();
    ASSERT_TRUE(waitFor([&] { return dialog.cancelledPrompts == 1; }));
    platform::pumpFor(50);
    EXPECT_EQ(camera.received(Kind::SetupRequest).size(), 1u);
}

TEST_F(SetupDialogTest, RefusedWriteIsResentAsTheWriteAndItsPasswordsHold)
{
    auto dialog = readDialog();
    // Someone changed the supervisor password since the read.
    auto cs = setup.settings();
    // Changed behind the dialog's back: the write still carries the empty password known from the
    // read and is refused.
    cs.supervisorPassword = "changed";
    setup.setSettings(cs);
    services.passwordAnswers = {QString("changed")};
    dialog->editCameraName->setText("Unsaved edit");
    for (QLineEdit* e : {dialog->editSupervisorPW, dialog->editConfirmSupervisorPW})
        e->setText("newsup");

    dialog->btnUpdateClick();
    ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    const auto writes = camera.received(Kind::SetupRequest, Setup::WriteNetwork);
    // The refused write and its repeat.
    ASSERT_EQ(writes.size(), 2u);
    // Still one read. A refused write must not be followed by a new read, which would overwrite
    // the unsaved name and passwords.
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::ReadNetwork).size(), 1u);
    const auto again = NetworkSettingsRecord::decode(writes[1].data);
    // Two passwords travel in one record: the prompt's answer authorises the request, and the
    // typed one becomes the new setting.
    EXPECT_EQ(PasswordText(*again.passwordInForce), "changed");
    EXPECT_EQ(PasswordText(*again.supervisorPassword), "newsup");
    EXPECT_EQ(*again.cameraName, "Unsaved edit");
    EXPECT_EQ(dialog->editCameraName->text(), "Unsaved edit");
    // The camera took the write, so its new password is the one in force.
    EXPECT_EQ(SupervisorPassword, MakePassword("newsup"));
    EXPECT_EQ(setup.settings().supervisorPassword, "newsup");
}

// A reply that arrives while the prompt is open must not change the request
// that the prompt's answer sends again.
TEST_F(SetupDialogTest, DatagramDuringThePromptLeavesTheRetryAlone)
{
    class HoldingServices : public testsupport::TestMainWindowServices {
    public:
        // Must be set before the prompt can open, since calling an empty std::function throws.
        std::function<void()> whileOpen;
        std::optional<QString> ShowPasswordPrompt(const CameraEndpoint& camera) override
        {
            promptVisible = true;
            whileOpen();
            promptVisible = false;
            // Stores the password for this camera, which is where the repeated request finds it.
            CameraPasswords::Grant(camera, PasswordFromText("secret12"));
            return QString("secret12");
        }
    };
    HoldingServices holding;
    auto cs = setup.settings();
    cs.supervisorPassword = "secret12";
    setup.setSettings(cs);
    TestSetupDialog dialog;
    holding.whileOpen = [&] {
        // The length fits block byte 0x24, so the datagram passes the length rule, and code 99 is
        // not one that the read awaits. The 0xAB filler would show up in the repeat if that were
        // built from the last datagram received.
        Datagram stray(128, 0xAB);
        stray[0] = 0x24;
        stray[1] = Kind::SetupReply;
        stray[3] = 99;
        camera.sendTo("127.0.0.1", dialog.udpSetup->localPort(), stray);
        // Pumps events inside the open prompt, so the stray is delivered before the answer is
        // given.
        platform::pumpFor(100);
    };
    dialog.btnReadClick();
    ASSERT_TRUE(waitFor([&] { return dialog.networkReads == 1; }));
    const auto reads = camera.received(Kind::SetupRequest, Setup::ReadNetwork);
    ASSERT_EQ(reads.size(), 2u);
    Datagram expected = reads[0].data;
    std::copy_n("secret12", 8, expected.begin() + 4);
    EXPECT_EQ(reads[1].data, expected);
}

TEST_F(SetupDialogTest, PasswordPairsAreCheckedBeforeAnythingIsWritten)
{
    struct Case { const char* sup; const char* supConfirm; const char* pub; const char* pubConfirm; int message; };
    // In the first row both pairs differ and only 53 appears, so the supervisor pair is checked
    // first. The second row has a matching supervisor pair and reaches 54 for the public one.
    const Case cases[] = {{"a", "b", "c", "d", 53}, {"a", "a", "c", "d", 54}};
    for (const auto& c : cases) {
        TestSetupDialog dialog;
        dialog.editSupervisorPW->setText(c.sup);
        dialog.editConfirmSupervisorPW->setText(c.supConfirm);
        dialog.editPublicPW->setText(c.pub);
        dialog.editConfirmPublicPW->setText(c.pubConfirm);
        // Queued before the click, because the message box opens during it.
        env.script.answer(platform::Answer::Ok);
        dialog.btnUpdateClick();
        EXPECT_EQ(env.script.prompts().back().text, T(c.message));
        EXPECT_EQ(env.script.prompts().back().title, T(369));
        EXPECT_FALSE(dialog.ChainBusy);
        EXPECT_TRUE(dialog.btnUpdate->isEnabled());
        QLineEdit* emptied = c.message == 53 ? dialog.editSupervisorPW : dialog.editPublicPW;
        EXPECT_TRUE(emptied->text().isEmpty());
    }
    // Covers both rows, as the camera's list is not cleared in between.
    EXPECT_TRUE(camera.received().empty());
}

TEST_F(SetupDialogTest, AddressPartsAreCheckedAsTheyAreTyped)
{
    TestSetupDialog dialog;
    dialog.show();
    struct Case { const char* typed; bool message; };
    // Checked on each keystroke: typing 256 passes at 2 and 25 and is refused at the 6, since a
    // part ends at 255. A refusal shows one message and empties the edit.
    const Case cases[] = {{"256", true}, {"-", true}, {"25", false}, {"x", true}};
    for (const auto& c : cases) {
        dialog.editTriggerIPA->clear();
        if (c.message)
            env.script.answer(platform::Answer::Ok);
        const size_t before = env.script.prompts().size();
        QTest::keyClicks(dialog.editTriggerIPA, c.typed);
        EXPECT_EQ(env.script.prompts().size(), before + (c.message ? 1 : 0)) << c.typed;
        if (c.message) {
            EXPECT_EQ(env.script.prompts().back().text, T(29));
            EXPECT_EQ(env.script.prompts().back().title, T(368));
            EXPECT_TRUE(dialog.editTriggerIPA->text().isEmpty()) << c.typed;
        } else {
            EXPECT_EQ(dialog.editTriggerIPA->text(), c.typed);
        }
    }
    // Deleting every character passes.
    QTest::keyClick(dialog.editTriggerIPA, Qt::Key_Backspace);
    QTest::keyClick(dialog.editTriggerIPA, Qt::Key_Backspace);
    EXPECT_TRUE(dialog.editTriggerIPA->text().isEmpty());
}

TEST_F(SetupDialogTest, TriggerIpOfFourEmptyPartsIsNoneButOneEmptyPartStopsTheWrite)
{
    TestSetupDialog dialog;
    dialog.btnUpdateClick();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::WriteNetwork, 5000));
    EXPECT_EQ(*NetworkSettingsRecord::decode(camera.received().back().data).triggerIp, (Address{0, 0, 0, 0}));
    // The first chain must be over before the second click, or the click would meet a busy dialog.
    ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy; }));

    // One part filled and three empty is neither an address nor none, so CheckInputs refuses it
    // and the chain does not start.
    dialog.editTriggerIPA->setText("10");
    camera.clearReceived();
    dialog.btnUpdateClick();
    EXPECT_EQ(dialog.badInputs, 1);
    EXPECT_FALSE(dialog.ChainBusy);
    platform::pumpFor(50);
    EXPECT_TRUE(camera.received().empty());
}

TEST_F(SetupDialogTest, MailServerIsLookedUpOnlyWhenItChanged)
{
    TestSetupDialog dialog;
    dialog.MailServerName = "smtp.example.invalid";
    dialog.MailServerAddress = "10.0.0.25";
    struct Case { const char* typed; bool ok; const char* name; const char* address; };
    const Case cases[] = {
        {"10.0.0.25", true, "smtp.example.invalid", "10.0.0.25"},   // the stored address
        {"smtp.example.invalid", true, "smtp.example.invalid", "10.0.0.25"},
        {"localhost", true, "localhost", "127.0.0.1"},
        {"010.000.000.025", true, "010.000.000.025", "10.0.0.25"},  // decimal, as typed
        {"127.0.0.8 ", true, "127.0.0.8", "127.0.0.8"},              // pasted with a blank
        {" 127.0.0.9.", true, "127.0.0.9.", "127.0.0.9"},            // the root's dot
        {"010.000.000.025", true, "010.000.000.025", "10.0.0.25"},
        {"127.1", false, "010.000.000.025", "10.0.0.25"},            // no address, nor a name
        {"nowhere.invalid", false, "010.000.000.025", "10.0.0.25"},
    };
    for (const auto& c : cases) {
        dialog.editMailServer->setText(c.typed);
        if (!c.ok)
            env.script.answer(platform::Answer::Ok);
        // Tells whether the callback ran, which must happen for an accepted entry only.
        bool taken = false;
        dialog.LookUpMailServer(dialog.editMailServer, [&] { taken = true; });
        // An entry settled without the resolver is done at once; otherwise this waits for the
        // lookup to come back.
        ASSERT_TRUE(waitFor([&] { return !dialog.AwaitingHostName(); })) << c.typed;
        EXPECT_EQ(taken, c.ok) << c.typed;
        EXPECT_EQ(dialog.MailServerName, c.name) << c.typed;
        EXPECT_EQ(dialog.MailServerAddress, c.address) << c.typed;
    }
    EXPECT_EQ(env.script.messages().back(), T(218));
    EXPECT_TRUE(dialog.editMailServer->text().isEmpty());
}

TEST_F(SetupDialogTest, FailedMailLookupEndsTheChainBeforeAnyWrite)
{
    TestSetupDialog dialog;
    dialog.checkMailServer = true;
    dialog.editMailServer->setText("nowhere.invalid");
    // The failure is reported in a message box, so its answer has to be ready before the update
    // starts.
    env.script.answer(platform::Answer::Ok);
    dialog.btnUpdateClick();
    ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy; }));
    EXPECT_EQ(env.script.messages().back(), T(218));
    EXPECT_TRUE(dialog.btnUpdate->isEnabled() && dialog.btnRead->isEnabled() && dialog.btnExit->isEnabled());
    platform::pumpFor(50);
    // The lookup comes before the write in the chain, so a failure there leaves the camera's
    // settings as they were.
    EXPECT_TRUE(camera.received().empty());
}

TEST_F(SetupDialogTest, FailedBindIsReportedWithThePort)
{
    platform::UdpSocket taken;
    // Binds a free port and holds it for the whole test, so the dialog's own bind to that port
    // must fail.
    ASSERT_TRUE(taken.setLocalPort(0));
    auto options = TestSetupDialog::defaults();
    options.localPort = taken.localPort();
    // The bind happens in the dialog's constructor, so the answer to its message must be queued
    // before that.
    env.script.answer(platform::Answer::Ok);
    TestSetupDialog dialog(options);
    ASSERT_FALSE(env.script.messages().isEmpty());
    EXPECT_TRUE(env.script.messages().back().contains(QString::number(taken.localPort())));
}

TEST_F(SetupDialogTest, InfoServerListIsCreatedAndOffered)
{
    TestSetupDialog dialog;
    const auto host2 = common::InfoServerHosts::defaults().host2;
    ASSERT_EQ(dialog.cbInfoServer->count(), 2);
    EXPECT_EQ(dialog.cbInfoServer->itemText(0), "0.0.0.0");
    EXPECT_EQ(dialog.cbInfoServer->itemText(1), host2);
    // The file is created when the dialog opens, one host per line with CRLF endings and in the
    // order of the list.
    EXPECT_EQ(env.dir.read("program/DATA/InfoServer.txt"), "0.0.0.0\r\n" + host2.toStdString() + "\r\n");
}

TEST_F(SetupDialogTest, BuiltInHostsComeFromTheSettingsFile)
{
    // Written before the dialog is made, so that it replaces the built-in host names.
    env.writeSettings("[Info Server Hosts]\nHost1=info.one.test\nHost1Domain=one.test\n");
    auto cs = setup.settings();
    // The camera reports the bare domain. It matches Host1Domain and is shown as the first
    // built-in host, and the update sends that host's full name, info.one.test, in place of
    // one.test.
    cs.network.infoServer = "one.test";
    setup.setSettings(cs);
    auto dialog = readDialog();
    EXPECT_EQ(dialog->cbInfoServer->currentText(), T(370));
    dialog->btnUpdateClick();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::WriteNetwork, 5000));
    EXPECT_EQ(*NetworkSettingsRecord::decode(camera.received().back().data).infoServer, "info.one.test");
}
