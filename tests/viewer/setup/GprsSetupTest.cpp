/*
 * Drives the GPRS setup dialog against a fake camera on loopback and checks both sides: what the
 * controls show after a read, and which datagrams an update sends. The fixture points the link
 * globals at the camera and seeds its stored settings; building a dialog then starts the read
 * chain. Tests change the camera through setup.setSettings before the read that should see it, and
 * look at setup.settings after a write. Dialog and camera talk through events, so a test pumps the
 * event loop until a status text, a flag or a received request shows that the step is over.
 */
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/support/ExpectedRecord.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/SetupWidgets.h"
#include "viewer/setup/TfrmKestroGPRSSetup.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::Bytes;
using testsupport::T;

namespace {

class GprsSetupTest : public testing::Test {
protected:
    // The globals and the seeded settings have to be in place before a dialog is built, because
    // its constructor already starts reading. No dialog is built here, so a test can still change
    // the settings first.
    GprsSetupTest() : setup(camera)
    {
        CameraHost = "127.0.0.1";
        CameraPort = camera.port();
        PublicPassword = MakePassword("");
        SupervisorPassword = MakePassword("");
        PasswordPromptReason = PasswordReasonSupervisor;
        auto cs = setup.settings();
        cs.gprs.ispPhone = "0800123";
        cs.gprs.ispLoginName = "user";
        cs.gprs.ispLoginPassword = "secret";
        cs.gprs.callerIdCheck = true;
        cs.gprs.callerId = "555";
        cs.gprs.smsOnTrigger = false;
        cs.gprs.smsPhone = "777";
        cs.gprs.autoClose = true;
        // 200 does not fit a signed byte, where it would turn into -56, so the minutes also show
        // that the value stays unsigned on its way to the edit and back.
        cs.gprs.autoCloseMinutes = 200;
        cs.status.startHour = cs.status.startMinute = cs.status.endHour = cs.status.endMinute = Bcd{0};
        cs.status.guardMode = 1;
        cs.network.triggerIp = Address{192, 168, 0, 9};
        // Address, mask and port differ from the loopback endpoint the viewer really uses. A write
        // that filled them from the connection instead of from the network read would show up in
        // the comparisons.
        cs.network.cameraIp = Address{10, 0, 0, 7};
        cs.network.subnetMask = Address{255, 255, 0, 0};
        cs.network.port = 0x1234;
        setup.setSettings(cs);
    }

    // Keeps the event loop running while it waits, since replies and timers would not be handled
    // during a plain sleep. The result is false when `ms` runs out before `done` holds.
    static bool waitFor(const std::function<bool()>& done, int ms = 5000) { return platform::pumpUntil(done, ms); }

    // Returns a dialog whose read chain has finished, which T(47) in the status bar marks. It uses
    // EXPECT because a fatal gtest assertion needs a function returning void, so after a timeout
    // the caller still gets the dialog.
    std::unique_ptr<TfrmKestroGPRSSetup> readDialog()
    {
        auto dialog = std::make_unique<TfrmKestroGPRSSetup>(nullptr, services);
        EXPECT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
        return dialog;
    }

    // Clicks Update and returns when the writes are over. That shows in one of two ways: ChainBusy
    // is cleared when nothing has to be applied, or timerWaitReset runs when an apply request
    // starts the countdown. ChainBusy is checked right after the click, since the wait would
    // otherwise succeed at once for an update that never started.
    void update(TfrmKestroGPRSSetup& dialog)
    {
        dialog.btnUpdate->click();
        ASSERT_TRUE(dialog.ChainBusy);
        ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy || dialog.timerWaitReset->isActive(); }));
    }

    // Kind and sub of each datagram the camera got, in order of arrival. To see only what an
    // action sent, take camera.received().size() before it and pass that as `skip`; a `skip` at or
    // past the end gives an empty list.
    std::vector<std::pair<uint8_t, uint8_t>> requests(size_t skip = 0) const
    {
        std::vector<std::pair<uint8_t, uint8_t>> out;
        const auto all = camera.received();
        for (size_t i = skip; i < all.size(); ++i)
            out.emplace_back(all[i].kind(), all[i].sub());
        return out;
    }

    testsupport::ViewerTestEnvironment env;
    testsupport::TestMainWindowServices services;
    // setup is constructed from camera, so camera must stay declared before it: members are built
    // in declaration order and destroyed in reverse.
    testsupport::FakeCamera camera;
    testsupport::FakeSetupCamera setup;
};

}  // namespace

