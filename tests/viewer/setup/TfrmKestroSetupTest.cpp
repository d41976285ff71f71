/*
 * Drives the two camera setup dialogs, the plain one and the DHCP one, against a fake camera and a
 * fake info server on loopback. Tests usually load settings into the fake camera, open a dialog,
 * wait for its read to finish, clear the recorded requests, change controls, click Update and then
 * check which datagrams arrived. The dialogs take no arguments: they find the fakes through
 * environment variables, a settings file and the link globals, so these are set before a dialog is
 * built. ChainBusy turning false marks the end of an update, though the apply request may still
 * arrive after it.
 */
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/Resolver.h"
#include "platform/ScreenCursor.h"
#include "platform/UdpSocket.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "tests/support/ExpectedRecord.h"
#include "tests/viewer/setup/HeldNames.h"
#include "tests/support/TestNameServer.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/Globals.h"
#include "viewer/link/HostNames.h"
#include "viewer/link/InfoServerHello.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/TfrmKestroDHCPSetup.h"
#include "viewer/setup/TfrmKestroSetup.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::Bytes;
using testsupport::FakeCamera;
using testsupport::T;

namespace {

// Waiting has to pump events, because the dialogs advance from Qt timers and socket signals; a
// plain sleep would stop the very progress being waited for. The result is handed back so that the
// caller can assert on it.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    return platform::pumpUntil(done, ms);
}

// The sub-commands of the command requests the camera received, in order.
std::vector<int> commandSubs(const FakeCamera& camera)
{
    std::vector<int> subs;
    // Requests of other kinds drop out here, so a comparison with the full list shows a missing,
    // an extra or a swapped command, whatever mail or setup requests went in between.
    for (const auto& d : camera.received(Kind::CommandRequest))
        subs.push_back(d.sub());
    return subs;
}

class KestroSetupTest : public testing::Test {
protected:
    KestroSetupTest() : setup(camera)
    {
        // The fake info server's port is only known at run time. The final 1 lets the call replace
        // a value that is already set.
        setenv("KESTRO_INFO_SERVER_PORT", std::to_string(info.socket().port()).c_str(), 1);
        // This is the local port a dialog binds its socket to. A free one for each test keeps it
        // from meeting a port already in use.
        setenv("KESTRO_SETUP_SOCKET_PORT", std::to_string(testsupport::FreeUdpPort()).c_str(), 1);
        // Built-in host 1 is this machine, so a region name can be
        // registered with the fake info server.
        env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) +
                          "\n[Info Server Hosts]\nHost1=localhost\nHost1Domain=local.invalid\n"
                          "Host2=second.invalid\n");
        // The dialogs take the camera to talk to from these globals. Model 0xA2 has the mail step
        // in both its read and its update; model 0xA1 has neither.
        CameraHost = "127.0.0.1";
        CameraPort = camera.port();
        CameraModel = 0xA2;
        PublicPassword = MakePassword("");
        SupervisorPassword = MakePassword("");
        PasswordPromptReason = PasswordReasonSupervisor;

        // This is a copy, so the changes below reach the fake camera only with setSettings.
        auto cs = setup.settings();
        cs.mail.mailOn = true;
        cs.mail.serverAddress = Address{127, 0, 0, 1};
        cs.mail.serverName = "localhost";
        cs.mail.from = "cam@example.invalid";
        cs.mail.to = "me@example.invalid";
        cs.status.motionDetection = true;
        cs.status.triggerInput = false;
        cs.status.triggerOutputOn = true;
        cs.status.triggerOutSeconds = 7;
        // Sensitivity travels as a character: '<' is high, '=' is medium and '>' is low.
        cs.status.sensitivity = '=';
        // The plain dialog uses this field for the info server's address. All zeros means none,
        // and the dialog then shows an empty box.
        cs.network.dns = Address{0, 0, 0, 0};
        setup.setSettings(cs);
        // Updates follow each other at once; the camera's restart after the
        // apply request would swallow the next one's first request.
        setup.setRestartMs(0);
    }
    ~KestroSetupTest() override
    {
        // Environment variables belong to the process, so without this the ports of this test
        // would still be set for the next one.
        unsetenv("KESTRO_INFO_SERVER_PORT");
        unsetenv("KESTRO_SETUP_SOCKET_PORT");
    }

    // Opens a dialog and returns it once its first read has finished. The read's own requests are
    // forgotten, so later counts start with what the test itself causes.
    template <class Dialog = TfrmKestroSetup>
    std::unique_ptr<Dialog> readDialog()
    {
        auto dialog = std::make_unique<Dialog>();
        // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
        camera.clearReceived();
        return dialog;
    }

    // Returns when the chain is over, whether it succeeded or was refused, so callers check the
    // status text or the message themselves. A failed ASSERT here leaves only this helper, not the
    // calling test.
    template <class Dialog>
    void update(Dialog& dialog)
    {
        dialog.btnUpdate->click();
        ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy; }));
    }

    // Reads the file anew on each call, with its \r\n line ends, so a line appended by the latest
    // update is seen.
    std::string listFile() const { return env.dir.read("program/DATA/InfoServer.txt"); }

    // Members are built from top to bottom and destroyed in reverse. The camera has to stay above
    // setup, which is built on it, and all of them exist before the constructor body asks info for
    // its port.
    testsupport::ViewerTestEnvironment env;
    testsupport::TestMainWindowServices services;
    FakeCamera camera;
    testsupport::FakeSetupCamera setup;
    testsupport::FakeInfoServer info;
};

}  // namespace

