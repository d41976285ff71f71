/*
 * Drives the Duskhare setup dialog against a fake camera over real datagrams and checks both what
 * the widgets show and which bytes leave the dialog. The fixture opens the dialog for a letter,
 * lets its first Read finish and can walk an Update through its stages, while scripted answers
 * stand in for the user at message prompts. Timer ticks are called by hand, so a test decides when
 * the transfer moves on or times out. An answer has to be queued before the click or tick that
 * brings up its prompt, and received datagrams are cleared before a step whose traffic is to be
 * counted.
 */
#include <memory>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "tests/support/FakeVideoServer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/videoserver/ServerDialogFixture.h"
#include "tests/viewer/videoserver/ShippedLanguage.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/videoserver/ServerDialogWidgets.h"
#include "viewer/videoserver/TFormDuskhareSetup.h"

using namespace viewer::videoserver;
using namespace viewer::link;
using platform::Answer;
using testsupport::FakeCamera;
using testsupport::FakeVideoServer;
using testsupport::ReceivedDatagram;
using namespace std::string_literals;

namespace {

// Holds at most one dialog at a time and adds the steps the tests share. The fake camera, the
// server, the scripted answers and the recorded logins and logouts come from the base fixture.
class DuskhareSetupTest : public testsupport::ServerDialogFixture {
protected:
    // The camera's weekday byte says Wednesday beside a Sunday date.
    DuskhareSetupTest() : ServerDialogFixture("Pan <i>1</i>", 3) {}
    // The dialog was given services.window, which belongs to the base fixture, so it has to go
    // before the base is torn down.
    ~DuskhareSetupTest() override { dialog.reset(); }

    // Letters 'A' and 'C' set the same flag and so open the same variant; only 'B' sets the other
    // one. The returned reference lives until the dialog is reset or open() is called again.
    TFormDuskhareSetup& open(char letter)
    {
        services.DuskhareAC = letter != 'B';
        services.DuskhareB = letter == 'B';
        // The assignment builds the new dialog before it destroys the old one. Loops over several
        // letters therefore reset the dialog at the end of each round, so that two never exist
        // together.
        dialog = std::make_unique<TFormDuskhareSetup>(&services.window, TransferTimings{kNoTicks, 100});
        dialog->show();
        return *dialog;
    }
    // Shows the dialog and lets its first Read complete.
    TFormDuskhareSetup& openRead(char letter)
    {
        TFormDuskhareSetup& d = open(letter);
        finishRead(d);
        return d;
    }
    // Update answered OK and ticked through its chain to the restart wait.
    void runUpdate()
    {
        // Queued first, because the click below brings up the question at once.
        script.answer(Answer::Ok);
        dialog->fcImageBtnUpdate->click();
        ASSERT_TRUE(dialog->Busy());
        const auto& f = dialog->Engine().flags;
        // These four writes finish without a tick, and the network write waits for the next one.
        // Ticking before all four flags are set would not take the chain to that stage. A failed
        // ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(platform::pumpUntil(
            [&] { return f.VideoNamesWritten && f.MailSettingsWritten && f.TriggerSettingsWritten && f.VideoSettingsWritten; },
            5000));
        dialog->CheckGetTimerTimer();  // sends the network write
        ASSERT_TRUE(platform::pumpUntil([&] { return f.CameraSettingsWritten; }, 5000));
        dialog->CheckGetTimerTimer();  // apply and the restart wait
        EXPECT_FALSE(dialog->Busy());
    }
    // Names of the group boxes on the current page. It looks at direct children only, so groups
    // nested in another box are left out, and it asks isHidden() rather than isVisible() so that
    // the answer does not depend on the dialog itself being on screen. Sorting makes the result
    // independent of the order of creation, so expected lists must be alphabetical.
    QStringList shownGroups() const
    {
        QStringList names;
        for (QObject* o : dialog->children())
            if (auto* g = qobject_cast<QGroupBox*>(o); g && !g->isHidden())
                names << g->objectName();
        names.sort();
        return names;
    }

    std::unique_ptr<TFormDuskhareSetup> dialog;
};