// The read chain sends its requests one after the other, and Update stays disabled until the
// network record, the last one, has arrived.
TEST_F(GprsSetupTest, ReadChainAsksGprsStatusNetworkAndOnlyThenAllowsUpdate)
{
    // The delay holds the answers back, so the reading text and the disabled button can still be
    // observed before the chain ends.
    setup.setDelayMs(100);
    auto dialog = std::make_unique<TfrmKestroGPRSSetup>(nullptr, services);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(215));
    EXPECT_FALSE(dialog->btnUpdate->isEnabled());
    // Update before the network read would write what the dialog never
    // learnt: it is not even offered.
    dialog->btnUpdate->click();
    ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
    EXPECT_TRUE(dialog->btnUpdate->isEnabled());

    // This also proves that the click on the disabled button sent nothing: a write would appear as
    // an extra entry.
    EXPECT_EQ(requests(), (std::vector<std::pair<uint8_t, uint8_t>>{
                              {Kind::GprsRequest, Gprs::Read},
                              {Kind::CommandRequest, Cmd::StatusQuery},
                              {Kind::SetupRequest, Setup::ReadNetwork}}));
    const auto all = camera.received();
    EXPECT_EQ(all[0].data.size(), 128u);
    EXPECT_EQ(all[0].byte(0), 0x24);
    EXPECT_EQ(all[0].byte(127), 1);
    EXPECT_EQ(all[2].byte(12), 4);
    EXPECT_EQ(all[2].byte(13), 1);

    EXPECT_EQ(dialog->editISPPhoneNo->text(), "0800123");
    EXPECT_EQ(dialog->editISPLoginName->text(), "user");
    EXPECT_EQ(dialog->editISPLoginPassword->text(), "secret");
    EXPECT_TRUE(dialog->cbEnableCheckCallerID->isChecked());
    EXPECT_EQ(dialog->editCallerID->text(), "555");
    EXPECT_FALSE(dialog->cbEnableSMSFunction->isChecked());
    EXPECT_TRUE(dialog->cbEnableAutoDisconnect->isChecked());
    EXPECT_EQ(dialog->editAutoCloseTime->text(), "200");
    EXPECT_EQ(dialog->editTriggerIPA->text(), "192");
    EXPECT_EQ(dialog->editTriggerIPD->text(), "9");
    EXPECT_EQ(dialog->cbInfoServer->currentText(), "");
    // The ISP login fields take what the record can carry.
    EXPECT_EQ(dialog->editISPLoginName->typingLimit(), 16);
    // 16 is the width of both fields in the record: the name takes bytes 36 to 51 and the password
    // bytes 52 to 67.
    EXPECT_EQ(dialog->editISPLoginPassword->typingLimit(), 16);
}