// Follows one full read and one full update of the plain dialog. The read is a mail, a status and
// a network request; the update is a mail write, five commands, a hello to the info server, the
// network write and the apply request.
TEST_F(KestroSetupTest, ReadShowsTheCameraAndUpdateWritesEveryStepInOrder)
{
    auto dialog = std::make_unique<TfrmKestroSetup>();
    EXPECT_EQ(dialog->windowTitle(), T(283));
    ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
    const auto reads = camera.received();
    // ASSERT, because the lines below index the list and would run past its end if a request were
    // missing.
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].kind(), Kind::MailRequest);
    EXPECT_EQ(reads[0].data.size(), 160u);
    EXPECT_EQ(reads[1].sub(), Cmd::StatusQuery);
    EXPECT_EQ(reads[2].sub(), Setup::ReadNetwork);
    // The plain dialog leaves bytes 12 and 13 of its network read at zero; the DHCP dialog sends 4
    // and 1 there.
    EXPECT_EQ(reads[2].byte(12), 0);
    EXPECT_EQ(reads[2].byte(13), 0);

    EXPECT_EQ(dialog->editMailServer->text(), "localhost");
    EXPECT_EQ(dialog->editFrom->text(), "cam@example.invalid");
    EXPECT_TRUE(dialog->cboxeMail->isChecked());
    EXPECT_TRUE(dialog->cboxMotionDetect->isChecked());
    EXPECT_TRUE(dialog->cboxTriggerOut->isChecked());
    EXPECT_EQ(dialog->editTime->text(), "7");
    EXPECT_TRUE(dialog->rbMedium->isChecked());
    EXPECT_EQ(dialog->editIPA->text(), "192");
    EXPECT_EQ(dialog->editPort->text(), "1000");
    EXPECT_TRUE(dialog->cbInfoServer->currentText().isEmpty());  // 0.0.0.0 read

    camera.clearReceived();
    // The sender is free text: it must reach the record character for character, with no check
    // that it is a mail address.
    dialog->editFrom->setText("<as typed>");
    dialog->cboxTriggerIn->setChecked(true);
    dialog->rbLow->setChecked(true);
    // 200 still fits the single byte the command carries, but not a signed one, so a mix-up of the
    // two would show. 256 is refused in the bad input test.
    dialog->editTime->setText("200");
    // 1024 is 0x0400 and the port read was 1000, or 0x03E8, so both bytes of the field have to
    // change.
    dialog->editPort->setText("1024");
    dialog->cbInfoServer->setEditText("127.0.0.1");
    // Both boxes of the pair get the same text, since a password that differs from its
    // confirmation is refused.
    for (QLineEdit* e : {dialog->editSupervisorPW, dialog->editConfirmSupervisorPW})
        e->setText("newsup");
    update(*dialog);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    EXPECT_TRUE(dialog->btnUpdate->isEnabled() && dialog->btnRead->isEnabled() && dialog->btnExit->isEnabled());

    const auto mail = camera.received(Kind::MailRequest);
    ASSERT_EQ(mail.size(), 1u);
    ASSERT_EQ(mail[0].data.size(), 160u);
    EXPECT_EQ(mail[0].byte(159), 0);
    // Byte 12 is the switch for e-mail: 1 here because the box is ticked, 0 in the whole-record
    // test, where it is not.
    EXPECT_EQ(mail[0].byte(12), 1);
    EXPECT_EQ(MailSettingsRecord::decode(mail[0].data).from, "<as typed>");
    // The dialog looks up the server's name, localhost, and sends the address it got along with
    // the name.
    EXPECT_EQ(MailSettingsRecord::decode(mail[0].data).serverAddress, (Address{127, 0, 0, 1}));

    const std::vector<int> wantedSubs{Cmd::MotionDetection, Cmd::TriggerInput, Cmd::TriggerOutput,
                                      Cmd::MotionSensitivity, Cmd::TriggerOutputDuration};
    EXPECT_EQ(commandSubs(camera), wantedSubs);
    const auto commands = camera.received(Kind::CommandRequest);
    EXPECT_EQ(commands[1].byte(5), 1);    // trigger input ticked
    EXPECT_EQ(commands[3].byte(5), '>');  // low
    EXPECT_EQ(commands[4].byte(5), 200);

    // The hello went to the info server zeroed: nothing of an earlier
    // datagram (the passwords) goes with it.
    const auto hellos = info.socket().received();
    ASSERT_EQ(hellos.size(), 1u);
    EXPECT_EQ(hellos[0].data, BuildInfoServerHello());
    // The hello leaves from the dialog's own socket, so the info server's answer comes back to the
    // port the dialog listens on.
    EXPECT_EQ(hellos[0].fromPort, dialog->udpSetup->localPort());

    // The apply request is sent after the chain has ended, so the return of update() does not
    // prove that it has arrived.
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, 5000));
    const auto setupRequests = camera.received(Kind::SetupRequest);
    ASSERT_EQ(setupRequests.size(), 2u);
    const auto written = NetworkSettingsRecord::decode(setupRequests[0].data);
    EXPECT_EQ(setupRequests[0].sub(), Setup::WriteNetwork);
    EXPECT_EQ(*written.dns, (Address{127, 0, 0, 1}));  // the registered server
    EXPECT_EQ(*written.port, 1024);
    EXPECT_EQ(PasswordText(*written.supervisorPassword), "newsup");
    EXPECT_EQ(setupRequests[1].sub(), Setup::Apply);
    // The first two lines are what the list holds without a registration; the hello's success
    // appended the third.
    EXPECT_EQ(std::string(listFile()), "0.0.0.0\r\nsecond.invalid\r\n127.0.0.1\r\n");
}

// On a model without mail both chains lose their first step: the read opens with the status query
// and the update with the motion detection command.
TEST_F(KestroSetupTest, ModelWithoutMailReadsStatusFirstAndKeepsTheMailBoxOff)
{
    CameraModel = 0xA1;
    auto dialog = std::make_unique<TfrmKestroSetup>();
    EXPECT_EQ(dialog->gboxMail->title(), T(216));
    EXPECT_TRUE(dialog->gboxMail->styleSheet().contains("red"));
    ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
    EXPECT_EQ(camera.received().front().sub(), Cmd::StatusQuery);
    EXPECT_TRUE(camera.received(Kind::MailRequest).empty());
    EXPECT_FALSE(dialog->cboxeMail->isEnabled());
    // Changing a trigger box must not switch the mail box on again on this model.
    dialog->cboxTriggerIn->setChecked(true);
    EXPECT_FALSE(dialog->cboxeMail->isEnabled());

    camera.clearReceived();
    update(*dialog);
    EXPECT_EQ(camera.received().front().sub(), Cmd::MotionDetection);
    EXPECT_TRUE(camera.received(Kind::MailRequest).empty());
    // The info server box is empty after the read, so there is no server to register with: no
    // hello goes out and the address written is 0.0.0.0.
    EXPECT_TRUE(info.socket().received().empty());
    EXPECT_EQ(*NetworkSettingsRecord::decode(camera.received(Kind::SetupRequest).front().data).dns,
              (Address{0, 0, 0, 0}));
}

TEST_F(KestroSetupTest, RegistrationSendsTheHelloToTheChosenServerAndListsItOnce)
{
    struct Case {
        QString shown;
        bool hello;
        Address written;
        std::string listed;  // the line appended, empty for none
    };
    // The cases share one dialog and one list file, so their order matters. The region name T(370)
    // stands for host 1 and adds the line "localhost"; typing localhost after that finds the line
    // present and adds nothing.
    const Case cases[] = {
        {"", false, {0, 0, 0, 0}, ""},
        {"0.0.0.0", false, {0, 0, 0, 0}, ""},
        {"127.0.0.1", true, {127, 0, 0, 1}, "127.0.0.1"},
        {T(370), true, {127, 0, 0, 1}, "localhost"},  // host 1 by its region name
        {"localhost", true, {127, 0, 0, 1}, ""},      // listed by the case before
    };
    std::string expectedList = "0.0.0.0\r\nsecond.invalid\r\n";
    auto dialog = readDialog();
    for (const auto& c : cases) {
        camera.clearReceived();
        // Both fakes are emptied for each case, because the counts below are meant per update and
        // not for the whole test.
        info.socket().clearReceived();
        dialog->cbInfoServer->setEditText(c.shown);
        update(*dialog);
        EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48)) << c.shown.toStdString();
        EXPECT_EQ(info.socket().received().size(), c.hello ? 1u : 0u) << c.shown.toStdString();
        const auto writes = camera.received(Kind::SetupRequest, Setup::WriteNetwork);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(*NetworkSettingsRecord::decode(writes[0].data).dns, c.written) << c.shown.toStdString();
        if (!c.listed.empty())
            expectedList += c.listed + "\r\n";
        EXPECT_EQ(listFile(), expectedList) << c.shown.toStdString();
    }
    EXPECT_EQ(dialog->cbInfoServer->count(), 4);
}