TEST_F(DuskhareSetupTest, ShowingLaysOutThePagesAndTheVariantOfTheLetter)
{
    for (const char letter : {'A', 'B', 'C'}) {
        SCOPED_TRACE(letter);
        // Drops the datagrams of the previous letter; otherwise the mail request of 'B' would be
        // counted against 'C'.
        camera.clearReceived();
        TFormDuskhareSetup& d = open(letter);
        const bool mail = letter == 'B';
        EXPECT_EQ(d.ShownVariant(), mail ? Variant::DuskhareB : Variant::DuskhareAC);
        EXPECT_EQ(d.windowTitle(), "Setup");
        EXPECT_EQ(d.size(), QSize(706, 484));
        // Differing limits mean the dialog can be resized, though it opens at the fixed size
        // above.
        EXPECT_NE(d.minimumSize(), d.maximumSize());
        EXPECT_TRUE(d.isModal());
        // The main page is the one that is open at first, which is why the groups below are its
        // five.
        EXPECT_TRUE(d.fcButtonGroup1fcShapeBtnMainSetup->isChecked());
        EXPECT_EQ(shownGroups(), QStringList({"GroupBoxCameraSet", "GroupBoxCurrentTime", "GroupBoxMACAdddr",
                                              "GroupBoxPasswordSet", "GroupBoxVideoFormate"}));
        // Mail and IP upload belong to 'B', the trigger device panel and the trigger IP box to the
        // other two letters, so the flags are exact opposites.
        EXPECT_EQ(d.GroupBoxMailSet->isHidden(), !mail);
        EXPECT_EQ(d.fcImageBtnSendEMail1->isHidden(), !mail);
        EXPECT_EQ(d.fcImageBtnUploadIP1->isHidden(), !mail);
        EXPECT_EQ(d.PanelTriggerDevice->isHidden(), mail);
        EXPECT_EQ(d.CheckBoxTriggerIP->isHidden(), mail);
        EXPECT_FALSE(d.fcImageBtnSendEMail1->isChecked());
        EXPECT_FALSE(d.fcImageBtnUploadIP1->isChecked());

        // The read finishes on one tick: a letter 'A' or 'C' camera is never
        // asked for mail and no time-out is shown.
        finishRead(d);
        EXPECT_EQ(d.fcProgressBar1->value(), d.fcProgressBar1->maximum());
        EXPECT_TRUE(script.messages().isEmpty());
        EXPECT_EQ(d.editCameraName->text(), "Pan <i>1</i>");
        EXPECT_EQ(d.editPort->text(), "80");

        // Each page button shows its groups, one button down at a time.
        struct Page {
            QToolButton* button;
            QStringList groups;
        };
        for (const Page& p : {Page{d.fcButtonGroup1fcShapeBtnSecuriySettong, {"GroupBoxVideo1"}},
                              Page{d.fcButtonGroup1fcShapeBtnDeviceSetting, {"GroupBoxDevice2"}},
                              Page{d.fcButtonGroup1fcShapeBtnUponTrigger,
                                   {"GroupBoxActivateSecurity", "GroupBoxTimeLag", "GroupBoxTriggerIP",
                                    "GroupBoxTriggerOut"}}}) {
            p.button->click();
            EXPECT_EQ(shownGroups(), p.groups);
            EXPECT_FALSE(d.fcButtonGroup1fcShapeBtnMainSetup->isChecked());
        }
        EXPECT_EQ(d.GroupBoxVideo1->pos(), QPoint(9, 64));
        // Both times stop at 255, the most one byte holds; the output time is sent in a single
        // byte of the press request.
        EXPECT_EQ(d.udTimeLag->Max(), 255);
        EXPECT_EQ(d.udTriggerOutTime->Max(), 255);
        // 56 is the ceiling for the total of images, and the total starts there whatever the reply
        // says about the two counts.
        EXPECT_EQ(d.TotalImageEdit1->maximum(), 56);
        EXPECT_EQ(d.TotalImageEdit1->value(), 56);
        if (!mail) {
            EXPECT_TRUE(got(Kind::MailRequest).empty());
            // A ticked device opens its polarity group, an unticked one shuts it.
            d.cboxTriggerInOpt[6]->setChecked(true);
            EXPECT_TRUE(d.rgTrigger[6]->isEnabled());
            d.cboxTriggerInOpt[6]->setChecked(false);
            EXPECT_FALSE(d.rgTrigger[6]->isEnabled());
        }
        dialog.reset();
    }
}

