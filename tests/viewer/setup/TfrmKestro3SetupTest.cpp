/*
 * Drives the setup dialog against a simulated camera and checks both ends: what the widgets show
 * after a read, and which bytes the camera receives on an update. A test usually changes a copy of
 * the simulated settings, puts it back with setSettings, opens the dialog through readDialog and
 * then clicks Update. An update is a chain of requests in which an answer releases the next
 * request, so the tests wait on ChainBusy or the status text. Scripted answers must be queued
 * before the step that raises a prompt. CameraPort and SupervisorPassword are shared globals that
 * an update can change.
 */
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "tests/support/ExpectedRecord.h"
#include "tests/viewer/setup/HeldNames.h"
#include "tests/viewer/setup/Kestro3Fixture.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupWidgets.h"
#include "viewer/setup/TfrmKestro3Setup.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::Bytes;
using testsupport::T;

namespace {

class Kestro3SetupTest : public testsupport::Kestro3Fixture {
protected:
    // Runs an update chain to its end.
    void update(TfrmKestro3Setup& dialog)
    {
        dialog.btnUpdate->click();
        // The chain must be busy as soon as the click returns; without this check a refused update
        // would pass the wait at once. A failed ASSERT leaves only this helper, so the calling
        // test runs on and needs checks of its own.
        ASSERT_TRUE(dialog.ChainBusy);
        ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy; }, 15000));
    }

    // The kinds and sub-commands of the requests after the read chain.
    std::vector<std::pair<uint8_t, uint8_t>> writes(size_t skip) const
    {
        // The requests are kept in the order they arrived, so skip is simply the number counted
        // before the step under test; 0 gives the read chain itself.
        std::vector<std::pair<uint8_t, uint8_t>> out;
        const auto all = camera.received();
        for (size_t i = skip; i < all.size(); ++i)
            out.emplace_back(all[i].kind(), all[i].sub());
        return out;
    }

};

}  // namespace

TEST_F(Kestro3SetupTest, ReadChainFillsBothPages)
{
    auto cs = setup.settings();
    cs.mail.mailOn = true;
    cs.mail.serverAddress = Address{10, 0, 0, 25};
    cs.mail.serverName = "mail.example.invalid";
    // Mail addresses may come with or without angle brackets; the edits show both without them.
    cs.mail.from = "<cam@example.invalid>";
    cs.mail.to = "ops@example.invalid";
    // Formats and sensitivities are stored as characters and shown by position: 'A' is item 1 and
    // 'B' item 2 of the format group, '=' is item 1 and '>' item 2 of the sensitivity group.
    cs.mail.pictureFormat = 'A';
    cs.mail.attachments = 7;
    cs.status.motionDetection = true;
    cs.motionUpon.detectionOn = 1;
    cs.motionUpon.mode = MotionUponTriggerRecord::ModeOrdinary;
    cs.motionUpon.frameIntervalMs = 250;
    // Above 2147483647, so the value has to stay unsigned all the way to the edit's text.
    cs.motionUpon.durationSeconds = 4000000000u;
    cs.status.triggerOutputOn = true;
    cs.status.triggerOutSeconds = 12;
    cs.status.sensitivity = '>';
    cs.status.guardMode = 0;
    // Clock and guard times are packed decimal, one digit to each half byte: 0x23 reads as 23
    // rather than 35, and year 0x04 is shown as 2004.
    cs.status.startHour = Bcd{0x07};
    cs.status.startMinute = Bcd{0x30};
    cs.status.endHour = Bcd{0x23};
    cs.status.endMinute = Bcd{0x59};
    cs.status.timeLag = 200;
    cs.status.year = Bcd{0x04};
    cs.status.month = Bcd{0x03};
    cs.status.day = Bcd{0x09};
    // Weekdays count from 1 for Monday while the box counts from 0, so Tuesday 9 March 2004 is 2
    // here and index 1 below.
    cs.status.weekday = 2;
    cs.status.hour = Bcd{0x07};
    cs.status.minute = Bcd{0x05};
    cs.status.second = Bcd{0x00};
    // Bit n belongs to device n. 0x81 enables devices 0 and 7, 0x80 selects item 1 for device 7,
    // and a device that is not enabled has its trigger group greyed out, as rgTrigger[1] shows.
    cs.status.polarityBits = 0x80;
    cs.status.enableBits = 0x81;
    cs.network.triggerIp = Address{10, 1, 2, 3};
    cs.network.port = 1024;
    setup.setSettings(cs);

    auto dialog = readDialog();
    const auto reads = writes(0);
    ASSERT_GE(reads.size(), 4u);
    EXPECT_EQ(reads[0], std::pair(Kind::MailRequest, Mail::Read));
    EXPECT_EQ(camera.received().front().data.size(), 256u);
    EXPECT_EQ(camera.received().front().data[0], 0x25);
    EXPECT_EQ(reads[1], std::pair(Kind::CommandRequest, Cmd::StatusQuery));

    EXPECT_TRUE(dialog->cboxeMail->isChecked());
    EXPECT_EQ(dialog->editFrom->text(), "cam@example.invalid");
    EXPECT_EQ(dialog->editTo->text(), "ops@example.invalid");
    EXPECT_EQ(dialog->editMailServer->text(), "mail.example.invalid");
    EXPECT_EQ(dialog->MailServerAddress, "10.0.0.25");
    EXPECT_EQ(dialog->rgImageFormat->itemIndex(), 1);
    EXPECT_EQ(dialog->editAttachNum->text(), "7");
    EXPECT_TRUE(dialog->cboxMotionDetect->isChecked());
    EXPECT_TRUE(dialog->RadioButtonSpeedPer->isChecked());
    EXPECT_EQ(dialog->EditIntervalPer->text(), "0.25");
    EXPECT_EQ(dialog->EditMotionDetectUponTime1->text(), "4000000000");
    EXPECT_EQ(dialog->btnManuallyTriggerOut->text(), T(338));
    EXPECT_EQ(dialog->editTriggerOutTime->text(), "12");
    EXPECT_EQ(dialog->editTimeLag->text(), "200");
    EXPECT_EQ(dialog->rgSensitivity->itemIndex(), 2);
    EXPECT_TRUE(dialog->rbDaily->isChecked());
    EXPECT_EQ(dialog->cbStartHour->currentText(), "07");
    EXPECT_EQ(dialog->cbStartMin->currentText(), "30");
    EXPECT_EQ(dialog->cbEndMin->currentText(), "59");
    EXPECT_EQ(dialog->editCamYear->text(), "2004");
    EXPECT_EQ(dialog->editCamMonth->text(), "03");
    EXPECT_EQ(dialog->cbWeek->currentIndex(), 1);
    EXPECT_TRUE(dialog->cboxOptionalDevice[0]->isChecked());
    EXPECT_TRUE(dialog->cboxOptionalDevice[7]->isChecked());
    EXPECT_EQ(dialog->rgTrigger[7]->itemIndex(), 1);
    EXPECT_EQ(dialog->rgTrigger[0]->itemIndex(), 0);
    EXPECT_TRUE(dialog->rgTrigger[7]->isEnabled());
    EXPECT_FALSE(dialog->rgTrigger[1]->isEnabled());
    EXPECT_EQ(dialog->editTriggerIPD->text(), "3");
    EXPECT_EQ(dialog->editPort->text(), "1024");
    EXPECT_TRUE(dialog->btnUpdate->isEnabled());
    EXPECT_TRUE(dialog->timerPCTime->isActive());
}