// An update sends four records in a fixed order. Values without a control in the dialog, such as
// the camera's own address, must return as they were read, because a record is written as a whole.
TEST_F(GprsSetupTest, UpdateWritesTheFourRecordsAndKeepsWhatTheDialogDoesNotShow)
{
    auto dialog = readDialog();
    // Serves as the index of the first datagram the update sends; the four writes then sit at
    // reads to reads + 3.
    const size_t reads = camera.received().size();
    // 16 characters here and 24 in the phone number fill their fields to the last byte and leave
    // no room for a terminating zero, so neither side may rely on one or cut the last character.
    dialog->editISPLoginName->setText("abcdefghijklmnop");
    dialog->editISPPhoneNo->setText("123456789012345678901234");
    dialog->cbEnableAutoDisconnect->setChecked(false);
    dialog->cbEnableSMSFunction->setChecked(true);
    dialog->editCameraName->setText("Gate");
    update(*dialog);

    EXPECT_EQ(requests(reads), (std::vector<std::pair<uint8_t, uint8_t>>{
                                   {Kind::GprsRequest, Gprs::Write},
                                   {Kind::CommandRequest, Cmd::SecuritySettings},
                                   {Kind::CommandRequest, Cmd::ScheduleClock},
                                   {Kind::SetupRequest, Setup::WriteNetwork}}));
    // Only the camera name changed: no apply request, done at once.
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    EXPECT_FALSE(dialog->timerWaitReset->isActive());
    EXPECT_TRUE(dialog->btnUpdate->isEnabled());
    EXPECT_TRUE(dialog->btnRead->isEnabled());

    const auto all = camera.received();
    const auto& gprs = all[reads].data;
    // Byte 118 is the auto-close switch and byte 119 its minutes. Clearing the switch must not
    // clear the minutes.
    EXPECT_EQ(gprs[118], 0);
    EXPECT_EQ(gprs[119], 200) << "auto-close minutes are left as read while auto close is off";
    // Byte 93 is the SMS switch, which the seeded settings had off.
    EXPECT_EQ(gprs[93], 1);
    const auto& network = all[reads + 3].data;
    EXPECT_EQ(std::vector<uint8_t>(network.begin() + 28, network.begin() + 32),
              (std::vector<uint8_t>{0xC0, 0xA8, 0x00, 0x09}));
    // Addresses and port go back as the camera sent them.
    EXPECT_EQ(std::vector<uint8_t>(network.begin() + 12, network.begin() + 18),
              (std::vector<uint8_t>{10, 0, 0, 7, 255, 255}));
    // The port goes out high byte first, so 0x1234 is 0x12 followed by 0x34.
    EXPECT_EQ(network[96], 0x12);
    EXPECT_EQ(network[97], 0x34);

    const auto cs = setup.settings();
    EXPECT_EQ(cs.gprs.ispLoginName, "abcdefghijklmnop");
    EXPECT_EQ(cs.gprs.ispPhone, "123456789012345678901234");
    EXPECT_EQ(cs.gprs.smsOnTrigger, true);
    EXPECT_EQ(cs.network.cameraName, "Gate");
    EXPECT_EQ(cs.network.port, 0x1234);
}