TEST_F(KestroSetupTest, RegistrationThatCannotStartEndsTheChainBeforeTheWrite)
{
    struct Case {
        QString shown;
        int message;
    };
    const Case cases[] = {
        {"nowhere.invalid", 49},
        {"second.invalid", 49},  // host 2, not set up on this machine
        {T(371), 49},            // the same by its region name
    };
    auto dialog = readDialog();
    for (const auto& c : cases) {
        camera.clearReceived();
        dialog->cbInfoServer->setEditText(c.shown);
        // The reply to the message box is queued before the click, because the message appears
        // while the update is still running.
        env.script.answer(platform::Answer::Ok);
        update(*dialog);
        EXPECT_EQ(env.script.messages().back(), T(c.message)) << c.shown.toStdString();
        EXPECT_EQ(dialog->cbInfoServer->currentText(), "0.0.0.0");
        // In an editable combo box the focus may be reported for the box or for the line edit
        // inside it, so either counts.
        EXPECT_TRUE(dialog->focusWidget() == dialog->cbInfoServer ||
                    dialog->focusWidget() == dialog->cbInfoServer->lineEdit());
        EXPECT_TRUE(dialog->btnUpdate->isEnabled() && dialog->btnRead->isEnabled() && dialog->btnExit->isEnabled());
        // A timer left running would go on counting down for a chain that has already ended.
        EXPECT_FALSE(dialog->timerWait->isActive());
        EXPECT_TRUE(camera.received(Kind::SetupRequest).empty()) << c.shown.toStdString();
    }
}

// Sends one and the same acknowledgement from several sockets. The dialog has to compare both the
// address and the port of the sender with the server it greeted, and move on only when both match.
TEST_F(KestroSetupTest, HelloAnswerCountsOnlyFromTheServerItWentTo)
{
    // An info server that listens but does not answer by itself.
    FakeCamera server("127.0.0.1");
    // Replaces the fixture's port while no dialog exists yet, so the hello goes to this silent
    // server.
    setenv("KESTRO_INFO_SERVER_PORT", std::to_string(server.port()).c_str(), 1);
    FakeCamera otherAddress("127.0.0.2");
    FakeCamera otherPort("127.0.0.1");
    auto dialog = readDialog();
    dialog->cbInfoServer->setEditText("127.0.0.1");
    dialog->btnUpdate->click();
    // The answers are sent after the hello has arrived, so the dialog is really waiting for one
    // when they come.
    ASSERT_TRUE(server.waitForRequests(1, Kind::DirectoryRequest, kHelloSub, 5000));

    Bytes ack(64, 0);
    // The first byte is 0x20 plus the length in blocks of 32 bytes: 64 / 32 = 2 gives 0x22. In the
    // same way 128 bytes give 0x24 and 160 bytes give 0x25 further down.
    ack[0] = 0x22;
    ack[1] = Kind::DirectoryReply;
    ack[2] = kHelloSub;
    const uint16_t port = dialog->udpSetup->localPort();
    otherAddress.sendTo("127.0.0.1", port, ack);
    otherPort.sendTo("127.0.0.1", port, ack);
    camera.sendTo("127.0.0.1", port, ack);
    // Gives the three datagrams time to be delivered and handled. Without it the checks below
    // would pass merely because nothing had been read yet.
    platform::pumpFor(150);
    EXPECT_TRUE(camera.received(Kind::SetupRequest).empty());
    EXPECT_TRUE(dialog->ChainBusy);

    server.sendTo("127.0.0.1", port, ack);
    ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::WriteNetwork).size(), 1u);
}

TEST_F(KestroSetupTest, NoSensitivityChosenSkipsItsCommand)
{
    auto cs = setup.settings();
    // With 0 none of the three radio buttons is ticked, so the dialog has no value to send. It
    // leaves out that one command and the update still runs to its end.
    cs.status.sensitivity = 0;  // none the dialog knows
    setup.setSettings(cs);
    auto dialog = readDialog();
    ASSERT_FALSE(dialog->rbHigh->isChecked() || dialog->rbMedium->isChecked() || dialog->rbLow->isChecked());
    update(*dialog);
    const std::vector<int> wantedSubs{Cmd::MotionDetection, Cmd::TriggerInput, Cmd::TriggerOutput,
                                      Cmd::TriggerOutputDuration};
    EXPECT_EQ(commandSubs(camera), wantedSubs);
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::WriteNetwork).size(), 1u);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
}

// The chain stops at the network write, waiting for an acknowledgement that never comes. Until the
// time-out the plain dialog refuses to close; afterwards it shows message 52 and closes normally.
TEST_F(KestroSetupTest, SilentCameraAfterTheWriteEndsTheChainByTheTimeOut)
{
    // A handler returns the datagrams to send back. An empty list means that the request is
    // recorded but not answered.
    camera.on(Kind::SetupRequest, Setup::WriteNetwork, [](const testsupport::ReceivedDatagram&) {
        return std::vector<Bytes>{};
    });
    auto dialog = readDialog();
    dialog->show();
    dialog->btnUpdate->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::WriteNetwork, 5000));
    EXPECT_TRUE(dialog->ChainBusy);
    ASSERT_TRUE(dialog->timerWait->isActive());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());  // refused while the chain runs
    // The real timer is stopped and its handler called by hand, so the test need not sit through
    // the time-out. The loop pumps no events, so only the handler itself can bring the chain to an
    // end.
    dialog->timerWait->stop();
    while (dialog->ChainBusy)
        dialog->timerWaitTimer();
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(52));
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