TEST_F(DuskhareSetupTest, ReadShowsTheCameraClockWithTheWeekdayOfItsOwnDate)
{
    status[9] = 1;  // the output is on
    server.setStatus(status);
    TFormDuskhareSetup& d = openRead('A');
    EXPECT_EQ(d.editCamYear->text(), "2026");
    EXPECT_TRUE(d.timerPCTime->isActive());
    // A tick by hand fills the clock fields now instead of after the timer's interval.
    d.timerPCTimeTimer();
    EXPECT_EQ(d.editCamDate->text(), "01");
    // The weekday is worked out from the date: the camera's byte says 3, Wednesday, but the first
    // of that month is a Sunday.
    EXPECT_EQ(d.cbWeek->currentText(), "Sunday");
    // The status reply told the output's state: the next press switches it off.
    d.editTriggerOutTime->setText("4");
    d.btnManuallyTriggerOut[0]->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutputs, 3000));
    // Byte 15 of the press request carries the wanted state, 0 for off and 1 for on.
    EXPECT_EQ(got(Kind::CommandRequest, Cmd::TriggerOutputs).front().data[15], 0);
}

TEST_F(DuskhareSetupTest, LetterBReadsMailOnOpeningWritesItOncePerUpdateAndReadsItAgain)
{
    TFormDuskhareSetup& d = open('B');
    ASSERT_TRUE(camera.waitForRequests(1, Kind::MailRequest, {}, 3000));
    finishRead(d);
    runUpdate();
    // The mail request counted after the Update has sub 0, while the one sent by the Read button
    // below has sub 1, so the sub code tells writing from reading.
    const auto mail = got(Kind::MailRequest);
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail.front().sub(), 0);
    // Every completed Update ends with the apply request.
    EXPECT_EQ(got(Kind::SetupRequest, Setup::Apply).size(), 1u);
    EXPECT_FALSE(d.editCamYear->isEnabled());

    // Without this the front request checked below could be the write from the Update instead of
    // the new read.
    camera.clearReceived();
    platform::pumpFor(350);  // the fake server's restart
    d.fcImageBtnRead->click();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::MailRequest, {}, 3000));
    EXPECT_EQ(got(Kind::MailRequest).front().sub(), 1);
}

TEST_F(DuskhareSetupTest, UpdateWritesTheEmailChoiceOfTheLetterAndThePublisherAsTyped)
{
    // No video reply: the choice stays as the dialog was built.
    server.neverAnswer({Kind::SetupRequest, Setup::ReadVideo});
    // One Update and the value expected in byte 15 of its video write. The two choices have
    // opposite senses: ticking the trigger IP on 'A' turns the byte from 1 to 0, while choosing
    // e-mail on 'B' turns it from 0 to 1.
    struct Case {
        char letter;
        bool useTriggerIp;  // 'A'
        bool sendEMail;     // 'B'
        uint8_t byte15;
    };
    for (const Case& c : {Case{'B', false, false, 0}, Case{'B', false, true, 1}, Case{'A', false, false, 1},
                          Case{'A', true, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.letter << c.useTriggerIp << c.sendEMail);
        TFormDuskhareSetup& d = open(c.letter);
        // The unanswered video request keeps the Read from finishing, so the test waits for
        // another reply as a sign that the rest has arrived, then ticks the dialog into its
        // time-out to make it idle. An Update can only start from there.
        ASSERT_TRUE(platform::pumpUntil([&] { return d.Engine().flags.MacAddressRead; }, 3000));
        platform::pumpFor(100);
        // Messages pile up over the four cases, so the time-out text is looked up at the position
        // the next message will take. value() yields an empty string if none came, which fails the
        // comparison without reading past the end.
        const auto shown = script.messages().size();
        script.answer(Answer::Ok);
        for (int tick = 0; tick < TransferEngine::TimeOutTicks; ++tick)
            d.CheckGetTimerTimer();
        EXPECT_EQ(script.messages().value(shown), "Process Time Out!");
        EXPECT_FALSE(d.Busy());
        // The requests of the Read are dropped so that the counts below cover the Update alone.
        camera.clearReceived();
        if (c.useTriggerIp)
            d.CheckBoxTriggerIP->setChecked(true);
        if (c.sendEMail)
            d.fcImageBtnSendEMail1->click();
        d.editPublisherName->setText(" Kestro ");
        runUpdate();
        const auto video = got(Kind::SetupRequest, Setup::WriteVideo);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video.front().data[15], c.byte15);
        // One channel block only.
        EXPECT_EQ(video.front().data[23], 0);
        const auto network = got(Kind::SetupRequest, Setup::WriteNetwork);
        ASSERT_EQ(network.size(), 1u);
        // Nine bytes are compared: the eight typed characters, with the spaces at both ends kept,
        // and the terminating zero. The s suffix is what keeps that zero in the expected string; a
        // plain literal would end before it.
        EXPECT_EQ(std::string(network.front().data.begin() + 48, network.front().data.begin() + 57), " Kestro \0"s);
        dialog.reset();
        camera.clearReceived();
        platform::pumpFor(350);  // the fake server's restart
    }
}