// Changes the controls of all the record groups at once and compares whole records, so a byte
// written to the wrong place is caught as well as a missing one.
TEST_F(GprsSetupTest, UpdateWritesEachRecordWholeFromTheControls)
{
    auto cs = setup.settings();
    cs.supervisorPassword = "old";
    cs.status.guardMode = 0;
    setup.setSettings(cs);
    // The viewer has to hold the password the camera now expects, and it is granted for this
    // endpoint too. The later records are compared against "old", so it must stay the password in
    // force throughout the writes.
    SupervisorPassword = MakePassword("old");
    CameraPasswords::Grant(CameraEndpoint(CameraHost, CameraPort), SupervisorPassword);
    setup.setRestartMs(0);
    auto dialog = readDialog();
    // With both flags cleared, checking the trigger sources below opens no hint box, for which
    // this test has queued no answer.
    dialog->OptionalDeviceHint = dialog->TriggerSourceHint = false;
    dialog->editISPPhoneNo->setText("0912345678");
    dialog->editISPLoginName->setText("isp-user");
    dialog->editISPLoginPassword->setText("isp-pass");
    dialog->cbEnableCheckCallerID->setChecked(true);
    dialog->editCallerID->setText("0800");
    dialog->cbEnableSMSFunction->setChecked(true);
    dialog->editSMSPhoneNo->setText("0999");
    dialog->cbEnableAutoDisconnect->setChecked(true);
    dialog->editAutoCloseTime->setText("45");
    dialog->cboxMotionDetect->setChecked(true);
    dialog->rgSensitivity->setItemIndex(0);
    dialog->cboxTriggerIn->setChecked(true);
    dialog->cboxOptionalDevice[2]->setChecked(true);
    dialog->rgTrigger[2]->setItemIndex(1);
    dialog->editTriggerOutTime->setText("12");
    dialog->rbDaily->click();
    // The list index is the hour or minute itself, but it travels as BCD: index 15 is sent as 0x15
    // and index 40 as 0x40. The time lag is sent as a plain number, so 33 stays 33.
    dialog->cbStartHour->setCurrentIndex(6);
    dialog->cbStartMin->setCurrentIndex(15);
    dialog->cbEndHour->setCurrentIndex(18);
    dialog->cbEndMin->setCurrentIndex(40);
    dialog->editTimeLag->setText("33");
    dialog->cboxUsePCTime->setChecked(true);
    for (auto [e, part] : {std::pair{dialog->editTriggerIPA, "10"}, {dialog->editTriggerIPB, "0"},
                           {dialog->editTriggerIPC, "0"}, {dialog->editTriggerIPD, "99"}})
        e->setText(part);
    dialog->editPublisherName->setText("Quay");
    dialog->editCameraName->setText("Gate");
    dialog->cbCategory->setCurrentIndex(9);
    dialog->cbInfoServer->setEditText("info.example.invalid");
    // Each password is typed into both edits of its pair, since an update stops when the two
    // differ.
    for (QLineEdit* e : {dialog->editPublicPW, dialog->editConfirmPublicPW})
        e->setText("gp");
    for (QLineEdit* e : {dialog->editSupervisorPW, dialog->editConfirmSupervisorPW})
        e->setText("gs");
    // Drops the read requests, so that OnlyOne and the wait for the apply request see just what
    // the update sends.
    camera.clearReceived();
    // The record carries the PC's time, taken at some moment during the update. The two times
    // bracket that moment, and the schedule record may match any second between them.
    const QDateTime before = QDateTime::currentDateTime();
    update(*dialog);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_TRUE(dialog->timerWaitReset->isActive());
    ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, 5000));

    using namespace testsupport;
    // The text fields and switches follow each other without gaps: 4 + 8 = 12 starts the phone
    // number, 12 + 24 = 36 the login name, 36 + 16 = 52 the login password and 52 + 16 = 68 the
    // caller ID switch.
    EXPECT_TRUE(SameBytes(ExpectedRecord(128, 0x24, Kind::GprsRequest, Gprs::Write)
                              .text(4, 8, "old")
                              .text(12, 24, "0912345678")
                              .text(36, 16, "isp-user")
                              .text(52, 16, "isp-pass")
                              .byte(68, 1)
                              .text(69, 24, "0800")
                              .byte(93, 1)
                              .text(94, 24, "0999")
                              .bytes(118, {1, 45}),
                          OnlyOne(camera, Kind::GprsRequest, Gprs::Write)));
    EXPECT_TRUE(SameBytes(SecurityWrite("old", {1, 1, 0, 12, '<', 0}),
                          OnlyOne(camera, Kind::CommandRequest, Cmd::SecuritySettings)));
    EXPECT_TRUE(SameBytesAtSomeSecond(
        before, after, [] { return ScheduleWrite("old", {0x06, 0x15, 0x18, 0x40, 33}, 0x04, 0x04); },
        OnlyOne(camera, Kind::CommandRequest, Cmd::ScheduleClock)));
    // Addresses and port go back as read.
    EXPECT_TRUE(SameBytes(NetworkWrite{.passwordInForce = "old",
                                       .addresses = {10, 0, 0, 7, 255, 255, 0, 0, 192, 168, 0, 1, 192, 168, 0, 1},
                                       .triggerIp = {10, 0, 0, 99},
                                       .publicPassword = "gp",
                                       .supervisorPassword = "gs",
                                       .publisher = "Quay",
                                       .camera = "Gate",
                                       .port = 0x1234,
                                       .category = 9,
                                       .infoServer = "info.example.invalid"}
                              .record(),
                          OnlyOne(camera, Kind::SetupRequest, Setup::WriteNetwork)));
    // The writes carry "old", but the apply request follows the network record that set the new
    // supervisor password, so it has to carry "gs".
    EXPECT_TRUE(SameBytes(ApplyRequest("gs"), OnlyOne(camera, Kind::SetupRequest, Setup::Apply)));
}