TEST_F(Kestro3SetupTest, UpdateOfNothingWritesEveryFieldBackInOrderWithoutApply)
{
    auto cs = setup.settings();
    // Long values show whether an edit or a record on the way cuts them. The 32 characters of the
    // subject and the 16 of the mail password take up their whole fields, leaving no room for a
    // closing zero byte.
    cs.network.publisherName = QString(24, 'P');
    cs.network.cameraName = QString(24, 'C');
    cs.network.publicPassword = MakePassword("public12");
    cs.network.supervisorPassword = MakePassword("super123");
    cs.network.category = 400;
    cs.network.infoServer = QString(26, 'i');
    cs.mail.subject = QString(32, 's');
    cs.mail.serverName = "127.0.0.1";
    cs.mail.serverAddress = Address{127, 0, 0, 1};
    cs.mail.cc = "<cc@example.invalid>";
    cs.mail.pictureFormat = 'B';
    cs.mail.attachments = 3;
    cs.mail.authentication = true;
    cs.mail.loginName = "smtpuser";
    cs.mail.loginPassword = QString(16, 'm');
    cs.status.startHour = Bcd{0x01};
    cs.status.startMinute = Bcd{0x02};
    cs.status.endHour = Bcd{0x03};
    cs.status.endMinute = Bcd{0x04};
    setup.setSettings(cs);
    const auto before = setup.settings();

    auto dialog = readDialog();
    const size_t afterRead = camera.received().size();
    update(*dialog);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    const auto sent = writes(afterRead);
    // The network write comes last because it can change the password that the requests carry; the
    // four writes before it still go out under the old one.
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {
        {Kind::MailRequest, Mail::Write},
        {Kind::CommandRequest, Cmd::MotionUponTriggerSettings},
        {Kind::CommandRequest, Cmd::SecuritySettings},
        {Kind::CommandRequest, Cmd::ScheduleClock},
        {Kind::SetupRequest, Setup::WriteNetwork},
    };
    EXPECT_EQ(sent, expected);

    const auto after = setup.settings();
    const auto& n = after.network;
    EXPECT_EQ(*n.publisherName, QString(24, 'P'));
    EXPECT_EQ(*n.cameraName, QString(24, 'C'));
    EXPECT_EQ(PasswordText(*n.publicPassword), "public12");
    EXPECT_EQ(PasswordText(*n.supervisorPassword), "super123");
    EXPECT_EQ(*n.category, 400);
    EXPECT_EQ(*n.infoServer, QString(26, 'i'));
    EXPECT_EQ(*n.cameraIp, *before.network.cameraIp);
    EXPECT_EQ(*n.port, *before.network.port);
    EXPECT_EQ(*after.mail.subject, QString(32, 's'));
    EXPECT_EQ(*after.mail.cc, "<cc@example.invalid>");
    EXPECT_EQ(*after.mail.from, "");  // empty stays without brackets
    EXPECT_EQ(*after.mail.serverName, "127.0.0.1");
    EXPECT_EQ(*after.mail.pictureFormat, 'B');
    EXPECT_EQ(*after.mail.attachments, 3);
    // The secret the camera holds goes back to it whole.
    EXPECT_EQ(*after.mail.loginPassword, QString(16, 'm'));
    EXPECT_EQ(*after.mail.loginName, "smtpuser");
    EXPECT_EQ(after.status.startMinute->raw, 0x02);
    EXPECT_EQ(after.status.endMinute->raw, 0x04);
    EXPECT_EQ(SupervisorPassword, MakePassword("super123"));
    EXPECT_EQ(CameraPort, camera.port());
}