TEST_F(DuskhareSetupTest, ImageCountsFollowTheVideoReplyAndDefaultSplitsTheMaximum)
{
    // Bytes 16 and 17 are the image counts before and after the trigger, byte 18 the format and
    // byte 14 the sensitivity.
    FakeVideoServer::Image128 video{};
    video[16] = 3;
    video[17] = 11;
    video[18] = 0x43;  // no format the dialog knows
    video[14] = 5;     // no sensitivity the dialog knows
    server.setVideo(video);
    TFormDuskhareSetup& d = openRead('A');
    EXPECT_EQ(d.BeforeEdit1->text(), "3");
    EXPECT_EQ(d.editAttachNum1->text(), "11");
    // The slider's maximum is the sum of the two counts, 3 + 11 = 14, and its position is the
    // first count. The total box keeps its 56.
    EXPECT_EQ(d.TotalImageTrackBar1->maximum(), 14);
    EXPECT_EQ(d.TotalImageTrackBar1->value(), 3);
    EXPECT_EQ(d.TotalImageEdit1->value(), 56);
    // Unknown codes still leave a choice marked: the first format and the second sensitivity.
    // Default picks the second format further down, so index 0 here is not its doing.
    EXPECT_EQ(d.rgImageFormat1->ItemIndex(), 0);
    EXPECT_EQ(d.rgSensitivity1->ItemIndex(), 1);

    // Values that differ from any factory setting, typed into fields that Default must leave as
    // they are.
    d.EditVideoName1->setText("kept");
    d.editTimeLag->setText("9");
    d.editConfirmPublicPW->setText("keep");
    d.EditMAC[3]->setText("AB");
    // Default asks before it acts, and Cancel must leave the counts at 3 and 11.
    script.answer(Answer::Cancel);
    d.fcImageBtnDefault->click();
    EXPECT_EQ(d.BeforeEdit1->text(), "3");

    script.answer(Answer::Ok);
    d.fcImageBtnDefault->click();
    // The first count becomes 7 and the second takes the rest of the slider's maximum: 14 - 7 = 7.
    EXPECT_EQ(d.BeforeEdit1->text(), "7");
    EXPECT_EQ(d.editAttachNum1->text(), "7");
    EXPECT_EQ(d.rgImageFormat1->ItemIndex(), 1);
    EXPECT_EQ(QStringList({d.editIP[0]->text(), d.editIP[3]->text(), d.editSubnet[0]->text(), d.editGateway[3]->text(),
                           d.editTriggerIP[0]->text(), d.editPort->text(), d.cbInfoServer->currentText()}),
              QStringList({"192", "10", "255", "1", "0", "80", "TAIWAN SERVER"}));
    EXPECT_EQ(d.EditVideoName1->text(), "kept");
    EXPECT_EQ(d.editTimeLag->text(), "9");
    EXPECT_EQ(d.editConfirmPublicPW->text(), "keep");
    EXPECT_EQ(d.EditMAC[0]->text(), "02");
    EXPECT_EQ(d.EditMAC[3]->text(), "AB");  // locked: Default leaves the MAC alone

    // The total chosen with the arrows sets the maximum the split divides.
    d.TotalImageEdit1->setValue(55);
    d.TotalImageEdit1->setValue(56);
    EXPECT_EQ(d.TotalImageTrackBar1->maximum(), 56);
    script.answer(Answer::Ok);
    d.fcImageBtnDefault->click();
    EXPECT_EQ(d.BeforeEdit1->text(), "7");
    // The same split on the larger maximum: 56 - 7 = 49.
    EXPECT_EQ(d.editAttachNum1->text(), "49");
}