// Spoils one field per case in a fresh dialog. Update must show a message, empty that field, give
// it the focus, enable the buttons again and send the camera nothing at all.
TEST_F(KestroSetupTest, BadInputIsRefusedBeforeAnythingIsSent)
{
    using Edit = QLineEdit* (*)(TfrmKestroSetup&);
    // The explicit return type of the lambdas lets each convert to the plain function pointer
    // Edit, whatever the declared type of the box it returns.
    struct Case {
        const char* what;
        Edit edit;
        QString text;
        QString message;
        bool mailOff = false;  // the trigger IP is edited with the e-mail off
    };
    // The numbers lie just outside what is accepted: a duration of 256 no longer fits a byte, and
    // 0 and 65536 border the ports 1 to 65535. "+0" has the value of a legal part but is refused
    // for its sign. An empty message means that some message must appear, without saying which.
    const Case cases[] = {
        {"empty IP part", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editIPB; }, "", T(29)},
        {"mask part 300", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editSubnetC; }, "300", T(29)},
        {"gateway part letter", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editGatewayD; }, "x", T(29)},
        {"trigger IP part emptied", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editTriggerIPB; }, "", T(29), true},
        {"IP part with a sign", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editIPC; }, "+0", T(29)},
        {"duration 256", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editTime; }, "256", {}},
        {"port 0", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editPort; }, "0", {}},
        {"port 65536", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editPort; }, "65536", {}},
        {"supervisor pair", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editSupervisorPW; }, "differs", T(53)},
        {"public pair", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editPublicPW; }, "differs", T(54)},
        {"mail server", [](TfrmKestroSetup& d) -> QLineEdit* { return d.editMailServer; }, "nowhere.invalid", T(218)},
    };
    for (const auto& c : cases) {
        auto fresh = readDialog();
        fresh->show();
        fresh->cboxeMail->setChecked(!c.mailOff);
        QLineEdit* edit = c.edit(*fresh);
        // For a password pair only the first box gets text, so it differs from its empty
        // confirmation, and it is the first box that is emptied and focused.
        edit->setText(c.text);
        QLineEdit* expectedEmpty = edit;
        env.script.answer(platform::Answer::Ok);
        fresh->btnUpdate->click();
        // The mail server's answer comes later.
        ASSERT_TRUE(waitFor([&] { return !fresh->ChainBusy; })) << c.what;
        EXPECT_FALSE(env.script.messages().isEmpty()) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(env.script.messages().back(), c.message) << c.what;
        }
        EXPECT_TRUE(expectedEmpty->text().isEmpty()) << c.what;
        EXPECT_EQ(fresh->focusWidget(), expectedEmpty) << c.what;
        EXPECT_FALSE(fresh->ChainBusy) << c.what;
        EXPECT_TRUE(fresh->btnUpdate->isEnabled() && fresh->btnRead->isEnabled() && fresh->btnExit->isEnabled())
            << c.what;
        // A request sent in error would need the event loop to be recorded, so events are pumped
        // briefly before the list is checked for emptiness.
        platform::pumpFor(20);
        EXPECT_TRUE(camera.received().empty()) << c.what;
    }
}

// Looking up the mail server lets events through, so a second click can arrive in the middle of
// the first one's handler. It has to find the buttons disabled and must cause no second lookup and
// no second request of a kind.
TEST_F(KestroSetupTest, ASecondClickWhileTheMailServerIsLookedUpStartsNoSecondChain)
{
    testsupport::HeldNames names({"mail.slow.test"});
    auto dialog = readDialog();
    dialog->show();
    dialog->editMailServer->setText("mail.slow.test");
    // The cursor and the buttons are in this state only during the lookup, so it is noted from
    // inside the callback and checked at the end.
    bool waitedBusy = false;
    // The second click of a double click.
    names.whileAsked({[&] {
                         waitedBusy = platform::HourglassCursorShown() && !dialog->btnUpdate->isEnabled() &&
                                      !dialog->btnRead->isEnabled();
                         QTest::mouseClick(dialog->btnUpdate, Qt::LeftButton);
                     }},
                     "127.0.0.1");
    QTest::mouseClick(dialog->btnUpdate, Qt::LeftButton);
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, 5000));
    ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
    // After the first chain has ended the camera is given time to settle, so requests of a second
    // chain would be in the counts below.
    ASSERT_TRUE(testsupport::Settled(camera));
    EXPECT_TRUE(waitedBusy);
    EXPECT_FALSE(platform::HourglassCursorShown());
    EXPECT_EQ(names.asked(), 1);
    const auto mail = camera.received(Kind::MailRequest, Mail::Write);
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(MailSettingsRecord::decode(mail[0].data).serverName, "mail.slow.test");
    EXPECT_EQ(MailSettingsRecord::decode(mail[0].data).serverAddress, (Address{127, 0, 0, 1}));
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::MotionDetection).size(), 1u);
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::WriteNetwork).size(), 1u);
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::Apply).size(), 1u);
}