// A new port, mail server name or trigger address makes the camera restart, so an Apply request
// follows the writes and the dialog counts down. A new camera name or password ends the chain with
// the writes.
TEST_F(Kestro3SetupTest, ChangesThatMoveTheCameraEndInTheApplyRequestAndTheRestartWait)
{
    struct Case {
        const char* what;
        std::function<void(TfrmKestro3Setup&)> change;
        bool apply;
    };
    const uint16_t newPort = testsupport::FreeUdpPort();
    const Case cases[] = {
        {"camera name", [](TfrmKestro3Setup& d) { d.editCameraName->setText("Renamed"); }, false},
        {"password", [](TfrmKestro3Setup& d) {
             d.editSupervisorPW->setText("new");
             d.editConfirmSupervisorPW->setText("new");
         }, false},
        {"port", [&](TfrmKestro3Setup& d) { d.editPort->setText(QString::number(newPort)); }, true},
        {"mail server name", [](TfrmKestro3Setup& d) { d.editMailServer->setText("localhost"); }, true},
        {"trigger IP", [](TfrmKestro3Setup& d) { d.editTriggerIPA->setText("9"); d.editTriggerIPB->setText("9");
                                                 d.editTriggerIPC->setText("9"); d.editTriggerIPD->setText("9"); },
         true},
    };
    setup.setRestartMs(0);
    const auto initial = setup.settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same camera. The port and password globals are reset along
        // with the settings because earlier cases change them, and the next dialog takes its
        // connection from them.
        setup.setSettings(initial);
        CameraPort = camera.port();
        SupervisorPassword = MakePassword("");
        camera.clearReceived();
        auto dialog = readDialog();
        c.change(*dialog);
        dialog->btnUpdate->click();
        if (!c.apply) {
            ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
            EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
            EXPECT_TRUE(camera.received(Kind::SetupRequest, Setup::Apply).empty());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return dialog->timerWaitReset->isActive(); }));
        dialog->timerWaitReset->stop();  // ticks by hand from here
        ASSERT_TRUE(camera.waitForRequests(1, Kind::SetupRequest, Setup::Apply, 5000));
        EXPECT_TRUE(testsupport::SameBytes(testsupport::ApplyRequest(""),
                                           camera.received(Kind::SetupRequest, Setup::Apply).front().data));
        // Seven ticks show 7 down to 1, and the dialog stays busy with Exit disabled throughout.
        // The eighth tick ends the wait instead of showing 0.
        for (int left = 7; left >= 1; --left) {
            dialog->timerWaitResetTimer();
            EXPECT_EQ(dialog->sbSetup->currentMessage(), T(347) + "  " + QString::number(left) + T(23));
            EXPECT_TRUE(dialog->ChainBusy);
            EXPECT_FALSE(dialog->btnExit->isEnabled());
        }
        dialog->timerWaitResetTimer();
        EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
        EXPECT_FALSE(dialog->ChainBusy);
        EXPECT_TRUE(dialog->btnExit->isEnabled() && dialog->btnRead->isEnabled() && dialog->btnUpdate->isEnabled());
        // The global and the dialog's own camera object both have to move to the new port, or the
        // next read would go to the port the camera has left.
        const int expectedPort = QString(c.what) == "port" ? newPort : camera.port();
        EXPECT_EQ(CameraPort, expectedPort);
        EXPECT_EQ(dialog->Camera().Port(), expectedPort);
    }
}

TEST_F(Kestro3SetupTest, OneBudgetOfTicksRunsFromTheMailWrite)
{
    auto dialog = readDialog();
    dialog->timerWait->setInterval(300);
    // Each answer comes between the third and fourth tick after its request,
    // so no answer races a tick.
    setup.setDelayMs(1000);
    dialog->btnUpdate->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }, 15000));
    // A single write sees three ticks before its answer, but five in a row take about fifteen.
    // Giving up with T(52) therefore shows that an answer does not refill the budget, and the
    // network write seen below shows that the budget lasts as far as the last request.
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(52));
    EXPECT_FALSE(camera.received(Kind::SetupRequest, Setup::WriteNetwork).empty());
    // The late acknowledgement still ends the chain.
    ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(48); }));
}