// A new trigger IP or a new info server is enough by itself to make the update send an apply
// request. The dialog then keeps Read and Update disabled and counts down before it reports
// success.
TEST_F(GprsSetupTest, ChangedTriggerIpOrInfoServerAppliesAndCountsDown)
{
    const std::vector<std::function<void(TfrmKestroGPRSSetup&)>> changes = {
        [](TfrmKestroGPRSSetup& d) { d.editTriggerIPD->setText("10"); },
        [](TfrmKestroGPRSSetup& d) { d.cbInfoServer->setEditText(T(371)); },
    };
    setup.setRestartMs(0);
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this, the apply request of the first round would satisfy the wait in the second.
        camera.clearReceived();
        // Each round reads into a new dialog, so the second starts from the trigger IP the first
        // one stored and differs from the camera only in the info server.
        auto dialog = readDialog();
        changes[i](*dialog);
        update(*dialog);
        ASSERT_TRUE(waitFor([&] { return !camera.received(Kind::SetupRequest, Setup::Apply).empty(); }));
        EXPECT_FALSE(dialog->btnUpdate->isEnabled());
        EXPECT_FALSE(dialog->btnRead->isEnabled());
        // From here the test makes the ticks itself. A real tick arriving in between would move
        // the count and break the expected texts.
        dialog->timerWaitReset->stop();
        // Seven ticks show 7 down to 1; the eighth, after the loop, reports success and frees the
        // buttons.
        for (int left = 7; left >= 1; --left) {
            dialog->timerWaitResetTimer();
            EXPECT_EQ(dialog->sbSetup->currentMessage(), T(347) + "  " + QString::number(left) + T(23));
        }
        dialog->timerWaitResetTimer();
        EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
        EXPECT_FALSE(dialog->ChainBusy);
        EXPECT_TRUE(dialog->btnUpdate->isEnabled());
    }
}