// Closes the dialog from inside the name lookup, that is, within the handler of the Update click.
// The update then resumes on a closed dialog and must stop there. The plain dialog refuses to
// close while it waits for the camera's answer, but not during a lookup.
TEST_F(KestroSetupTest, ClosingWhileANameIsLookedUpEndsTheUpdateBeforeItsNextRequest)
{
    testsupport::HeldNames names({"mail.slow.test", "info.slow.test"});
    using Close = void (*)(TfrmKestroSetup&);
    const Close exitButton = [](TfrmKestroSetup& d) { QTest::mouseClick(d.btnExit, Qt::LeftButton); };
    struct Case {
        const char* what;
        bool infoServer;  // else the mail server is looked up
        Close close;
    };
    const Case cases[] = {
        {"Exit, mail server", false, exitButton},
        {"Escape, mail server", false, [](TfrmKestroSetup& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window close, mail server", false, [](TfrmKestroSetup& d) { d.close(); }},
        {"Exit, info server", true, exitButton},
    };
    // A snapshot from before the first case, since the fake camera keeps what an update writes to
    // it.
    const auto settings = setup.settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A name answered a moment ago is not asked again.
        viewer::link::HostNames::ForgetAll();
        setup.setSettings(settings);  // as no earlier case left them
        auto dialog = readDialog();
        dialog->show();
        if (c.infoServer)
            dialog->cbInfoServer->setEditText("info.slow.test");
        else
            dialog->editMailServer->setText("mail.slow.test");
        names.whileAsked({[&] { c.close(*dialog); }}, "127.0.0.1");
        QTest::mouseClick(dialog->btnUpdate, Qt::LeftButton);
        // Once the name has been answered the update has had its chance to go on, so the empty
        // lists below mean that it really stopped.
        ASSERT_TRUE(waitFor([&] { return names.answered(); }));
        ASSERT_TRUE(testsupport::Settled(camera));
        // The object outlives its closing because the unique_ptr still owns it, so its state can
        // be read here.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->ChainBusy);
        EXPECT_FALSE(platform::HourglassCursorShown());
        EXPECT_TRUE(info.socket().received().empty());
        EXPECT_TRUE(camera.received(Kind::SetupRequest).empty());
        if (!c.infoServer) {
            // The mail server is the first thing an update needs.
            EXPECT_TRUE(camera.received(Kind::MailRequest).empty());
            EXPECT_TRUE(camera.received(Kind::CommandRequest).empty());
        }
    }
}

TEST_F(KestroSetupTest, InfoServerReadIsMatchedToTheListByLookups)
{
    env.dir.write("program/DATA/InfoServer.txt", "0.0.0.0\r\nnothing.invalid\r\nlocalhost\r\n");
    auto cs = setup.settings();
    cs.network.dns = Address{127, 0, 0, 1};
    setup.setSettings(cs);
    auto dialog = readDialog();
    // The address read is known as soon as the read ends; the matching list item is chosen later,
    // when the lookups have answered.
    EXPECT_EQ(dialog->InfoServerAddressRead(), "127.0.0.1");
    ASSERT_TRUE(waitFor([&] { return dialog->LookupsRunning() == 0; }));
    EXPECT_EQ(dialog->cbInfoServer->currentIndex(), 2);
    EXPECT_EQ(dialog->cbInfoServer->currentText(), T(370));  // localhost is host 1

    // Lookups still running when the dialog closes are dropped.
    auto closing = std::make_unique<TfrmKestroSetup>();
    closing->show();
    // Waits until lookups are really running, as otherwise the close would have nothing to drop.
    ASSERT_TRUE(waitFor([&] { return closing->LookupsRunning() > 0; }));
    closing->close();
    EXPECT_EQ(closing->LookupsRunning(), 0);
    // Time for late answers. Any that still got through would replace the plain address in the box
    // with the name of the matching item.
    platform::pumpFor(100);
    EXPECT_EQ(closing->cbInfoServer->currentText(), "127.0.0.1");

    // 0.0.0.0 read: an empty box and no lookups.
    cs.network.dns = Address{0, 0, 0, 0};
    setup.setSettings(cs);
    dialog->btnRead->click();
    ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
    EXPECT_TRUE(dialog->cbInfoServer->currentText().isEmpty());
    EXPECT_EQ(dialog->LookupsRunning(), 0);
}

namespace {

// A name server of the test's own: every name the program would hand to the
// system is noted and answered from `answers` (official name and address),
// else "not found".
class AnsweredNames {
public:
    explicit AnsweredNames(std::map<QString, platform::HostLookupResult> answers) : m_answers(std::move(answers))
    {
        // The hook is shared by the whole process and holds a pointer to this object. That is why
        // the destructor takes it out again and why copying is forbidden.
        platform::SetLookupHookForTests([this](const QString& name, const platform::HostResolver::Done& answer) {
            m_asked << name;
            const auto it = m_answers.find(name);
            const platform::HostLookupResult result = it == m_answers.end() ? platform::HostLookupResult{} : it->second;
            // The answer comes from the event loop and not from inside the call, so the caller
            // sees it arrive later, as with a real lookup. The timer has its own copies of the
            // callback and the result and does not depend on this object.
            QTimer::singleShot(0, qApp, [answer, result] { answer(result); });
            return true;
        });
    }
    ~AnsweredNames() { platform::SetLookupHookForTests(nullptr); }
    AnsweredNames(const AnsweredNames&) = delete;
    AnsweredNames& operator=(const AnsweredNames&) = delete;

    const QStringList& asked() const { return m_asked; }

private:
    std::map<QString, platform::HostLookupResult> m_answers;
    QStringList m_asked;
};

}  // namespace

TEST_F(KestroSetupTest, InfoServerReadTakesTheFirstMatchingItemAndLooksUpNamesOnly)
{
    // Host 1 (localhost here) answers under its bare domain, as a host
    // whose name is an alias does.
    AnsweredNames names({{"localhost", {true, "local.invalid", "127.0.0.2"}},
                         {"other.test", {true, "other.test", "127.0.0.2"}}});
    env.dir.write("program/DATA/InfoServer.txt",
                  "0.0.0.0\r\nsecond.invalid\r\n127.1\r\n0177.0.0.1\r\nlocalhost\r\nother.test\r\n");
    struct Case {
        Address read;
        int item;
        QString shown;
    };
    const Case cases[] = {
        {{127, 0, 0, 2}, 4, T(370)},
        {{177, 0, 0, 1}, 3, "0177.0.0.1"},  // leading zeros are decimal
        {{127, 0, 0, 1}, -1, "127.0.0.1"},  // "127.1" is no address of ours
    };
    for (const auto& c : cases) {
        auto cs = setup.settings();
        cs.network.dns = c.read;
        setup.setSettings(cs);
        auto dialog = readDialog();
        ASSERT_TRUE(waitFor([&] { return dialog->LookupsRunning() == 0; }));
        EXPECT_EQ(dialog->cbInfoServer->currentIndex(), c.item) << dialog->InfoServerAddressRead().toStdString();
        EXPECT_EQ(dialog->cbInfoServer->currentText(), c.shown) << dialog->InfoServerAddressRead().toStdString();
    }
    // An item that is already an address is compared as it stands and must not reach the resolver,
    // and neither may the short form 127.1.
    for (const QString& name : names.asked())
        EXPECT_FALSE(ParseIpv4(name).has_value() || name == "127.1") << name.toStdString();
    // Shows that names did go through the hook; with an empty list the loop above would prove
    // nothing.
    EXPECT_TRUE(names.asked().contains("other.test"));
}

namespace {

int threadsOfThisProcess()
{
    // Linux keeps one directory per thread under /proc/self/task, so counting them counts the
    // threads.
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

// Five reads of a list of 40 names against a silent server could leave 200 lookups open. They have
// to share a few workers, and closing the dialog has to discard those still queued.
TEST_F(KestroSetupTest, InfoServerLookupsOfRepeatedReadsHoldFewThreadsAndEndWithExit)
{
    // A name server that never answers, and a long list of names.
    testsupport::TestNameServer names;
    QStringList list;
    std::string file;
    for (int i = 0; i < 40; ++i) {
        list << QStringLiteral("info%1.test").arg(i);
        names.hold(list.back());
        file += list.back().toStdString() + "\r\n";
    }
    env.dir.write("program/DATA/InfoServer.txt", file);
    auto cs = setup.settings();
    // No item holds this address and the held names give no answer, so nothing can end the search
    // early.
    cs.network.dns = Address{127, 0, 3, 9};
    setup.setSettings(cs);
    const int threadsBefore = threadsOfThisProcess();
    auto dialog = readDialog();
    // Four more reads; with the one made by readDialog that is five.
    for (int read = 1; read < 5; ++read) {
        dialog->btnRead->click();
        ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
    }
    // The shared lookup workers, not a thread per item and read (Qt may
    // start a thread or two of its own meanwhile).
    ASSERT_TRUE(waitFor([&] { return names.waiting() == platform::LookupWorkers() && names.waiting() > 0; }));
    EXPECT_LE(platform::LookupWorkers(), 4);
    EXPECT_LE(threadsOfThisProcess(), threadsBefore + 4 + 2);

    // Exit drops every lookup: those still queued never reach the server.
    dialog->btnExit->click();
    dialog.reset();
    // These questions had reached the server before the exit. When all names are released the
    // total must still be this number; a queued lookup that outlived the dialog would raise it.
    const int busy = names.waiting();
    for (const QString& name : list)
        names.release(name);
    ASSERT_TRUE(waitFor([&] { return names.waiting() == 0; }));
    platform::pumpFor(100);
    int asked = 0;
    for (const QString& name : list)
        asked += names.asked(name);
    EXPECT_EQ(asked, busy);
}

// ---- The DHCP/PPPoE variant ----

namespace {

// Network reads answered with byte 127 as the test says (the DHCP flag).
void answerNetworkReads(FakeCamera& camera, testsupport::FakeSetupCamera& setup, const uint8_t* flag)
{
    // The flag is read through its pointer at each request, so a test can change the answer
    // between two reads. The variable and setup therefore have to exist for as long as the handler
    // may be called.
    camera.on(Kind::SetupRequest, Setup::ReadNetwork, [&setup, flag](const testsupport::ReceivedDatagram&) {
        Bytes d(128, 0);
        WriteFraming(d, 0x24, Kind::SetupReply, Setup::ReadNetwork, SetupReplyCode::Network);
        setup.settings().network.encode(d);
        // Written last, so that nothing encode puts into the record can replace the test's flag.
        d[127] = *flag;
        return std::vector<Bytes>{d};
    });
}

}  // namespace

// The DHCP dialog keeps the info server as text, not as an address, and sends it no hello. Host
// 1's bare domain is written back as "localhost"; as that differs from what was read, it is the
// one case here that needs an apply request.
TEST_F(KestroSetupTest, DhcpDialogShowsAndWritesTheInfoServerByNameAndAppliesOnlyChanges)
{
    uint8_t flag = 0;
    answerNetworkReads(camera, setup, &flag);
    struct Case {
        QString read;
        QString shown;
        QString written;
        bool apply;
    };
    // The name starts at byte 101 and the DHCP flag is byte 127, which leaves 26 bytes. A name of
    // 26 characters fills them with no room for a terminating zero.
    const QString name26(26, 'n');
    const Case cases[] = {
        {"localhost", T(370), "localhost", false},
        {"local.invalid", T(370), "localhost", true},  // host 1's bare domain
        {"second.invalid", T(371), "second.invalid", false},
        {"", "", "", false},
        {"0.0.0.0", "0.0.0.0", "0.0.0.0", false},
        {name26, name26, name26, false},
    };
    for (const auto& c : cases) {
        auto cs = setup.settings();
        cs.network.infoServer = c.read;
        setup.setSettings(cs);
        auto dialog = readDialog<TfrmKestroDHCPSetup>();
        EXPECT_EQ(dialog->cbInfoServer->currentText(), c.shown) << c.read.toStdString();
        update(*dialog);
        EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
        const auto writes = camera.received(Kind::SetupRequest, Setup::WriteNetwork);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(*NetworkSettingsRecord::decode(writes[0].data).infoServer, c.written) << c.read.toStdString();
        // The apply request follows the chain's end: give it the time to arrive.
        EXPECT_EQ(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, c.apply ? 5000 : 200), c.apply)
            << c.read.toStdString();
        EXPECT_TRUE(info.socket().received().empty());
    }
}

// Makes one change per dialog and checks whether an apply request follows. The camera name is
// written without one; addresses, the port and the mail server need it.
TEST_F(KestroSetupTest, DhcpDialogAppliesAfterEachChangeThatNeedsARestart)
{
    uint8_t flag = 0;
    answerNetworkReads(camera, setup, &flag);
    using Change = void (*)(TfrmKestroDHCPSetup&);
    struct Case {
        const char* what;
        Change change;
        bool apply;
    };
    const Case cases[] = {
        {"nothing", [](TfrmKestroDHCPSetup&) {}, false},
        {"camera name", [](TfrmKestroDHCPSetup& d) { d.editCameraName->setText("Other"); }, false},
        {"DNS", [](TfrmKestroDHCPSetup& d) { d.editDNSD->setText("53"); }, true},
        {"IP", [](TfrmKestroDHCPSetup& d) { d.editIPD->setText("21"); }, true},
        {"port", [](TfrmKestroDHCPSetup& d) { d.editPort->setText("1500"); }, true},
        {"mail server", [](TfrmKestroDHCPSetup& d) { d.editMailServer->setText("127.0.0.1"); }, true},
    };
    for (const auto& c : cases) {
        auto dialog = readDialog<TfrmKestroDHCPSetup>();
        c.change(*dialog);
        update(*dialog);
        // When the request is expected the time is only an upper limit. When it is not, the full
        // 200 ms pass and the call has to come back false.
        EXPECT_EQ(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, c.apply ? 5000 : 200), c.apply)
            << c.what;
        // The fake camera keeps what was written, so the fields whose change calls for a restart
        // are put back. Otherwise the next dialog would read an earlier case's values.
        setup.setSettings([&] {
            auto cs = setup.settings();
            cs.network.port = 1000;
            cs.network.dns = Address{192, 168, 0, 1};
            cs.network.cameraIp = Address{192, 168, 0, 20};
            cs.mail.serverName = "localhost";
            cs.mail.serverAddress = Address{127, 0, 0, 1};
            return cs;
        }());
    }
}

TEST_F(KestroSetupTest, DhcpDialogLocksTheAddressesForGoodWhenTheCameraUsesDhcp)
{
    uint8_t flag = 1;
    answerNetworkReads(camera, setup, &flag);
    auto dialog = readDialog<TfrmKestroDHCPSetup>();
    EXPECT_FALSE(dialog->editIPA->isEnabled());
    EXPECT_FALSE(dialog->editSubnetB->isEnabled());
    EXPECT_FALSE(dialog->editGatewayD->isEnabled());
    EXPECT_TRUE(dialog->editDNSA->isEnabled());

    // The camera now reports DHCP off, but the address boxes stay locked for the life of this
    // dialog.
    flag = 0;
    dialog->btnRead->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::ReadNetwork, 5000));
    const auto read = camera.received(Kind::SetupRequest, Setup::ReadNetwork).front();
    // The DHCP dialog marks its network reads with 4 and 1 in these bytes, where the plain dialog
    // sends zeros.
    EXPECT_EQ(read.byte(12), 4);
    EXPECT_EQ(read.byte(13), 1);
    ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
    EXPECT_FALSE(dialog->editIPA->isEnabled());

    camera.clearReceived();
    dialog->editDNSD->setText("7");
    update(*dialog);
    const auto written = NetworkSettingsRecord::decode(camera.received(Kind::SetupRequest, Setup::WriteNetwork).front().data);
    EXPECT_EQ(*written.cameraIp, (Address{192, 168, 0, 20}));
    EXPECT_EQ(*written.dns, (Address{0, 0, 0, 7}));
}