TEST_F(Kestro3SetupTest, BadInputStopsUpdateBeforeAnythingIsSent)
{
    struct Case {
        const char* what;
        // spoil makes one field wrong after a good read. emptied returns the edit the dialog must
        // leave empty, and gives null where no clearing is checked.
        std::function<void(TfrmKestro3Setup&)> spoil;
        QString message;
        std::function<QLineEdit*(TfrmKestro3Setup&)> emptied;
    };
    const auto none = [](TfrmKestro3Setup&) -> QLineEdit* { return nullptr; };
    // Two of the limits sit one step past what is allowed: 4294967296 is one more than 32 bits can
    // hold, and 39 characters plus the two angle brackets come to 41 in a field of 40 bytes.
    const Case cases[] = {
        {"empty IP part", [](TfrmKestro3Setup& d) { d.editIPB->clear(); }, T(29),
         [](TfrmKestro3Setup& d) -> QLineEdit* { return d.editIPB; }},
        {"half a trigger IP", [](TfrmKestro3Setup& d) {
             // Four empty parts would mean no trigger address; three filled and one empty is
             // neither that nor an address.
             for (QLineEdit* e : {d.editTriggerIPA, d.editTriggerIPB, d.editTriggerIPC}) e->setText("1");
             d.editTriggerIPD->clear();
         }, T(29), [](TfrmKestro3Setup& d) -> QLineEdit* { return d.editTriggerIPD; }},
        {"supervisor pair", [](TfrmKestro3Setup& d) { d.editSupervisorPW->setText("a"); }, T(53),
         [](TfrmKestro3Setup& d) -> QLineEdit* { return d.editConfirmSupervisorPW; }},
        {"public pair", [](TfrmKestro3Setup& d) { d.editConfirmPublicPW->setText("b"); }, T(54),
         [](TfrmKestro3Setup& d) -> QLineEdit* { return d.editPublicPW; }},
        {"port 0", [](TfrmKestro3Setup& d) { d.editPort->setText("0"); }, "Please enter a port number from 1 to 65535.", none},
        {"port 65536", [](TfrmKestro3Setup& d) { d.editPort->setText("65536"); },
         "Please enter a port number from 1 to 65535.", none},
        {"port text", [](TfrmKestro3Setup& d) { d.editPort->setText("eighty"); },
         "Please enter a port number from 1 to 65535.", none},
        {"interval", [](TfrmKestro3Setup& d) {
             d.RadioButtonSpeedPer->setChecked(true);
             d.EditIntervalPer->setText("1.2.3");
         }, "Please enter the frame interval in seconds, such as 1.5.", none},
        {"duration", [](TfrmKestro3Setup& d) { d.EditMotionDetectUponTime1->clear(); },
         "Please enter a whole number of seconds.", none},
        {"lead time", [](TfrmKestro3Setup& d) { d.EditMotionDetectUponTime2->setText("4294967296"); },
         "Please enter a whole number of seconds.", none},
        {"39-character To", [](TfrmKestro3Setup& d) { d.editTo->setText(QString(39, 't')); },
         "An e-mail address may have at most 38 characters.", none},
        {"no guard start minute", [](TfrmKestro3Setup& d) { d.cbStartMin->setCurrentIndex(-1); },
         "Please choose the start and end times of the guard.", none},
        {"unknown mail server", [](TfrmKestro3Setup& d) { d.editMailServer->setText("nowhere.invalid"); }, T(218),
         [](TfrmKestro3Setup& d) -> QLineEdit* { return d.editMailServer; }},
    };
    auto cs = setup.settings();
    // Midnight for all four times satisfies the guard check, so that just the case that clears the
    // minute box trips it.
    cs.status.startHour = cs.status.startMinute = cs.status.endHour = cs.status.endMinute = Bcd{0x00};
    cs.motionUpon.durationSeconds = 5;
    cs.motionUpon.leadSeconds = 6;
    setup.setSettings(cs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = readDialog();
        c.spoil(*dialog);
        const size_t before = camera.received().size();
        env.script.answer(platform::Answer::Ok);
        dialog->btnUpdate->click();
        // The mail server's answer comes later.
        ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
        EXPECT_EQ(env.script.prompts().back().text, c.message);
        EXPECT_FALSE(dialog->ChainBusy);
        EXPECT_TRUE(dialog->btnUpdate->isEnabled() && dialog->btnRead->isEnabled() && dialog->btnExit->isEnabled());
        if (QLineEdit* e = c.emptied(*dialog)) {
            EXPECT_TRUE(e->text().isEmpty());
        }
        // Gives a request sent by mistake time to arrive before the count is compared.
        platform::pumpFor(50);
        EXPECT_EQ(camera.received().size(), before);
    }
}

TEST_F(Kestro3SetupTest, CancelledPasswordPromptClosesTheDialog)
{
    auto cs = setup.settings();
    // This is the password the simulated camera demands. No answer is queued for the prompt, which
    // counts as Cancel, and the dialog has to close since it cannot show settings it was not
    // allowed to read.
    cs.supervisorPassword = "secret";
    setup.setSettings(cs);
    TfrmKestro3Setup dialog(nullptr, services);
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return services.promptsShown == 1; }));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Kestro3SetupTest, PasswordAnswerReadsTheSettings)
{
    auto cs = setup.settings();
    cs.supervisorPassword = "secret";
    setup.setSettings(cs);
    services.passwordAnswers = {QString("secret")};
    auto dialog = readDialog();
    EXPECT_EQ(SupervisorPassword, MakePassword("secret"));
    // The edit shows the password from the camera's network record, which this test leaves as it
    // was; the one given at the prompt goes to the global.
    EXPECT_EQ(dialog->editSupervisorPW->text(), "");
}

TEST_F(Kestro3SetupTest, CloseIsRefusedDuringAChainAndWarnsWhileTheOutputIsOn)
{
    auto cs = setup.settings();
    cs.status.triggerOutputOn = true;
    setup.setSettings(cs);
    auto dialog = readDialog();
    dialog->show();
    setup.dropAnswers(1);  // the chain stands at its first write
    dialog->btnUpdate->click();
    ASSERT_TRUE(dialog->ChainBusy);
    // Both attempts raise the warning about the trigger output, T(346), so each needs an answer,
    // and both are refused because the chain is busy.
    env.script.answer(platform::Answer::Ok).answer(platform::Answer::Ok);
    dialog->reject();  // Exit and Esc
    dialog->close();   // the window's close button
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(env.script.messages(), QStringList({T(346), T(346)}));

    // The dropped answer would keep the chain standing, so the flag is cleared by hand. The same
    // call that was refused above now closes the dialog.
    dialog->ChainBusy = false;
    env.script.answer(platform::Answer::Ok);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->timerPCTime->isActive());
}

