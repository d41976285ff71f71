/*
 * Drives the four-channel setup dialog through its widgets and slots against a fake server,
 * checking both what the widgets show and which datagrams arrive. A test first sets the services,
 * then builds the dialog, since the variant and firmware age are chosen beforehand. It either lets
 * the first read finish or catches the dialog while that read is running. After that it clicks or
 * calls slots, with prompt answers queued in advance, and pumps events until the expected datagram
 * or caption turns up. Checks that nothing was sent pump for a fixed time where traffic could
 * still be under way.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "tests/support/FakeVideoServer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/videoserver/ServerDialogFixture.h"
#include "tests/viewer/videoserver/ShippedLanguage.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/videoserver/ServerDialogWidgets.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"

using namespace viewer::videoserver;
using namespace viewer::link;
using platform::Answer;
using testsupport::FakeCamera;
using testsupport::FakeVideoServer;
using testsupport::ReceivedDatagram;

namespace {

// The received list is empty once openRead returns, so later checks start from a fresh record.
// Tests that need the traffic of the first read, or a dialog still busy with it, use open instead.
class FourChannelSetupTest : public testsupport::ServerDialogFixture {
protected:
    // The name carries markup so that a widget treating it as rich text would show something else.
    // Weekday byte 7 is what the read test expects at index 6 of the weekday box.
    FourChannelSetupTest() : ServerDialogFixture("Gate <b>4</b>", 7) { services.FirmwareHexText = "05.00.02.00"; }
    // The dialog is a child of services.window but owned by the unique_ptr. It has to go before
    // the window does, or the window would delete it as well.
    ~FourChannelSetupTest() override { dialog.reset(); }

    // Returns while the first read is still running. The reference is valid until the next call,
    // which replaces the dialog.
    TForm4ChannelSetup& open(bool gateway = false)
    {
        // Set before the dialog exists, so that construction and showing both see the chosen
        // variant.
        services.ExtraToolButtons = gateway;
        // On a second call the new dialog is built before the assignment destroys the old one, so
        // two exist for a moment.
        dialog = std::make_unique<TForm4ChannelSetup>(&services.window, TransferTimings{kNoTicks, 100});
        dialog->show();
        return *dialog;
    }
    // Shows the dialog and lets its first Read complete.
    TForm4ChannelSetup& openRead(bool gateway = false)
    {
        TForm4ChannelSetup& d = open(gateway);
        finishRead(d);
        return d;
    }
    // isHidden looks at the widget's own state and not its parents', so a shown control on a page
    // that is not open counts as not hidden. An unknown name fails the test here, because the
    // returned true could otherwise pass for a control that is rightly hidden.
    bool hidden(const QString& name) const
    {
        auto* w = dialog->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w == nullptr || w->isHidden();
    }
    // Every group of the middle panel that shows.
    QStringList shownGroups() const
    {
        QStringList names;
        // children() gives direct children only, so controls nested inside a group are not listed.
        for (QObject* o : dialog->Panel1->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden())
                names << w->objectName();
        // Expected lists must therefore be written in alphabetical order, whatever the order in
        // which the panel holds its groups.
        names.sort();
        return names;
    }

    std::unique_ptr<TForm4ChannelSetup> dialog;
};

TEST_F(FourChannelSetupTest, ShowingLaysOutTheGatewayVariantOrTheOther)
{
    for (const bool gateway : {false, true}) {
        SCOPED_TRACE(gateway ? "gateway" : "single");
        TForm4ChannelSetup& d = openRead(gateway);
        EXPECT_EQ(d.windowTitle(), "Vormis Setup");
        EXPECT_EQ(d.size(), QSize(834, 470));
        // Equal limits mean that the window cannot be resized.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_EQ(hidden("Gbdewlltime"), !gateway);
        for (const char* name : {"btnManuallyTriggerOut2B", "btnManuallyTriggerOut3B", "btnManuallyTriggerOut4B"})
            EXPECT_EQ(hidden(name), !gateway) << name;
        // The opposite of the three buttons above: these belong to the single variant and
        // disappear in the gateway one.
        for (const char* name : {"cboxTriggerIn5", "rgTrigger5", "cboxTriggerIn7", "rgTrigger9", "fcImageBtnSendEMail1",
                                 "fcImageBtnSendEMail4"})
            EXPECT_EQ(hidden(name), gateway) << name;
        EXPECT_FALSE(hidden("cboxTriggerIn4"));
        EXPECT_EQ(d.fcOutlookBar1->List(2)->item(1)->isHidden(), gateway);
        EXPECT_EQ(d.LabelVormver->text(), "Firmware: Hex 05.00.02.00");
        EXPECT_EQ(d.RadioGroupNormalClose->ItemIndex(), 1);
        EXPECT_EQ(d.fcOutlookBar1->ActivePage(), 0);
        EXPECT_EQ(shownGroups(), QStringList({"GroupBoxCameraSet", "GroupBoxMACAdddr", "GroupBoxVideoFormate"}));

        // Called directly, so it runs in both variants without needing a visible list entry. The
        // gateway shows a label where the other variant shows the mail group.
        d.fcOutlookBar1OutlookList3Items1Click();
        EXPECT_EQ(shownGroups(), QStringList({gateway ? "Labelemailset" : "GroupBoxMailSet"}));
        // Opening the third page runs its first item.
        d.fcOutlookBar1->Header(2)->click();
        EXPECT_EQ(shownGroups(), QStringList({"GroupBoxTriggerIP"}));
        d.fcOutlookBar1OutlookList3Items2Click();
        EXPECT_EQ(shownGroups(),
                  QStringList({"GroupBoxActivateSecurity", "GroupBoxTimeLag", "GroupBoxTriggerOut"}));
    }
}

TEST_F(FourChannelSetupTest, ReadFillsThePagesAndStartsTheCameraClock)
{
    TForm4ChannelSetup& d = openRead();
    // Names from the device are plain text in plain edits.
    EXPECT_EQ(d.editCameraName->text(), "Gate <b>4</b>");
    EXPECT_EQ(d.editPort->text(), "80");
    // The clock bytes hold two decimal digits each: 0x26 becomes 26 and is shown as 2026, and 0x03
    // becomes "03".
    EXPECT_EQ(d.editCamYear->text(), "2026");
    EXPECT_EQ(d.editCamMonth->text(), "03");
    EXPECT_EQ(d.cbWeek->currentIndex(), 6);
    EXPECT_FALSE(d.editCamYear->isEnabled());
    EXPECT_TRUE(d.timerPCTime->isActive());
    // The clock runs from the camera's time, not the PC's.
    d.timerPCTimeTimer();
    EXPECT_EQ(d.editCamYear->text(), "2026");
    EXPECT_EQ(d.editCamDate->text(), "01");
    // The finished read in the reading colour, drawn as a bar: a style sheet
    // on its chunk would strip the frame and groove and leave a bare slab.
    EXPECT_EQ(d.fcProgressBar1->value(), d.fcProgressBar1->maximum());
    EXPECT_EQ(d.fcProgressBar1->palette().color(QPalette::Highlight), QColor(0x00, 0x80, 0xC0));
    EXPECT_TRUE(d.fcProgressBar1->styleSheet().isEmpty());

    for (QLineEdit* pw : {d.editPublicPW, d.editConfirmPublicPW, d.editSupervisorPW, d.editConfirmSupervisorPW,
                          d.editMailServerLoginPassword})
        EXPECT_EQ(pw->echoMode(), QLineEdit::Password) << pw->objectName().toStdString();
    EXPECT_EQ(d.udTimeLag->Max(), 255);
    // The output time travels in a single byte, data[5] of the output command, so 255 is the
    // largest value that fits.
    EXPECT_EQ(d.udTriggerOutTime->Max(), 255);
}

TEST_F(FourChannelSetupTest, EarlyFirmwareLeavesTheVideoNamesOut)
{
    services.EarlyServerFirmware = true;
    // openRead would not do here: finishRead waits for the video names and then clears the
    // received list that this test examines.
    TForm4ChannelSetup& d = open();
    platform::pumpFor(200);
    EXPECT_TRUE(got(Kind::SetupRequest, Setup::ReadNames).empty());
    // Shows that the read did send requests, so the missing name request is not just a dialog that
    // stayed silent.
    EXPECT_FALSE(got(Kind::SetupRequest, Setup::ReadVideo).empty());
    EXPECT_TRUE(d.Video[0].EditVideoName->isHidden());
    EXPECT_TRUE(d.Video[3].LabelVideoName->isHidden());
}

TEST_F(FourChannelSetupTest, VideoPagesSwitchTheServerInputThroughTheChannelSelector)
{
    viewer::panels::TChannelForm selector;
    // Stands in for the main window: the dialog asks for a channel, and the selector form sends
    // the command. The click handler gets no sender, so the channel is marked as down first.
    services.onSelectVideoChannel = [&](int i) {
        selector.SetChannelDown(i);
        selector.Channel1fcImageBtnClick(nullptr);
    };
    TForm4ChannelSetup& d = openRead();

    struct Case {
        int page;
        uint8_t code;
        int nextImages;
    };
    // The code is not the page index: page 0 sends 2, page 2 sends 0 and page 3 sends 1. The image
    // request count is not reset between rows, so 1 in each row means that the later switches add
    // none.
    for (const Case& c : {Case{0, 2, 1}, Case{2, 0, 1}, Case{3, 1, 1}}) {
        // Without this, front() below could return the command of the previous row.
        camera.clearReceived();
        d.fcOutlookBar1->List(1)->setCurrentRow(c.page);
        d.OutlookItemClick(1, c.page);
        ASSERT_TRUE(platform::pumpUntil([&] { return !got(Kind::CommandRequest, Cmd::ChannelSelect).empty(); }, 3000));
        const ReceivedDatagram sent = got(Kind::CommandRequest, Cmd::ChannelSelect).front();
        EXPECT_EQ(sent.data[15], c.code) << c.page;
        // The command leaves through the main window's viewing socket, not one of the dialog's
        // own.
        EXPECT_EQ(sent.fromPort, services.viewingSocket.localPort());
        EXPECT_EQ(d.ChannelCode(), c.code);
        EXPECT_EQ(services.nextImageRequests, c.nextImages);
        EXPECT_EQ(shownGroups(), QStringList({QString("GroupBoxVideo%1").arg(c.page + 1)}));
    }

    // Video 3 is chosen last but one; no signal shows on the page of the
    // channel last opened (video 4), a picture hides it and logs in again.
    std::array<uint8_t, 32> noSignal{0x21, Kind::CommandReply, 0, CmdReply::ChannelNoSignal};
    noSignal[31] = 1;
    // Handed straight to the engine without the network, so the label can be checked at once
    // without pumping.
    d.Engine().DispatchReply(noSignal);
    EXPECT_FALSE(d.Video[3].fcLabelMessage->isHidden());
    EXPECT_TRUE(d.Video[2].fcLabelMessage->isHidden());
    noSignal[3] = CmdReply::ChannelLive;
    d.Engine().DispatchReply(noSignal);
    EXPECT_TRUE(d.Video[3].fcLabelMessage->isHidden());
    EXPECT_EQ(services.logins.size(), 1u);
}

TEST_F(FourChannelSetupTest, WhileBusyTheSideButtonsAndVideoPagesDoNothingButTheRestStaysLive)
{
    // One unanswered query keeps the first read from completing, which holds the dialog busy for
    // the whole test.
    server.neverAnswer({Kind::CommandRequest, Cmd::StatusQuery});
    TForm4ChannelSetup& d = open();
    ASSERT_TRUE(d.Busy());
    ASSERT_TRUE(platform::pumpUntil([&] { return d.Engine().flags.MacAddressRead; }, 3000));
    // Lets the rest of the read's traffic arrive before the list is cleared; otherwise it would
    // look as if the presses below had sent it.
    platform::pumpFor(100);
    camera.clearReceived();
    d.fcImageBtnRead->click();
    d.fcImageBtnDefault->click();
    d.fcImageBtnUpdate->click();
    d.fcImageBtnExit->click();
    d.OutlookItemClick(1, 1);
    d.OutlookItemClick(1, 4);
    d.reject();
    d.close();
    platform::pumpFor(100);
    EXPECT_TRUE(script.prompts().empty());
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(services.channelSelections.empty());
    EXPECT_TRUE(camera.received().empty());
    EXPECT_EQ(shownGroups(), QStringList({"GroupBoxCameraSet", "GroupBoxMACAdddr", "GroupBoxVideoFormate"}));

    d.OutlookItemClick(0, 1);
    EXPECT_EQ(shownGroups(), QStringList({"GroupBoxCurrentTime", "GroupBoxPasswordSet"}));
    d.fcShapeBtnEditTimmerClick();
    EXPECT_TRUE(d.editCamHour->isEnabled());
    // The first two edits may be double-clicked in either order, as long as the third comes after
    // both.
    for (int edit : {2, 1, 3})
        d.EditMAC1DblClick(edit);
    EXPECT_FALSE(d.LabelMACSet->isHidden());
    d.Video[1].TotalImageEdit->setValue(10);
    EXPECT_EQ(d.Video[1].TotalImageTrackBar->maximum(), 10);
}

TEST_F(FourChannelSetupTest, ExitFillsEmptyCountsAsksForAnUpdateAndClosesOnTheSecondPress)
{
    TForm4ChannelSetup& d = openRead();
    for (int n = 0; n < 4; ++n) {
        // Only the third video gets zero counts, so the others show that Exit leaves filled counts
        // alone.
        d.Video[n].BeforeEdit->setText(n == 2 ? "0" : "3");
        d.Video[n].editAttachNum->setText(n == 2 ? "0" : "4");
    }
    script.answer(Answer::Ok).answer(Answer::Cancel);  // the message, the update's own question
    d.fcImageBtnExit->click();
    ASSERT_EQ(script.prompts().size(), 2u);
    EXPECT_EQ(script.messages().value(0), "Must update camera!");
    EXPECT_EQ(d.Video[2].BeforeEdit->text(), "7");
    EXPECT_EQ(d.Video[2].editAttachNum->text(), "7");
    EXPECT_EQ(d.Video[2].TotalImageTrackBar->value(), 7);
    // The filled counts are 7 before and 7 attached, so the total is 7 + 7 = 14. The slider's
    // range is that total and its position is the before count.
    EXPECT_EQ(d.Video[2].TotalImageTrackBar->maximum(), 14);
    EXPECT_EQ(d.Video[2].TotalImageEdit->value(), 14);
    EXPECT_EQ(d.Video[0].BeforeEdit->text(), "3");
    EXPECT_TRUE(d.isVisible());
    // Cancelling the update's question means that no setup request goes out, and the dialog stays
    // open.
    EXPECT_TRUE(got(Kind::SetupRequest).empty());
    // Neither Esc nor the window's close button closes it.
    d.reject();
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(services.logouts.empty());

    // The counts are no longer zero, so this press asks nothing and closes the dialog with a
    // single logout.
    d.fcImageBtnExit->click();
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(services.logouts.size(), 1u);
    EXPECT_EQ(services.logouts[0].host, services.ConnectedHost);
    EXPECT_EQ(services.logouts[0].port, services.ConnectedPort);
}

TEST_F(FourChannelSetupTest, DefaultFillsItsTableAndTheUnlockedMacIsWrittenByUpdate)
{
    TForm4ChannelSetup& d = openRead();
    // These three values differ from what the read left, to show which fields Default does not
    // touch.
    d.editConfirmPublicPW->setText("keep");
    d.EditMAC[3]->setText("AB");
    d.editTimeLag->setText("9");
    script.answer(Answer::Cancel);
    d.fcImageBtnDefaultClick();
    EXPECT_EQ(d.editPort->text(), "80");
    // Cancel keeps what was read: the fake network image has zeros for the address.
    EXPECT_EQ(d.editIP[0]->text(), "0");

    script.answer(Answer::Ok);
    d.fcImageBtnDefaultClick();
    EXPECT_EQ(QStringList({d.editIP[0]->text(), d.editIP[3]->text(), d.editSubnet[0]->text(), d.editGateway[3]->text()}),
              QStringList({"192", "10", "255", "1"}));
    EXPECT_EQ(d.cbInfoServer->currentText(), "TAIWAN SERVER");
    EXPECT_EQ(d.cbCategory->currentIndex(), 2);
    EXPECT_EQ(d.Video[1].rgSensitivity->ItemIndex(), 1);
    EXPECT_EQ(d.Video[3].rgImageFormat->ItemIndex(), 1);
    EXPECT_EQ(d.Video[0].BeforeEdit->text(), "7");
    EXPECT_EQ(d.Video[0].TotalImageEdit->value(), 14);
    EXPECT_TRUE(d.Video[2].fcImageBtnSendEMail->isChecked());
    EXPECT_EQ(d.editConfirmPublicPW->text(), "keep");
    EXPECT_EQ(d.editTimeLag->text(), "9");
    // Locked MAC: all six untouched.
    EXPECT_EQ(d.EditMAC[0]->text(), "02");
    EXPECT_EQ(d.EditMAC[3]->text(), "AB");

    // Double-clicks in the edits themselves: the third alone or after only
    // the first does nothing.
    QTest::mouseDClick(d.EditMAC[2], Qt::LeftButton);
    QTest::mouseDClick(d.EditMAC[0], Qt::LeftButton);
    QTest::mouseDClick(d.EditMAC[2], Qt::LeftButton);
    EXPECT_TRUE(d.LabelMACSet->isHidden());
    EXPECT_TRUE(d.EditMAC[3]->isReadOnly());
    // The first edit's double-click still counts although the third was tried in between, so the
    // second and then the third complete the unlock.
    QTest::mouseDClick(d.EditMAC[1], Qt::LeftButton);
    QTest::mouseDClick(d.EditMAC[2], Qt::LeftButton);
    EXPECT_FALSE(d.LabelMACSet->isHidden());
    EXPECT_FALSE(d.EditMAC[3]->isReadOnly());
    // Unlocking opens the server's own part for typing, while the first edit stays read-only. The
    // test changes it below with setText, which read-only does not stop.
    EXPECT_TRUE(d.EditMAC[0]->isReadOnly());

    d.EditMAC[0]->setText("11");
    script.answer(Answer::Ok);
    d.fcImageBtnDefaultClick();
    EXPECT_EQ(d.EditMAC[0]->text(), "02");
    EXPECT_EQ(d.EditMAC[3]->text(), "AB");  // the server's own part stays
    d.EditMAC[3]->setText("C1");
    d.EditMAC[4]->setText("D2");
    d.EditMAC[5]->setText("E3");
    d.editConfirmPublicPW->clear();
    script.answer(Answer::Ok);
    d.fcImageBtnUpdateClick();
    EXPECT_TRUE(d.Busy());
    // The first three bytes are the fixed ones that Default restored, and the last three are those
    // typed above.
    const std::array<uint8_t, 6> want{0x02, 0xA7, 0x5C, 0xC1, 0xD2, 0xE3};
    EXPECT_TRUE(platform::pumpUntil([&] { return server.mac() == want; }, 3000));
}

TEST_F(FourChannelSetupTest, TheSingleOutputFollowsItsOwnStateEvenWithEqualCaptions)
{
    // No language file: texts 431 and 432 are both empty.
    TForm4ChannelSetup& d = openRead();
    const auto presses = [&] { return got(Kind::CommandRequest, Cmd::TriggerOutputs); };
    // Text that is not a number brings up a message, and no command is sent.
    d.editTriggerOutTime->setText("abc");
    script.answer(Answer::Ok);
    d.btnManuallyTriggerOut[0]->click();
    EXPECT_EQ(script.messages().size(), 1);
    platform::pumpFor(100);
    EXPECT_TRUE(presses().empty());

    d.editTriggerOutTime->setText("12");
    // The output starts off, so the presses ask for on, off and on. With equal captions, a dialog
    // that judged the state by its button text could not alternate like this.
    for (const uint8_t want : {1, 0, 1}) {
        camera.clearReceived();
        d.btnManuallyTriggerOut[0]->click();
        ASSERT_TRUE(platform::pumpUntil([&] { return !presses().empty(); }, 3000));
        EXPECT_EQ(presses().front().data[15], want);
        EXPECT_EQ(presses().front().data[5], 12);
        // The acknowledgement flips the state.
        platform::pumpFor(150);
    }
}

TEST_F(FourChannelSetupTest, AGatewayOutputPressSendsAllFourStatesThenAsksForThem)
{
    TForm4ChannelSetup& d = openRead(true);
    // The read asked for the states already, and its resend timer may ask
    // again: what counts is a query after the press.
    const auto queryAfterPress = [&] {
        const auto all = camera.received();
        // Searches from the first press onward. If no press has arrived yet, the && stops before
        // press + 1 would step past the end.
        const auto press = std::find_if(all.begin(), all.end(), [](const ReceivedDatagram& r) {
            return r.kind() == Kind::CommandRequest && r.sub() == Cmd::TriggerOutputs;
        });
        return press != all.end() && std::any_of(press + 1, all.end(), [](const ReceivedDatagram& r) {
                   return r.kind() == Kind::CommandRequest && r.sub() == Cmd::TriggerOutputStates;
               });
    };
    d.btnManuallyTriggerOut[2]->click();
    ASSERT_TRUE(platform::pumpUntil(queryAfterPress, 3000));
    const auto presses = got(Kind::CommandRequest, Cmd::TriggerOutputs);
    ASSERT_EQ(presses.size(), 1u);
    // Bytes 15 to 18 carry one state per output, so pressing the third gives 0, 0, 1, 0.
    EXPECT_EQ(std::vector<uint8_t>(presses[0].data.begin() + 15, presses[0].data.begin() + 19),
              std::vector<uint8_t>({0, 0, 1, 0}));
}

TEST_F(FourChannelSetupTest, CaptionsComeFromTheLanguageFile)
{
    // Created before the dialog, so that the texts are loaded when its captions are set.
    testsupport::ShippedLanguage lang;
    TForm4ChannelSetup& d = openRead(true);
    EXPECT_EQ(d.fcOutlookBar1->Header(0)->text(), "Main Setup");
    EXPECT_EQ(d.fcOutlookBar1->List(2)->item(0)->text(), "Trigger IP");
    EXPECT_EQ(d.fcImageBtnDefault->text(), "Default");
    EXPECT_EQ(d.Video[0].fcImageBtnUploadIP->text(), "Trigger IP");
    EXPECT_EQ(d.Video[2].fcLabelMessage->text(), "No Signal");
    EXPECT_EQ(d.btnManuallyTriggerOut[0]->text(), "Manually Activate Trigger Output");
    // The output-state reply sets each caption from its state.
    d.btnManuallyTriggerOut[3]->click();
    ASSERT_TRUE(platform::pumpUntil(
        [&] { return d.btnManuallyTriggerOut[3]->text() == "Manually Deactivate Trigger Output For 4B"; }, 3000));
    // The same reply covers the other outputs; the second is still off, so its caption still
    // offers to activate it.
    EXPECT_EQ(d.btnManuallyTriggerOut[1]->text(), "Manually Activate Trigger Output For 2B");
}

}  // namespace