// Spends four ticks on the mail step and then looks at the countdown in a later step. It starts at
// 10: the DHCP dialog carries the rest along, 10 - 4 = 6, while the plain dialog starts again at
// 10 for the new step.
TEST_F(KestroSetupTest, StepTimeOutIsOneBudgetForTheDhcpUpdateAndPerStepOtherwise)
{
    struct Case {
        bool dhcp;
        int left;  // WaitCount once the trigger writes run
    };
    uint8_t flag = 0;
    answerNetworkReads(camera, setup, &flag);
    const auto silent = [](const testsupport::ReceivedDatagram&) { return std::vector<Bytes>{}; };
    // The mail write stays unanswered so that the test decides when that step ends; the last
    // trigger command stays unanswered so that the chain halts there and WaitCount can be read.
    camera.on(Kind::MailRequest, Mail::Write, silent);
    camera.on(Kind::CommandRequest, Cmd::TriggerOutputDuration, silent);
    for (const Case c : {Case{true, 6}, Case{false, 10}}) {
        std::unique_ptr<TfrmKestroSetup> dialog;
        if (c.dhcp)
            dialog = readDialog<TfrmKestroDHCPSetup>();
        else
            dialog = readDialog<TfrmKestroSetup>();
        dialog->btnUpdate->click();
        ASSERT_TRUE(camera.waitForRequests(1, Kind::MailRequest, Mail::Write, 5000));
        dialog->timerWait->stop();  // ticks by hand
        for (int i = 0; i < 4; ++i)
            dialog->timerWaitTimer();
        Bytes done(32, 0);
        WriteFraming(done, 0x21, Kind::MailReply, Mail::Write, Mail::WrittenCode);
        camera.sendTo("127.0.0.1", dialog->udpSetup->localPort(), done);
        ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutputDuration, 5000));
        EXPECT_EQ(dialog->WaitCount, c.left) << c.dhcp;
        // The timer was stopped by hand above, so finding it active shows that the chain started
        // it again when it moved on.
        EXPECT_TRUE(dialog->timerWait->isActive());
        EXPECT_TRUE(dialog->ChainBusy);
        // The next dialog waits for the same requests, and those left from this round would
        // satisfy it at once.
        camera.clearReceived();
    }
}