TEST_F(Kestro3SetupTest, AnUpdateWaitingForTheMailServerTakesNoSecondClickAndEndsOnExit)
{
    // The lookup is held open while the dialog still takes clicks. The first queued step clicks
    // Update again, which must not start a second lookup, and the second clicks Exit, after which
    // the late address must not start the writes.
    testsupport::HeldNames names({"mail.slow.test"});
    auto dialog = readDialog();
    dialog->show();
    dialog->editMailServer->setText("mail.slow.test");
    // The read chain used some of the same request kinds, so its requests are dropped here to let
    // the empty lists below mean that nothing was written.
    camera.clearReceived();
    names.whileAsked({[&] { QTest::mouseClick(dialog->btnUpdate, Qt::LeftButton); },
                      [&] { QTest::mouseClick(dialog->btnExit, Qt::LeftButton); }},
                     "127.0.0.1");
    QTest::mouseClick(dialog->btnUpdate, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return names.answered(); }));
    // Absence can only be judged once the camera has gone quiet; the lookup's answer alone does
    // not show that no request is on its way.
    ASSERT_TRUE(testsupport::Settled(camera));
    EXPECT_EQ(names.asked(), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(platform::HourglassCursorShown());
    for (uint8_t kind : {Kind::MailRequest, Kind::CommandRequest, Kind::SetupRequest})
        EXPECT_TRUE(camera.received(kind).empty()) << int(kind);
}

TEST_F(Kestro3SetupTest, ExitWhileTheMailServerIsLookedUpWritesNothingThoughTheNameComesDuringTheWarning)
{
    testsupport::HeldNames names({"mail.slow.test"});
    auto cs = setup.settings();
    cs.status.triggerOutputOn = true;
    setup.setSettings(cs);
    validSchedule();
    auto dialog = readDialog();
    dialog->show();
    ASSERT_EQ(dialog->btnManuallyTriggerOut->text(), T(338));
    dialog->editMailServer->setText("mail.slow.test");
    camera.clearReceived();
    // Exit comes while the name is looked up; the warning that the output
    // is still on stays open until the name server has answered.
    env.script.answer(platform::Answer::Ok,
                      testsupport::ScriptedInteraction::holdUntil([&] { return names.answered(); }));
    // The order matters: Exit opens the warning, the address arrives behind it, and only then is
    // the warning answered. The update has to notice that closing has begun and stop, although the
    // dialog has not yet closed when the name comes.
    names.whileAsked({[&] { QTest::mouseClick(dialog->btnExit, Qt::LeftButton); }}, "127.0.0.1");
    QTest::mouseClick(dialog->btnUpdate, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return names.answered(); }));
    EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }, 1000));
    ASSERT_TRUE(testsupport::Settled(camera));
    EXPECT_EQ(env.script.messages(), QStringList{T(346)});
    for (uint8_t kind : {Kind::MailRequest, Kind::CommandRequest, Kind::SetupRequest})
        EXPECT_TRUE(camera.received(kind).empty()) << int(kind);
}

TEST_F(Kestro3SetupTest, ManualTriggerSwitchesOnlyWhenTheCameraAnswers)
{
    auto dialog = readDialog();
    ASSERT_EQ(dialog->btnManuallyTriggerOut->text(), T(337));
    dialog->editTriggerOutTime->setText("9");
    setup.dropAnswers(1);
    dialog->btnManuallyTriggerOut->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutputs, 5000));
    auto sent = camera.received(Kind::CommandRequest, Cmd::TriggerOutputs).back();
    // Byte 5 carries the seconds from the edit and byte 15 the wanted state: 1 here, and 0 in the
    // request at the end that switches the output off.
    EXPECT_EQ(sent.byte(0), 0x21);
    EXPECT_EQ(sent.byte(5), 9);
    EXPECT_EQ(sent.byte(15), 1);
    EXPECT_EQ(sent.byte(31), 1);
    platform::pumpFor(50);
    EXPECT_EQ(dialog->btnManuallyTriggerOut->text(), T(337));  // no answer, no change

    // The lost answer must not lock the button; the same click is sent again and this time
    // answered.
    dialog->btnManuallyTriggerOut->click();
    ASSERT_TRUE(waitFor([&] { return dialog->btnManuallyTriggerOut->text() == T(338); }));
    EXPECT_TRUE(*setup.settings().status.triggerOutputOn);
    dialog->btnManuallyTriggerOut->click();
    ASSERT_TRUE(waitFor([&] { return dialog->btnManuallyTriggerOut->text() == T(337); }));
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::TriggerOutputs).back().byte(15), 0);
}

TEST_F(Kestro3SetupTest, SecondsEditsResetBadNumbers)
{
    auto dialog = readDialog();
    dialog->show();
    struct Case { QLineEdit* edit; const char* typed; QString message; };
    const Case cases[] = {
        {dialog->editTimeLag, "300", T(341)},
        {dialog->editTriggerOutTime, "256", T(341)},
        {dialog->editTriggerOutTime, "-", T(343)},
    };
    for (const auto& c : cases) {
        c.edit->setText("0");
        // Selecting the 0 lets the typed text replace it. The check runs while typing, so 3 and 30
        // pass and the third key makes 300, which is over 255; a lone minus fails at its first key
        // with the other message.
        c.edit->selectAll();
        env.script.answer(platform::Answer::Ok);
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(env.script.prompts().back().text, c.message) << c.typed;
        EXPECT_EQ(c.edit->text(), "0") << c.typed;
    }
    // The arrows write into the edit, which runs the same check.
    dialog->udTimeLag->setPosition(255);
    dialog->udTimeLag->stepBy(-1);
    EXPECT_EQ(dialog->editTimeLag->text(), "254");
    env.script.answer(platform::Answer::Ok);
    // 254 plus 2 is 256, so the arrows meet the same refusal and the edit falls back to 0.
    dialog->udTimeLag->stepBy(2);
    EXPECT_EQ(env.script.prompts().back().text, T(341));
    EXPECT_EQ(dialog->editTimeLag->text(), "0");
}