// Input is checked before the first write, so a bad field cannot leave the camera with only some
// of its records updated.
TEST_F(GprsSetupTest, BadInputStopsUpdateBeforeAnythingGoesOut)
{
    // `set` spoils one field, `text` is the number of the message that must appear, and `focus`
    // names the control the user is sent back to.
    struct Case {
        const char* what;
        std::function<void(TfrmKestroGPRSSetup&)> set;
        int text;
        std::function<QWidget*(TfrmKestroGPRSSetup&)> focus;
    };
    // Minutes and time lag each travel in one byte, so 255 is the largest value and 256 the first
    // one refused. For a password pair the confirm edit is changed, yet the focus goes to the
    // first edit of the pair.
    const std::vector<Case> cases = {
        {"trigger IP part empty",
         [](auto& d) {
             // The trigger IP edits are enabled only while a trigger source is active, so one is
             // switched on before the part is emptied.
             d.cboxMotionDetect->setChecked(true);
             d.editTriggerIPC->setText("");
         },
         29,
         [](auto& d) { return d.editTriggerIPC; }},
        {"trigger-out seconds not a number", [](auto& d) { d.editTriggerOutTime->setText("x"); }, 343,
         [](auto& d) { return d.editTriggerOutTime; }},
        {"time lag above 255", [](auto& d) { d.editTimeLag->setText("300"); }, 341,
         [](auto& d) { return d.editTimeLag; }},
        {"auto-close minutes not a number", [](auto& d) { d.editAutoCloseTime->setText("abc"); }, 343,
         [](auto& d) { return d.editAutoCloseTime; }},
        {"auto-close minutes above 255", [](auto& d) { d.editAutoCloseTime->setText("256"); }, 341,
         [](auto& d) { return d.editAutoCloseTime; }},
        {"supervisor pair differs", [](auto& d) { d.editConfirmSupervisorPW->setText("x"); }, 53,
         [](auto& d) { return d.editSupervisorPW; }},
        {"public pair differs", [](auto& d) { d.editConfirmPublicPW->setText("x"); }, 54,
         [](auto& d) { return d.editPublicPW; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = readDialog();
        dialog->show();
        const size_t reads = camera.received().size();
        const auto shown = env.script.messages().size();
        c.set(*dialog);
        // The answer is queued before the click because the message is shown, and must be
        // answered, while click() is still running.
        env.script.answer(platform::Answer::Ok);
        dialog->btnUpdate->click();
        ASSERT_EQ(env.script.messages().size(), shown + 1);
        EXPECT_EQ(env.script.messages().back(), T(c.text));
        EXPECT_EQ(dialog->focusWidget(), c.focus(*dialog));
        EXPECT_FALSE(dialog->ChainBusy);
        EXPECT_TRUE(dialog->btnUpdate->isEnabled());
        // Gives a datagram sent by mistake time to arrive; without the wait the count could match
        // simply because it was taken too early.
        platform::pumpFor(50);
        EXPECT_EQ(camera.received().size(), reads) << "nothing may go out";
    }
}

TEST_F(GprsSetupTest, RefusedGprsRequestGoesAgainWithTheNewPassword)
{
    // During a read the read repeats; during an update the write repeats and
    // the user's edits stay.
    auto cs = setup.settings();
    // The camera now wants a password the viewer does not hold, so the first request is refused
    // and the viewer has to ask for one.
    cs.supervisorPassword = "sup";
    setup.setSettings(cs);
    services.passwordAnswers = {QString("sup")};
    auto dialog = readDialog();
    const auto reads = camera.received(Kind::GprsRequest, Gprs::Read);
    // One refused request and one repeat. Byte 4 is where the password field starts, so the 's' of
    // "sup" shows that the repeat carries the new answer.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].byte(4), 's');
    EXPECT_EQ(dialog->editISPLoginName->text(), "user");

    // The password changes again between read and update, so this time the first write is the one
    // refused.
    cs = setup.settings();
    cs.supervisorPassword = "new";
    setup.setSettings(cs);
    services.passwordAnswers = {QString("new")};
    dialog->editISPLoginName->setText("mine");
    dialog->editPublicPW->setText("");
    dialog->editConfirmPublicPW->setText("");
    dialog->btnUpdate->click();
    ASSERT_TRUE(waitFor([&] { return camera.received(Kind::GprsRequest, Gprs::Write).size() == 2; }));
    EXPECT_EQ(camera.received(Kind::GprsRequest, Gprs::Write)[1].byte(4), 'n');
    // The security record is sent only after the GPRS write has been accepted, so its arrival
    // shows that the chain went on.
    ASSERT_TRUE(waitFor([&] { return !camera.received(Kind::CommandRequest, Cmd::SecuritySettings).empty(); }));
    EXPECT_EQ(dialog->editISPLoginName->text(), "mine");
    EXPECT_EQ(setup.settings().gprs.ispLoginName, "mine");
    // Still the two reads from before: a refused write must not start the read chain again, which
    // would overwrite the user's edits.
    EXPECT_EQ(camera.received(Kind::GprsRequest, Gprs::Read).size(), 2u);
}

TEST_F(GprsSetupTest, OneBudgetRunsFromTheGprsWrite)
{
    auto dialog = readDialog();
    // The answer to the GPRS write is withheld, so the update stays waiting at its first step.
    setup.dropAnswers(1);
    // Stopped first, so that finding it active after the write proves the update started it.
    dialog->timerWait->stop();
    dialog->btnUpdate->click();
    ASSERT_TRUE(waitFor([&] { return !camera.received(Kind::GprsRequest, Gprs::Write).empty(); }));
    EXPECT_TRUE(dialog->timerWait->isActive());
    dialog->timerWait->stop();
    // Ticks are made by hand to avoid the real wait. After ten without an answer the chain gives
    // up with T(52), and Update can be used again.
    for (int tick = 0; tick < 10; ++tick)
        dialog->timerWaitTimer();
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(52));
    EXPECT_FALSE(dialog->ChainBusy);
    EXPECT_TRUE(dialog->btnUpdate->isEnabled());
    // Closing is allowed at any time.
    dialog->show();
    dialog->btnUpdate->click();
    EXPECT_TRUE(dialog->ChainBusy);
    dialog->btnExit->click();
    EXPECT_FALSE(dialog->isVisible());
}

// The caption shows the state the camera last reported, not the one asked for, so it may change
// only when the answer arrives.
TEST_F(GprsSetupTest, ManualTriggerCaptionFollowsTheCameraAnswerOnly)
{
    auto cs = setup.settings();
    cs.status.triggerOutputOn = true;
    setup.setSettings(cs);
    auto dialog = readDialog();
    EXPECT_EQ(dialog->btnManuallyTriggerOut->text(), T(338));
    dialog->editTriggerOutTime->setText("9");
    dialog->btnManuallyTriggerOut->click();
    // Checked before any event is handled: the request has been made, but no answer can have been
    // processed yet.
    EXPECT_EQ(dialog->btnManuallyTriggerOut->text(), T(338));
    ASSERT_TRUE(waitFor([&] { return dialog->btnManuallyTriggerOut->text() == T(337); }));
    const auto sent = camera.received(Kind::CommandRequest, Cmd::TriggerOutputs);
    ASSERT_EQ(sent.size(), 1u);
    // Byte 5 carries the seconds from the edit and byte 15 the state asked for, here 0 because the
    // output was on.
    EXPECT_EQ(sent[0].byte(5), 9);
    EXPECT_EQ(sent[0].byte(15), 0);
    EXPECT_EQ(setup.settings().status.triggerOutputOn, false);
}

TEST_F(GprsSetupTest, TriggerSourcesDriveSensitivityTriggerIpAndOneTimeHints)
{
    auto cs = setup.settings();
    // With every source off at the start, each enabled control below can be put down to the box
    // just checked.
    cs.status.motionDetection = false;
    cs.status.triggerInput = false;
    cs.status.enableBits = 0;
    cs.status.guardMode = 1;
    setup.setSettings(cs);
    auto dialog = readDialog();
    EXPECT_FALSE(dialog->rgSensitivity->isEnabled());
    EXPECT_FALSE(dialog->editTriggerIPA->isEnabled());

    dialog->cboxTriggerIn->setChecked(true);
    EXPECT_TRUE(dialog->editTriggerIPA->isEnabled());
    EXPECT_FALSE(dialog->rgSensitivity->isEnabled()) << "device #1 leaves the sensitivity alone";
    EXPECT_TRUE(env.script.messages().isEmpty()) << "no hint while the guard runs always";
    // Unchecked again, so that the optional device is the only active source when its effect on
    // the sensitivity is checked.
    dialog->cboxTriggerIn->setChecked(false);

    // The first optional device brings up both hints in one click, so two answers are queued. The
    // second device must bring up none, and no answer is left for it.
    env.script.answer(platform::Answer::Ok).answer(platform::Answer::Ok);
    dialog->cboxOptionalDevice[2]->setChecked(true);
    EXPECT_EQ(env.script.messages(), QStringList({T(344), T(345)}));
    EXPECT_TRUE(dialog->rgSensitivity->isEnabled());
    EXPECT_TRUE(dialog->rgTrigger[2]->isEnabled());
    dialog->cboxOptionalDevice[3]->setChecked(true);
    EXPECT_EQ(env.script.messages().size(), 2);
}

// The weekday is worked out from the date and not copied from the camera.
TEST_F(GprsSetupTest, ScheduleAndClockWriteTheDateShownWithItsWeekday)
{
    auto cs = setup.settings();
    cs.status.startHour = Bcd{0x07};
    cs.status.startMinute = Bcd{0x45};
    // 2024-02-29 was a Thursday.
    cs.status.year = Bcd{0x24};
    cs.status.month = Bcd{0x02};
    cs.status.day = Bcd{0x29};
    // Wrong on purpose: the date is a Thursday. The list counts from Monday as 0 and shows index
    // 3, while the record counts from Monday as 1 and gets 4.
    cs.status.weekday = 1;
    cs.status.hour = Bcd{0x12};
    cs.status.minute = Bcd{0};
    cs.status.second = Bcd{0};
    setup.setSettings(cs);
    auto dialog = readDialog();
    EXPECT_EQ(dialog->editCamYear->text(), "2024");
    EXPECT_EQ(dialog->cbWeek->currentIndex(), 3);
    update(*dialog);
    const auto sent = camera.received(Kind::CommandRequest, Cmd::ScheduleClock);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].byte(15), 0x07);
    EXPECT_EQ(sent[0].byte(16), 0x45);
    // The edit shows 2024, but the record takes back only the two BCD digits, 0x24.
    EXPECT_EQ(sent[0].byte(20), 0x24);
    EXPECT_EQ(sent[0].byte(21), 0x02);
    EXPECT_EQ(sent[0].byte(22), 0x29);
    EXPECT_EQ(sent[0].byte(23), 4);
}