TEST_F(KestroSetupTest, DhcpDialogReportsATakenPortAndClosesEvenDuringAnUpdate)
{
    platform::UdpSocket taken;
    // Port 0 lets the system choose a free port, which this socket then occupies for the whole
    // test.
    ASSERT_TRUE(taken.setLocalPort(0));
    setenv("KESTRO_SETUP_SOCKET_PORT", std::to_string(taken.localPort()).c_str(), 1);
    // Queued before the dialog is built, because its constructor already shows the message about
    // the port.
    env.script.answer(platform::Answer::Ok);
    {
        TfrmKestroDHCPSetup dialog;
        ASSERT_FALSE(env.script.messages().isEmpty());
        EXPECT_TRUE(env.script.messages().back().contains(QString::number(taken.localPort())));
        dialog.show();
        dialog.close();
        EXPECT_FALSE(dialog.isVisible());
    }

    setenv("KESTRO_SETUP_SOCKET_PORT", std::to_string(testsupport::FreeUdpPort()).c_str(), 1);
    camera.on(Kind::CommandRequest, Cmd::TriggerOutputDuration,
              [](const testsupport::ReceivedDatagram&) { return std::vector<Bytes>{}; });
    auto dialog = readDialog<TfrmKestroDHCPSetup>();
    dialog->show();
    dialog->btnUpdate->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutputDuration, 5000));
    ASSERT_TRUE(dialog->ChainBusy);
    // Unlike the plain dialog, the DHCP dialog lets itself be closed while it waits for the
    // camera.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

namespace {

// Builds a camera answer with an empty body. The length has to be a multiple of the block size,
// since the header holds it as a number of blocks: 160 bytes are 5 blocks of 32. Byte 2, where the
// hello's acknowledgement has its sub-command, stays 0.
Bytes answer(size_t length, uint8_t kind, uint8_t code)
{
    Bytes d(length, 0);
    d[0] = static_cast<uint8_t>(Block::PadFlag | (length / kBlockSize));
    d[1] = kind;
    d[3] = code;
    d[length - 1] = 1;
    return d;
}

// What the camera's acknowledgements would start: the trigger commands, the
// network write and its apply request.
size_t chainRequests(const FakeCamera& camera)
{
    // Counts the first and the last trigger command and the two setup requests, enough to show a
    // chain started or repeated at any of these points.
    return camera.received(Kind::CommandRequest, Cmd::MotionDetection).size() +
           camera.received(Kind::CommandRequest, Cmd::TriggerOutputDuration).size() +
           camera.received(Kind::SetupRequest, Setup::WriteNetwork).size() +
           camera.received(Kind::SetupRequest, Setup::Apply).size();
}

// Runs the same check for either dialog type and owns the dialog until it returns. An
// acknowledgement may move the chain only while that very step is waiting for it.
template <class Dialog>
void acknowledgementsNobodyAskedForMoveNothing(FakeCamera& camera, std::unique_ptr<Dialog> dialog)
{
    // Sent from the camera's own socket to the dialog's port, so the sender is right and a dialog
    // cannot turn these away by address.
    const auto fromCamera = [&](const Bytes& d) { camera.sendTo("127.0.0.1", dialog->udpSetup->localPort(), d); };
    // An idle dialog: the camera's own answers to nothing start nothing.
    for (const Bytes& stray :
         {answer(160, Kind::MailReply, Mail::WrittenCode), answer(128, Kind::SetupReply, SetupReplyCode::NetworkWritten),
          answer(32, Kind::CommandReply, CmdReply::MotionState), answer(32, Kind::CommandReply, CmdReply::TriggerInputState),
          answer(32, Kind::CommandReply, CmdReply::TriggerOutputState),
          answer(32, Kind::CommandReply, CmdReply::TriggerOutputDuration)})
        fromCamera(stray);
    platform::pumpFor(300);
    EXPECT_EQ(chainRequests(camera), 0u);
    EXPECT_FALSE(dialog->ChainBusy);

    // A copy of the acknowledgement the running chain waits for moves it on
    // once: one chain, one write of each.
    dialog->btnUpdate->click();
    // The fake camera answers the mail write as well, so the dialog gets this acknowledgement
    // twice and may act on it once.
    fromCamera(answer(160, Kind::MailReply, Mail::WrittenCode));
    ASSERT_TRUE(waitFor([&] { return !camera.received(Kind::SetupRequest, Setup::WriteNetwork).empty(); }));
    fromCamera(answer(128, Kind::SetupReply, SetupReplyCode::NetworkWritten));
    ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
    platform::pumpFor(300);
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::MotionDetection).size(), 1u);
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::TriggerOutputDuration).size(), 1u);
    EXPECT_EQ(camera.received(Kind::SetupRequest, Setup::WriteNetwork).size(), 1u);
    // At most one, because the DHCP dialog sends no apply request when nothing that needs a
    // restart has changed.
    EXPECT_LE(camera.received(Kind::SetupRequest, Setup::Apply).size(), 1u);
}

}  // namespace