TEST_F(Kestro3SetupTest, AttachmentCountMovesOnlyByItsArrowsWithinTheFirmwareLimit)
{
    auto cs = setup.settings();
    cs.status.versionBytes = std::array<uint8_t, 4>{4, 2, 0, 0};
    cs.status.motionDetection = true;
    cs.motionUpon.detectionOn = 1;
    cs.motionUpon.mode = MotionUponTriggerRecord::ModeOrdinary;
    cs.mail.attachments = 1;
    setup.setSettings(cs);
    auto dialog = readDialog();
    dialog->show();
    dialog->cboxeMail->setChecked(true);
    // The edit must be enabled at this point, as a disabled one would refuse the typed 5 for the
    // wrong reason.
    ASSERT_TRUE(dialog->editAttachNum->isEnabled());
    dialog->editAttachNum->setFocus();
    QTest::keyClicks(dialog->editAttachNum, "5");
    EXPECT_EQ(dialog->editAttachNum->text(), "1");
    // Fifteen clicks from 1 would reach 16, so ending at 10 shows the limit at work.
    for (int i = 0; i < 15; ++i)
        dialog->udAttachNum->up()->click();
    EXPECT_EQ(dialog->editAttachNum->text(), "10");

    // A later read of another version keeps the limit.
    cs.status.versionBytes = std::array<uint8_t, 4>{4, 3, 0, 0};
    setup.setSettings(cs);
    dialog->btnRead->click();
    ASSERT_TRUE(waitFor([&] { return dialog->FirmwareVersion[1] == 3; }));
    for (int i = 0; i < 15; ++i)
        dialog->udAttachNum->up()->click();
    EXPECT_EQ(dialog->editAttachNum->text(), "10");
}

TEST_F(Kestro3SetupTest, ClockThatSpellsNoDateShowsAndWritesThePcTime)
{
    auto cs = setup.settings();
    cs.status.year = Bcd{0x04};
    // There is no month 0, and 0x1A has a digit beyond 9. The year alone would be valid, but the
    // dialog takes the PC's date as a whole rather than mixing the two.
    cs.status.month = Bcd{0x00};
    cs.status.day = Bcd{0x1A};
    setup.setSettings(cs);
    validSchedule();
    auto dialog = readDialog();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialog->editCamYear->text().toInt(), today.year());
    EXPECT_EQ(dialog->cbWeek->currentIndex(), today.dayOfWeek() - 1);
    update(*dialog);
    const auto written = setup.settings().status;
    EXPECT_EQ(written.year->value(), today.year() % 100);
    EXPECT_EQ(*written.weekday, today.dayOfWeek());
}

TEST_F(Kestro3SetupTest, ClockFollowsTheCameraOrThePcAndKeepsItsWeekday)
{
    auto cs = setup.settings();
    cs.status.year = Bcd{0x04};
    cs.status.month = Bcd{0x03};
    cs.status.day = Bcd{0x09};
    cs.status.weekday = 5;  // wrong: 2004-03-09 is a Tuesday
    cs.status.hour = Bcd{0x23};
    cs.status.minute = Bcd{0x59};
    cs.status.second = Bcd{0x59};
    setup.setSettings(cs);
    validSchedule();
    auto dialog = readDialog();
    // A second later the camera's day has turned: a Wednesday.
    dialog->ClockOffset -= 1000;
    dialog->timerPCTimeTimer();
    EXPECT_EQ(dialog->editCamDate->text(), "10");
    EXPECT_EQ(dialog->cbWeek->currentIndex(), 2);

    dialog->cboxUsePCTime->setChecked(true);
    dialog->timerPCTimeTimer();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialog->editCamYear->text().toInt(), today.year());
    update(*dialog);
    const auto written = setup.settings().status;
    EXPECT_EQ(written.year->value(), today.year() % 100);
    EXPECT_EQ(written.month->value(), today.month());
    EXPECT_EQ(*written.weekday, today.dayOfWeek());
}

TEST_F(Kestro3SetupTest, ShortMailReplyLeavesTheLongFormFieldsAlone)
{
    auto dialog = readDialog();
    dialog->editMailSubject->setText("kept");
    dialog->editMailCC->setText("kept@example.invalid");
    // A reply of 160 bytes ends before the subject, which starts at byte 177 in the full record of
    // 256. The fields it lacks must keep their text; blanking them would write the loss back on
    // the next update.
    Datagram reply(160, 0);
    MailSettingsRecord m;
    m.serverName = "short.example.invalid";
    m.to = "<to@example.invalid>";
    m.encode(reply);
    WriteFraming(reply, 0x25, Kind::MailReply, Mail::Read, Mail::DataCode);
    dialog->btnRead->click();  // the mail read goes again, and this answers it
    ASSERT_TRUE(dialog->DispatchReply(reply));
    EXPECT_EQ(dialog->editMailServer->text(), "short.example.invalid");
    EXPECT_EQ(dialog->editTo->text(), "to@example.invalid");
    EXPECT_EQ(dialog->editMailSubject->text(), "kept");
    EXPECT_EQ(dialog->editMailCC->text(), "kept@example.invalid");
}