// The MAC opens when the third part is double-clicked after the first two have been. A double
// click on the third before them does not count, so the sequence 3, 1, 2 leaves it locked and a
// further 3 opens it.
TEST_F(DuskhareSetupTest, MacUnlockOpensTheLastThreePartsForDefaultAndUpdate)
{
    TFormDuskhareSetup& d = openRead('A');
    // The third first, then the other two: nothing until the third again.
    for (QLineEdit* e : {d.EditMAC[2], d.EditMAC[0], d.EditMAC[1]})
        QTest::mouseDClick(e, Qt::LeftButton);
    EXPECT_TRUE(d.LabelMACSet->isHidden());
    EXPECT_TRUE(d.EditMAC[3]->isReadOnly());
    QTest::mouseDClick(d.EditMAC[2], Qt::LeftButton);
    EXPECT_FALSE(d.LabelMACSet->isHidden());
    // Only the last three parts become editable; the first three stay read-only even when
    // unlocked.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.EditMAC[i]->isReadOnly(), i < 3) << i;

    // Default puts the whole factory address while the MAC is open.
    for (int i = 0; i < 6; ++i)
        d.EditMAC[i]->setText("1" + QString::number(i));
    script.answer(Answer::Ok);
    d.fcImageBtnDefault->click();
    QStringList mac;
    for (QLineEdit* e : d.EditMAC)
        mac << e->text();
    EXPECT_EQ(mac, QStringList({"02", "A7", "5C", "00", "00", "00"}));
    d.EditMAC[3]->setText("C1");
    d.EditMAC[4]->setText("D2");
    d.EditMAC[5]->setText("E3");
    d.editConfirmPublicPW->clear();
    d.editConfirmSupervisorPW->clear();
    runUpdate();
    // The address is read back from the fake server, so this covers the whole way from hexadecimal
    // text to the bytes written: the first three from Default, the last three as typed.
    EXPECT_EQ(server.mac(), (std::array<uint8_t, 6>{0x02, 0xA7, 0x5C, 0xC1, 0xD2, 0xE3}));
}

TEST_F(DuskhareSetupTest, TheOutputStateFlipsOnlyOnTheAcknowledgementEvenWithEqualCaptions)
{
    // No language file: texts 431 and 432 are both empty.
    TFormDuskhareSetup& d = openRead('B');
    const auto presses = [&] { return got(Kind::CommandRequest, Cmd::TriggerOutputs); };
    // 300 is above the limit of 255, so the press must end in one message and send nothing. The
    // wait that follows gives a wrongly sent datagram time to arrive before its absence is
    // checked.
    d.editTriggerOutTime->setText("300");
    script.answer(Answer::Ok);
    d.btnManuallyTriggerOut[0]->click();
    EXPECT_EQ(script.messages().size(), 1);
    platform::pumpFor(100);
    EXPECT_TRUE(presses().empty());

    // Two presses before any reply both ask for "on"; the acknowledgement
    // of the one asked last switches it, once.
    d.editTriggerOutTime->setText("12");
    d.btnManuallyTriggerOut[0]->click();
    d.btnManuallyTriggerOut[0]->click();
    ASSERT_TRUE(camera.waitForRequests(2, Kind::CommandRequest, Cmd::TriggerOutputs, 3000));
    for (const ReceivedDatagram& p : presses()) {
        // The state does not change on the press itself, or the second request would ask for 0.
        EXPECT_EQ(p.data[15], 1);
        EXPECT_EQ(p.data[5], 12);
    }
    platform::pumpFor(150);
    // After the double press the output counts as on, so the next presses ask for off and then on.
    // Had both acknowledgements flipped the state, it would be off again and the first press here
    // would ask for 1. The wait in each round lets the acknowledgement in before the next press.
    for (const uint8_t want : {0, 1}) {
        camera.clearReceived();
        d.btnManuallyTriggerOut[0]->click();
        ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutputs, 3000));
        EXPECT_EQ(presses().front().data[15], want);
        platform::pumpFor(150);
    }
}

TEST_F(DuskhareSetupTest, APressGoesToTheCameraTheDialogWasOpenedFor)
{
    services.DuskhareAC = true;
    // Built directly and not shown: the camera's address must already be fixed at construction,
    // before the services are pointed at another one.
    TFormDuskhareSetup d(&services.window, TransferTimings{kNoTicks, 100});
    // The main window follows another camera meanwhile.
    testsupport::FakeCamera other;
    services.ConnectedHost = QString::fromStdString(other.address());
    services.ConnectedPort = other.port();
    d.btnManuallyTriggerOutClick();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::TriggerOutputs, 3000));
    // Time for a misdirected datagram to reach the other camera; checking at once would prove
    // nothing.
    platform::pumpFor(100);
    EXPECT_TRUE(other.received().empty());
}

