/*
 * Checks how the security page of the third-generation dialog enables and checks its controls in
 * response to clicks and camera replies. Each test starts from a dialog that has read the
 * fixture's fake camera, clicks real controls and compares the result; the rules for trigger
 * sources are tested as a table of whole page states. Hint boxes need a queued answer, so tests
 * that are not about hints clear the two hint flags first.
 */
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "tests/viewer/setup/Kestro3Fixture.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupWidgets.h"
#include "viewer/setup/TfrmKestro3Setup.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::T;

namespace {

// The enabled and checked states the security page's rules decide.
struct PageState {
    // The order of these fields is the order of the values in stateOf and in each expected row of
    // the table, so all three have to change together.
    bool motion, triggerIn, upon;
    bool triggerInEnabled, mailBoxEnabled, mailEnabled, triggerIpEnabled, sensitivityEnabled, frameEnabled,
        uponFieldsEnabled;
    bool operator==(const PageState&) const = default;
};

// Lets gtest print a readable state when a comparison fails; the digits follow the order named in
// the text.
std::ostream& operator<<(std::ostream& os, const PageState& s)
{
    return os << "checked motion/in/upon " << s.motion << s.triggerIn << s.upon << ", enabled in/mailbox/mail/ip/"
              << "sens/frame/upon " << s.triggerInEnabled << s.mailBoxEnabled << s.mailEnabled << s.triggerIpEnabled
              << s.sensitivityEnabled << s.frameEnabled << s.uponFieldsEnabled;
}

// Where one field stands for a group of controls, the controls are joined with &&, so a group that
// is only partly enabled reads as disabled.
PageState stateOf(const TfrmKestro3Setup& d)
{
    return {d.cboxMotionDetect->isChecked(),
            d.cboxTriggerIn->isChecked(),
            d.cboxMotionDetectUpon->isChecked(),
            d.cboxTriggerIn->isEnabled(),
            d.cboxeMail->isEnabled(),
            d.editMailServer->isEnabled() && d.editTo->isEnabled() && d.rgImageFormat->isEnabled(),
            d.editTriggerIPA->isEnabled() && d.editTriggerIPD->isEnabled(),
            d.rgSensitivity->isEnabled(),
            d.GroupBoxFrame->isEnabled() && d.RadioButtonFullSpeed->isEnabled(),
            d.EditMotionDetectUponTime1->isEnabled() && d.LabelcboxMotionDetectUpon[0]->isEnabled()};
}

using Kestro3SecurityPageTest = testsupport::Kestro3Fixture;

}  // namespace