TEST_F(Kestro3SetupTest, ScheduleByteOutsideItsRangeLeavesTheBoxEmpty)
{
    auto cs = setup.settings();
    // Hour 24 and minute 60 are past their ranges, and 0x5A is not decimal at all; 0x23 is the
    // last valid hour and is shown.
    cs.status.startHour = Bcd{0x24};
    cs.status.startMinute = Bcd{0x5A};
    cs.status.endHour = Bcd{0x23};
    cs.status.endMinute = Bcd{0x60};
    setup.setSettings(cs);
    auto dialog = readDialog();
    EXPECT_EQ(dialog->cbStartHour->currentIndex(), -1);
    EXPECT_EQ(dialog->cbStartMin->currentIndex(), -1);
    EXPECT_EQ(dialog->cbEndHour->currentText(), "23");
    EXPECT_EQ(dialog->cbEndMin->currentIndex(), -1);
    // The box keeps its sixty minutes, 00 to 59; a refused byte is not added as another entry.
    EXPECT_EQ(dialog->cbStartMin->count(), 60);
}

TEST_F(Kestro3SetupTest, ShowingFollowsTheMainWindowsDeviceFlags)
{
    struct Case { bool rz62; bool upon; };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        services.RZ62Attached = c.rz62;
        services.MotionUponTriggerAvailable = c.upon;
        TfrmKestro3Setup dialog(nullptr, services);
        dialog.PageControl1->setCurrentWidget(dialog.tsSecurity);
        dialog.show();
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsMain);
        // isHidden tells whether the widget itself was hidden. isVisible would be false for
        // anything on a page that is not in front, whatever the flags say.
        EXPECT_EQ(dialog.cbEnableAuthentication->isHidden(), c.rz62);
        EXPECT_EQ(dialog.editMailServerLoginPassword->isHidden(), c.rz62);
        EXPECT_EQ(dialog.cboxMotionDetectUpon->isHidden(), !c.upon);
        EXPECT_EQ(dialog.GroupBoxFrame->isHidden(), !c.upon);
        EXPECT_EQ(dialog.EditMotionDetectUponTime2->isHidden(), !c.upon);
        EXPECT_FALSE(dialog.windowTitle().isEmpty());
    }
}

TEST_F(Kestro3SetupTest, ChangedUpdateCarriesItsBytes)
{
    auto cs = setup.settings();
    cs.supervisorPassword = "old";
    cs.network.supervisorPassword = MakePassword("old");
    cs.mail.serverName = "mail.example.invalid";
    cs.mail.serverAddress = Address{10, 9, 8, 7};
    cs.mail.attachments = 2;
    cs.status.triggerOutputOn = true;
    setup.setSettings(cs);
    validSchedule();
    SupervisorPassword = MakePassword("old");
    CameraPasswords::Grant(CameraEndpoint(CameraHost, CameraPort), SupervisorPassword);
    auto dialog = readDialog();
    dialog->OptionalDeviceHint = dialog->TriggerSourceHint = false;
    dialog->editPublisherName->setText("Quay");
    dialog->editCameraName->setText("Gate");
    dialog->cbCategory->setCurrentIndex(7);
    dialog->cboxMotionDetect->click();
    dialog->cboxTriggerIn->setChecked(true);
    dialog->cboxeMail->click();
    dialog->editFrom->setText("cam@example.invalid");
    // 38 characters and the two brackets fill the 40 bytes of the field exactly.
    dialog->editTo->setText(QString(38, 't'));
    dialog->editMailCC->clear();
    dialog->editMailSubject->setText("Alarm");
    dialog->udAttachNum->up()->click();
    dialog->rgImageFormat->setItemIndex(2);
    dialog->cbEnableAuthentication->setChecked(true);
    dialog->editMailServerLoginName->setText("smtpuser");
    dialog->editMailServerLoginPassword->setText("smtppw");
    dialog->rgSensitivity->setItemIndex(1);
    dialog->editTriggerOutTime->setText("42");
    dialog->rbAlways->click();
    // Index 22 is hour 22 and leaves as packed decimal 0x22, not as 0x16.
    dialog->cbStartHour->setCurrentIndex(22);
    dialog->cbStartMin->setCurrentIndex(7);
    dialog->cboxOptionalDevice[0]->click();
    dialog->cboxOptionalDevice[7]->click();
    dialog->rgTrigger[7]->setItemIndex(1);
    dialog->editTimeLag->setText("17");
    dialog->RadioButtonSpeedPer->click();
    dialog->EditIntervalPer->setText("1.5");
    dialog->EditMotionDetectUponTime1->setText("30");
    dialog->EditMotionDetectUponTime2->setText("5");
    for (QLineEdit* e : {dialog->editSupervisorPW, dialog->editConfirmSupervisorPW})
        e->setText("newsuper");
    for (QLineEdit* e : {dialog->editPublicPW, dialog->editConfirmPublicPW})
        e->setText("newpub");
    camera.clearReceived();
    // The schedule record carries a running clock, so its bytes are compared for the seconds
    // between these two readings rather than for one fixed time.
    const QDateTime before = QDateTime::currentDateTime();
    update(*dialog);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(dialog->sbSetup->currentMessage(), T(48));

    using namespace testsupport;
    // The password in force, "old", travels in every record of this update, including the network
    // write that changes it, because the camera goes by it until that write is done.
    EXPECT_TRUE(SameBytes(ExpectedRecord(256, 0x25, Kind::MailRequest, Mail::Write)
                              .text(4, 8, "old")
                              .byte(12, 1)
                              .bytes(13, {10, 9, 8, 7})
                              .text(17, 40, "<cam@example.invalid>")
                              .text(57, 40, "<" + std::string(38, 't') + ">")
                              .text(97, 40, "mail.example.invalid")
                              .byte(142, 'B')
                              .byte(143, 3)
                              .byte(144, 1)
                              .text(145, 16, "smtpuser")
                              .text(161, 16, "smtppw")
                              .text(177, 32, "Alarm"),
                          OnlyOne(camera, Kind::MailRequest, Mail::Write)));
    // Byte 15 takes the lead time and byte 19 the duration, the reverse of the edits' numbering,
    // and 1.5 seconds go out as 1500 milliseconds.
    EXPECT_TRUE(SameBytes(Command(Cmd::MotionUponTriggerSettings, "old")
                              .be32(15, 5)
                              .be32(19, 30)
                              .be32(23, 1500)
                              .byte(27, MotionUponTriggerRecord::ModeOrdinary)
                              .byte(28, 1),
                          OnlyOne(camera, Kind::CommandRequest, Cmd::MotionUponTriggerSettings)));
    EXPECT_TRUE(SameBytes(SecurityWrite("old", {1, 1, 1, 42, '=', 1}),
                          OnlyOne(camera, Kind::CommandRequest, Cmd::SecuritySettings)));
    EXPECT_TRUE(SameBytesAtSomeSecond(
        before, after, [] { return ScheduleWrite("old", {0x22, 0x07, 0x00, 0x00, 17}, 0x80, 0x81); },
        OnlyOne(camera, Kind::CommandRequest, Cmd::ScheduleClock)));
    EXPECT_TRUE(SameBytes(NetworkWrite{.passwordInForce = "old",
                                       .addresses = {192, 168, 0, 20, 255, 255, 255, 0, 192, 168, 0, 1, 192, 168, 0, 1},
                                       .triggerIp = {0, 0, 0, 0},
                                       .publicPassword = "newpub",
                                       .supervisorPassword = "newsuper",
                                       .publisher = "Quay",
                                       .camera = "Gate",
                                       .port = camera.port(),
                                       .category = 7,
                                       .infoServer = "0.0.0.0"}
                              .record(),
                          OnlyOne(camera, Kind::SetupRequest, Setup::WriteNetwork)));
    EXPECT_EQ(SupervisorPassword, MakePassword("newsuper"));
    EXPECT_EQ(PublicPassword, MakePassword("newpub"));
    EXPECT_TRUE(camera.received(Kind::SetupRequest, Setup::Apply).empty());
}