TEST_F(KestroSetupTest, AcknowledgementsNobodyAskedForMoveNoChain)
{
    acknowledgementsNobodyAskedForMoveNothing(camera, readDialog<TfrmKestroSetup>());
}

TEST_F(KestroSetupTest, AcknowledgementsNobodyAskedForMoveNoDhcpChain)
{
    acknowledgementsNobodyAskedForMoveNothing(camera, readDialog<TfrmKestroDHCPSetup>());
}

// Fills nearly every control and compares the records sent byte by byte, first for the plain
// dialog and then for the DHCP one, so a field that is shifted, forgotten or left over from
// something else shows.
TEST_F(KestroSetupTest, UpdateWritesEachRecordWholeFromTheControls)
{
    uint8_t flag = 0;
    answerNetworkReads(camera, setup, &flag);
    auto cs = setup.settings();
    // The password in force is "old" while "sup1" is typed as the new one. The mail, command and
    // network records must carry the old one and the apply request the new one.
    cs.supervisorPassword = "old";
    cs.network.supervisorPassword = MakePassword("old");
    cs.network.infoServer = "kept.example.invalid";
    // Fills the boxes from left to right, taking one part off its own copy of the list each time,
    // so there must be at least as many parts as boxes.
    const auto type = [](std::initializer_list<QLineEdit*> edits, QStringList parts) {
        for (QLineEdit* e : edits)
            e->setText(parts.takeFirst());
    };
    for (const bool dhcp : {false, true}) {
        SCOPED_TRACE(dhcp ? "DHCP/PPPoE" : "first generation");
        // The round before left "sup1" with the camera, so both the camera and the program's side
        // are set back to "old".
        setup.setSettings(cs);
        SupervisorPassword = MakePassword("old");
        CameraPasswords::Grant(CameraEndpoint(CameraHost, CameraPort), SupervisorPassword);
        std::unique_ptr<TfrmKestroSetup> dialog;
        if (dhcp) {
            // The DNS boxes are filled through the DHCP dialog's own type before the pointer
            // becomes one to the base class, which serves the rest of the round.
            auto variant = readDialog<TfrmKestroDHCPSetup>();
            type({variant->editDNSA, variant->editDNSB, variant->editDNSC, variant->editDNSD}, {"10", "1", "0", "53"});
            variant->cbInfoServer->setEditText("info.example.invalid");
            dialog = std::move(variant);
        } else {
            dialog = readDialog<TfrmKestroSetup>();
            dialog->cbInfoServer->setEditText("127.0.0.1");
        }
        type({dialog->editIPA, dialog->editIPB, dialog->editIPC, dialog->editIPD}, {"10", "1", "2", "3"});
        type({dialog->editSubnetA, dialog->editSubnetB, dialog->editSubnetC, dialog->editSubnetD}, {"255", "255", "0", "0"});
        type({dialog->editGatewayA, dialog->editGatewayB, dialog->editGatewayC, dialog->editGatewayD}, {"10", "1", "0", "1"});
        // The trigger address is edited with the e-mail off, so this comes first. The mail record
        // is still sent whole: its switch is 0, and the server's name and address go back as read.
        dialog->cboxeMail->setChecked(false);
        type({dialog->editTriggerIPA, dialog->editTriggerIPB, dialog->editTriggerIPC, dialog->editTriggerIPD},
             {"10", "20", "30", "40"});
        dialog->editPort->setText("1500");
        dialog->editPublisherName->setText("Quay");
        dialog->editCameraName->setText("Gate");
        dialog->cbCategory->setCurrentIndex(5);
        type({dialog->editPublicPW, dialog->editConfirmPublicPW}, {"pub1", "pub1"});
        type({dialog->editSupervisorPW, dialog->editConfirmSupervisorPW}, {"sup1", "sup1"});
        dialog->cboxTriggerIn->setChecked(true);
        dialog->cboxTriggerOut->setChecked(false);
        dialog->rbHigh->setChecked(true);
        dialog->editTime->setText("9");
        dialog->editFrom->setText("from@example.invalid");
        dialog->editTo->setText("to@example.invalid");
        update(*dialog);
        ASSERT_EQ(dialog->sbSetup->currentMessage(), T(48));
        ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, 5000));

        using namespace testsupport;
        // The fields follow one another: password at 4 to 11, switch at 12, server address at 13
        // to 16, then sender, recipient and server name with 40 bytes each from 17, 57 and 97.
        EXPECT_TRUE(SameBytes(ExpectedRecord(160, 0x25, Kind::MailRequest, Mail::Write)
                                  .text(4, 8, "old")
                                  .byte(12, 0)
                                  .bytes(13, {127, 0, 0, 1})
                                  .text(17, 40, "from@example.invalid")
                                  .text(57, 40, "to@example.invalid")
                                  .text(97, 40, "localhost")
                                  .byte(159, 0),
                              OnlyOne(camera, Kind::MailRequest, Mail::Write)));
        // The value travels in byte 5 of each command: 1 or 0 for the boxes, '<' for high
        // sensitivity, and the plain number 9 for the seconds.
        const std::pair<uint8_t, uint8_t> commands[] = {{Cmd::MotionDetection, 1}, {Cmd::TriggerInput, 1},
                                                        {Cmd::TriggerOutput, 0},   {Cmd::MotionSensitivity, '<'},
                                                        {Cmd::TriggerOutputDuration, 9}};
        for (const auto& [sub, value] : commands)
            EXPECT_TRUE(SameBytes(Command(sub, "old").byte(5, value), OnlyOne(camera, Kind::CommandRequest, sub)))
                << int(sub);
        // The first cameras keep the registered info server's address where
        // the DHCP cameras keep their DNS server, and have no name at 101:
        // those bytes go back as read.
        const uint8_t at24[2][4] = {{127, 0, 0, 1}, {10, 1, 0, 53}};
        const auto& a = at24[dhcp ? 1 : 0];
        EXPECT_TRUE(SameBytes(NetworkWrite{.passwordInForce = "old",
                                           .addresses = {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 1, a[0], a[1], a[2], a[3]},
                                           .triggerIp = {10, 20, 30, 40},
                                           .publicPassword = "pub1",
                                           .supervisorPassword = "sup1",
                                           .publisher = "Quay",
                                           .camera = "Gate",
                                           .port = 1500,
                                           .category = 5,
                                           .infoServer = dhcp ? "info.example.invalid" : "kept.example.invalid"}
                                  .record(),
                              OnlyOne(camera, Kind::SetupRequest, Setup::WriteNetwork)));
        // By now the camera has stored the network record with its new supervisor password, so the
        // request that follows has to carry "sup1".
        EXPECT_TRUE(SameBytes(ApplyRequest("sup1"), OnlyOne(camera, Kind::SetupRequest, Setup::Apply)));
        // OnlyOne expects a single request of each kind, so this round's must not remain for the
        // next.
        camera.clearReceived();
    }
}