TEST_F(Kestro3SecurityPageTest, StartingStatesAndClicks)
{
    using D = TfrmKestro3Setup;
    // `start` brings a fresh dialog into the situation, `click` is the single step under test, and
    // `expected` is the whole page afterwards, so side effects on other controls are caught too.
    struct Case {
        const char* what;
        std::function<void(D&)> start;
        std::function<void(D&)> click;
        PageState expected;
    };
    const auto nothing = [](D&) {};
    // In each row the first three values are checked states and the other seven enabled states.
    // The first row reads: motion checked, trigger-in and upon trigger not; trigger-in and the
    // mail box enabled, mail fields disabled because e-mail is off, trigger IP, sensitivity and
    // frame enabled, upon fields disabled. The last case changes the camera's stored settings,
    // which the cases share, so a case added after it would start from those.
    const Case cases[] = {
        {"motion detection with e-mail off", nothing, [](D& d) { d.cboxMotionDetect->click(); },
         {true, false, false, true, true, false, true, true, false, false}},
        {"e-mail then swaps trigger IP and mail", [](D& d) { d.cboxMotionDetect->click(); },
         [](D& d) { d.cboxeMail->click(); }, {true, false, false, true, true, true, false, true, true, false}},
        {"device #1 leaves the sensitivity alone", nothing, [](D& d) { d.cboxTriggerIn->click(); },
         {false, true, false, true, true, false, true, false, false, false}},
        {"upon trigger excludes motion and device #1",
         [](D& d) { d.cboxMotionDetect->click(); d.cboxTriggerIn->click(); },
         [](D& d) { d.cboxMotionDetectUpon->click(); },
         {false, false, true, false, true, false, true, true, false, true}},
        {"upon trigger with e-mail on",
         [](D& d) { d.cboxMotionDetect->click(); d.cboxeMail->click(); },
         [](D& d) { d.cboxMotionDetectUpon->click(); },
         {false, false, true, false, true, true, false, true, true, true}},
        {"an optional device ends upon trigger",
         [](D& d) { d.cboxMotionDetect->click(); d.cboxMotionDetectUpon->click(); },
         [](D& d) { d.cboxOptionalDevice[2]->click(); },
         {false, false, false, true, true, false, true, true, false, false}},
        {"unchecking the last source", [](D& d) { d.cboxMotionDetect->click(); d.cboxeMail->click(); },
         [](D& d) { d.cboxMotionDetect->click(); },
         {false, false, false, true, false, false, false, false, false, false}},
        {"unchecking upon trigger alone", [](D& d) { d.cboxMotionDetectUpon->click(); },
         [](D& d) { d.cboxMotionDetectUpon->click(); },
         {false, false, false, true, false, false, false, false, false, false}},
        {"a reply that checks upon trigger runs the same rules",
         [](D& d) { d.cboxMotionDetect->click(); d.cboxTriggerIn->click(); },
         [&](D& d) {
             // Read again from a camera that watches upon trigger and
             // guards always (no hint interrupts the rules).
             auto cs = setup.settings();
             cs.motionUpon.detectionOn = 1;
             cs.motionUpon.mode = MotionUponTriggerRecord::ModeUponTrigger;
             cs.motionUpon.frameIntervalMs = 0;
             cs.status.guardMode = 1;
             setup.setSettings(cs);
             d.btnRead->click();
             ASSERT_TRUE(waitFor([&] { return d.cboxMotionDetectUpon->isChecked(); }));
             // The box may be checked before the rest of the reply chain has run, so the remaining
             // events are handled before the state is taken.
             platform::pumpFor(50);
         },
         {false, false, true, false, true, false, true, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = readDialog();
        dialog->OptionalDeviceHint = dialog->TriggerSourceHint = false;
        c.start(*dialog);
        c.click(*dialog);
        EXPECT_EQ(stateOf(*dialog), c.expected);
    }
}

// Each optional device enables only the normal-state group with its own index, which the neighbour
// at index 3 confirms.
TEST_F(Kestro3SecurityPageTest, OptionalDeviceEnablesItsNormalState)
{
    auto dialog = readDialog();
    dialog->OptionalDeviceHint = dialog->TriggerSourceHint = false;
    dialog->cboxOptionalDevice[4]->click();
    EXPECT_TRUE(dialog->rgTrigger[4]->isEnabled());
    EXPECT_FALSE(dialog->rgTrigger[3]->isEnabled());
    dialog->cboxOptionalDevice[4]->click();
    EXPECT_FALSE(dialog->rgTrigger[4]->isEnabled());
}

TEST_F(Kestro3SecurityPageTest, SmtpLoginScheduleAndFrameIntervalFollowTheirSwitches)
{
    auto dialog = readDialog();
    dialog->OptionalDeviceHint = dialog->TriggerSourceHint = false;
    // The login edits follow the authentication box only while mail is in use, and the mail box
    // itself needs an active trigger source, so both are switched on first.
    dialog->cboxMotionDetect->click();
    dialog->cboxeMail->click();
    dialog->cbEnableAuthentication->setChecked(true);
    EXPECT_TRUE(dialog->editMailServerLoginName->isEnabled() && dialog->editMailServerLoginPassword->isEnabled());
    dialog->cbEnableAuthentication->setChecked(false);
    EXPECT_FALSE(dialog->editMailServerLoginName->isEnabled() || dialog->editMailServerLoginPassword->isEnabled());

    dialog->rbAlways->click();
    EXPECT_FALSE(dialog->cbStartHour->isEnabled() || dialog->cbEndMin->isEnabled());
    dialog->rbDaily->click();
    EXPECT_TRUE(dialog->cbStartHour->isEnabled() && dialog->cbEndMin->isEnabled());

    dialog->RadioButtonSpeedPer->click();
    EXPECT_TRUE(dialog->EditIntervalPer->isEnabled());
    dialog->RadioButtonFullSpeed->click();
    EXPECT_FALSE(dialog->EditIntervalPer->isEnabled());
    // The disabled edit is also painted grey, which the enabled state alone would not show.
    EXPECT_EQ(dialog->EditIntervalPer->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
}

// The hints are armed by a status read and used up when shown, so further clicks stay silent until
// the camera has been read again.
TEST_F(Kestro3SecurityPageTest, HintsShowOncePerStatusRead)
{
    auto dialog = readDialog();
    ASSERT_TRUE(dialog->rbDaily->isChecked());
    env.script.answer(platform::Answer::Ok).answer(platform::Answer::Ok);
    dialog->cboxOptionalDevice[0]->click();
    EXPECT_EQ(env.script.messages(), QStringList({T(344), T(345)}));
    dialog->cboxOptionalDevice[1]->click();
    dialog->cboxMotionDetect->click();
    EXPECT_EQ(env.script.messages().size(), 2);

    // The next read arms them again; with a source active only the first.
    dialog->cboxOptionalDevice[0]->click();
    dialog->cboxOptionalDevice[1]->click();
    auto cs = setup.settings();
    cs.status.triggerInput = true;
    setup.setSettings(cs);
    dialog->btnRead->click();
    // The first hint left this flag false, so seeing it true means the new status has been
    // handled. TriggerSourceHint stays false because the camera now reports an active source.
    ASSERT_TRUE(platform::pumpUntil([&] { return dialog->OptionalDeviceHint; }, 5000));
    EXPECT_FALSE(dialog->TriggerSourceHint);
    // Only one answer is queued, since just T(344) is due this time.
    env.script.answer(platform::Answer::Ok);
    dialog->cboxOptionalDevice[0]->click();
    EXPECT_EQ(env.script.messages().size(), 3);
    EXPECT_EQ(env.script.messages().back(), T(344));
}

// The text is typed key by key because the filters act on key presses; setText would go past them.
TEST_F(Kestro3SecurityPageTest, KeyFiltersLetOnlyTheirCharactersThrough)
{
    auto dialog = readDialog();
    dialog->show();
    dialog->OptionalDeviceHint = dialog->TriggerSourceHint = false;
    // Opens up the edits used below: the upon box enables the time edits and the per-interval
    // button enables the interval edit, and a disabled edit would take no keys.
    dialog->cboxMotionDetect->click();
    dialog->cboxeMail->click();
    dialog->cboxMotionDetectUpon->click();
    dialog->RadioButtonSpeedPer->click();
    struct Case { QLineEdit* edit; const char* typed; const char* kept; };
    // A refused key is dropped and typing goes on, so "1,5" leaves "15". The interval edit accepts
    // a dot, while the time edits take digits only and turn "a1.2" into "12".
    const Case cases[] = {
        {dialog->EditIntervalPer, "1,5", "15"},
        {dialog->EditIntervalPer, "1.5", "1.5"},
        {dialog->EditMotionDetectUponTime1, "a1.2", "12"},
        {dialog->EditMotionDetectUponTime2, "-30", "30"},
    };
    for (const auto& c : cases) {
        c.edit->clear();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.kept) << c.typed;
    }
    // Backspace arrives as a key press too and must pass the filter. The interval edit still holds
    // "1.5" from the second case, so "1." is left.
    QTest::keyClick(dialog->EditIntervalPer, Qt::Key_Backspace);
    EXPECT_EQ(dialog->EditIntervalPer->text(), "1.");
}