TEST_F(Kestro3SetupTest, InfoServerReadAsHostOnesDomainIsWrittenAsItsHostName)
{
    // These settings have to be in place before the dialog is opened. They give the first region
    // two names, a host and its bare domain: the camera holds the domain, the box shows the
    // region, and the host goes back.
    env.writeSettings("[Info Server Hosts]\nHost1=info.one.test\nHost1Domain=one.test\n");
    auto cs = setup.settings();
    cs.network.infoServer = "one.test";
    setup.setSettings(cs);
    auto dialog = readDialog();
    EXPECT_EQ(dialog->cbInfoServer->currentText(), T(370));
    update(*dialog);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    EXPECT_EQ(*setup.settings().network.infoServer, "info.one.test");
    EXPECT_TRUE(camera.received(Kind::SetupRequest, Setup::Apply).empty());
}

TEST_F(Kestro3SetupTest, CamerasWithoutUponTriggerGetNoUponWrite)
{
    services.MotionUponTriggerAvailable = false;
    auto cs = setup.settings();
    setup.setSettings(cs);
    validSchedule();
    auto dialog = readDialog();
    // The edits are hidden for such a camera, so this text must not stop the update as a bad
    // duration does where the settings are offered.
    dialog->EditMotionDetectUponTime1->setText("not checked");
    update(*dialog);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    EXPECT_TRUE(camera.received(Kind::CommandRequest, Cmd::MotionUponTriggerSettings).empty());
}

TEST_F(Kestro3SetupTest, AlwaysGuardWritesBackScheduleBytesItsBoxesCannotShow)
{
    struct Case {
        uint8_t guardMode;
        bool written;
    };
    // 0xFF spells no hour or minute, so the boxes stay empty. Guarding always, mode 1, needs no
    // times and gives the bytes back as read; guarding daily, mode 0, needs them and stops the
    // update.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.guardMode);
        auto cs = setup.settings();
        cs.status.guardMode = c.guardMode;
        cs.status.startHour = cs.status.startMinute = cs.status.endHour = cs.status.endMinute = Bcd{0xFF};
        setup.setSettings(cs);
        camera.clearReceived();
        auto dialog = readDialog();
        dialog->show();
        ASSERT_EQ(dialog->cbStartHour->currentIndex(), -1);
        if (c.written) {
            update(*dialog);
            EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
            const auto schedule = camera.received(Kind::CommandRequest, Cmd::ScheduleClock);
            ASSERT_EQ(schedule.size(), 1u);
            // Bytes 15 to 18 are start hour, start minute, end hour and end minute, the same order
            // as the first four values given to ScheduleWrite above.
            for (size_t at = 15; at <= 18; ++at)
                EXPECT_EQ(schedule[0].byte(at), 0xFF) << at;
            continue;
        }
        // Daily: the times must be chosen, in a box that can be.
        env.script.answer(platform::Answer::Ok);
        dialog->btnUpdate->click();
        EXPECT_EQ(env.script.messages().back(), "Please choose the start and end times of the guard.");
        // The focus goes to the first empty box, and that box must be enabled or the user could
        // not follow the message.
        EXPECT_EQ(dialog->focusWidget(), dialog->cbStartHour);
        EXPECT_TRUE(dialog->cbStartHour->isEnabled());
        EXPECT_FALSE(dialog->ChainBusy);
    }
}