TEST_F(DuskhareSetupTest, NoSignalShowsOverThePictureAndALivePictureLogsInAgain)
{
    TFormDuskhareSetup& d = openRead('A');
    // The reply is handed straight to the engine, so no request has to precede it. Byte 1 is the
    // kind and byte 3 the code, which is the only byte changed for the second reply.
    std::array<uint8_t, 32> reply{0x21, Kind::CommandReply, 0, CmdReply::ChannelNoSignal};
    reply[31] = 1;
    d.Engine().DispatchReply(reply);
    EXPECT_FALSE(d.fcLabelMessage1->isHidden());
    reply[3] = CmdReply::ChannelLive;
    d.Engine().DispatchReply(reply);
    EXPECT_TRUE(d.fcLabelMessage1->isHidden());
    ASSERT_EQ(services.logins.size(), 1u);
    // The new login goes to the host the main window is connected to.
    EXPECT_EQ(services.logins[0].host, services.ConnectedHost);
}

TEST_F(DuskhareSetupTest, WhileBusyOnlyThePagesWorkAndExitWhenIdleClosesAndLogsOut)
{
    // With the status query unanswered the first Read stays open, which holds the dialog busy for
    // as long as the test needs.
    server.neverAnswer({Kind::CommandRequest, Cmd::StatusQuery});
    TFormDuskhareSetup& d = open('A');
    ASSERT_TRUE(d.Busy());
    ASSERT_TRUE(platform::pumpUntil([&] { return d.Engine().flags.MacAddressRead; }, 3000));
    platform::pumpFor(100);
    // The remaining replies are in by now, so a datagram seen after this point could only come
    // from the clicks below.
    camera.clearReceived();
    // None of the four buttons, nor Escape nor closing the window, may ask, send or close while a
    // transfer runs.
    for (QToolButton* b : {d.fcImageBtnRead, d.fcImageBtnDefault, d.fcImageBtnUpdate, d.fcImageBtnExit})
        b->click();
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    platform::pumpFor(100);
    EXPECT_TRUE(script.prompts().empty());
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(camera.received().empty());
    // The page buttons work while busy.
    d.fcButtonGroup1fcShapeBtnUponTrigger->click();
    EXPECT_EQ(shownGroups(),
              QStringList({"GroupBoxActivateSecurity", "GroupBoxTimeLag", "GroupBoxTriggerIP", "GroupBoxTriggerOut"}));

    script.answer(Answer::Ok);  // "Process Time Out!"
    for (int tick = 0; tick < TransferEngine::TimeOutTicks; ++tick)
        d.CheckGetTimerTimer();
    EXPECT_FALSE(d.Busy());
    // Even when idle, closing the window is refused; only the Exit button closes the dialog and
    // logs out.
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(services.logouts.empty());
    d.fcImageBtnExit->click();
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(services.logouts.size(), 1u);
    EXPECT_EQ(services.logouts[0].port, services.ConnectedPort);
}

TEST_F(DuskhareSetupTest, CancelInThePasswordPromptClosesWithoutLoggingOutAndSendsNothingMore)
{
    server.requirePassword("pw");
    TFormDuskhareSetup& d = open('B');
    // The camera demands a password, and the prompt is cancelled as soon as it is shown. Unlike
    // Exit, this way out closes the dialog without a logout.
    ASSERT_TRUE(platform::pumpUntil([&] { return services.promptsShown > 0; }, 3000));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(services.logouts.empty());
    camera.clearReceived();
    // Long enough for a leftover timer or retry to show itself as a new datagram or a second
    // prompt; both timers must have stopped.
    platform::pumpFor(300);
    EXPECT_TRUE(camera.received().empty());
    EXPECT_EQ(services.promptsShown, 1);
    EXPECT_FALSE(d.Engine().CheckGetTimer.isActive());
    EXPECT_FALSE(d.timerPCTime->isActive());
}

TEST_F(DuskhareSetupTest, EarlyFirmwareHidesTheVideoNameAndNeverAsksForIt)
{
    services.EarlyServerFirmware = true;
    TFormDuskhareSetup& d = openRead('A');
    EXPECT_TRUE(d.EditVideoName1->isHidden());
    EXPECT_TRUE(d.LabelVideoName1->isHidden());
    // The helper waits for VideoNamesWritten, so that flag must become set although no name
    // request goes out; otherwise the Update chain would stall here.
    runUpdate();
    EXPECT_TRUE(got(Kind::SetupRequest, Setup::ReadNames).empty());
    EXPECT_TRUE(got(Kind::SetupRequest, Setup::WriteNames).empty());
}

TEST_F(DuskhareSetupTest, CaptionsComeFromTheLanguageFileAndNoneIsEmpty)
{
    // Must exist before the dialog is built, since the captions are read then. Without it the
    // title is just "Setup", as the first test shows.
    testsupport::ShippedLanguage lang;
    services.DuskhareB = true;
    TFormDuskhareSetup built(&services.window, TransferTimings{kNoTicks, 100});
    EXPECT_EQ(built.windowTitle(), "Duskhare Camera Setup");
    EXPECT_EQ(built.fcButtonGroup1fcShapeBtnDeviceSetting->text(), "Device Settings");
    EXPECT_EQ(built.GroupBoxVideo1->title(), "Video");
    EXPECT_EQ(built.GroupBoxCameraSet->title(), "Camera Settings");
    EXPECT_EQ(built.findChild<QLabel*>("labCategory")->text(), "Category :");
    EXPECT_EQ(built.findChild<QLabel*>("labSec")->text(), "Sec.");
    EXPECT_EQ(built.rbDaily->text(), "Daily");
    EXPECT_EQ(built.btnManuallyTriggerOut[0]->text(), "Manually Activate Trigger Output");
    // One group box is exempt from the rule and may have an empty title. The object name in the
    // message tells which caption is missing.
    for (QGroupBox* g : built.findChildren<QGroupBox*>()) {
        if (g != built.GroupBoxTriggerIP) {
            EXPECT_FALSE(g->title().isEmpty()) << g->objectName().toStdString();
        }
    }
    for (QAbstractButton* b : built.findChildren<QAbstractButton*>()) {
        // Buttons without an object name are passed over.
        if (!b->objectName().isEmpty()) {
            EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
        }
    }
    for (QLabel* l : built.findChildren<QLabel*>()) {
        // Only labels named as captions are held to the rule; labels with other names may be
        // empty.
        if (l->objectName().startsWith("lab") || l->objectName().startsWith("Label")) {
            EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        }
    }
}

// Pictures of the four pages for letters 'A' and 'B', for looking at the
// layout by eye: run with --gtest_also_run_disabled_tests under a display;
// KESTRO_PICTURE_DIR names the folder (default: the working folder).
TEST_F(DuskhareSetupTest, DISABLED_PicturesOfThePages)
{
    testsupport::ShippedLanguage lang;
    // getenv returns null when the variable is not set, and the pictures then go to the working
    // folder.
    const char* folder = std::getenv("KESTRO_PICTURE_DIR");
    const QString dir = folder ? QString(folder) : QString(".");
    FakeVideoServer::Image128 video{};
    video[12] = 1;  // NTSC
    video[16] = 3;
    video[17] = 11;
    video[18] = 0x41;
    server.setVideo(video);
    for (const char letter : {'A', 'B'}) {
        TFormDuskhareSetup& d = openRead(letter);
        d.timerPCTimeTimer();
        const std::array<QToolButton*, 4> pages{d.fcButtonGroup1fcShapeBtnMainSetup,
                                                d.fcButtonGroup1fcShapeBtnSecuriySettong,
                                                d.fcButtonGroup1fcShapeBtnDeviceSetting,
                                                d.fcButtonGroup1fcShapeBtnUponTrigger};
        for (size_t i = 0; i < pages.size(); ++i) {
            pages[i]->click();
            // Lets the page switch and repaint before it is grabbed.
            platform::pumpFor(200);
            // Gives names such as duskhare_A_page1.png; pages are numbered from 1 in the order of
            // the array.
            const QString file = QString("%1/duskhare_%2_page%3.png").arg(dir).arg(letter).arg(i + 1);
            // save() returns false when the file cannot be written, for example because the folder
            // does not exist, and the message then names the path.
            EXPECT_TRUE(d.grab().save(file)) << file.toStdString();
        }
        dialog.reset();
        platform::pumpFor(350);
    }
}

}  // namespace
