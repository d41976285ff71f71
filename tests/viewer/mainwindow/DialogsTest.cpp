/*
 * Drives the add-site, password and port dialogs on their own, without a main window. Each test
 * fills the edits, calls the exit or OK handler directly, then checks the text left in the edit,
 * the dialog result and the messages shown. Message boxes are answered from env.script, so an
 * answer has to be queued before the call that brings the message up. The script also records each
 * prompt, which lets a test prove that a refusal was silent as well as that it spoke.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestEnvironment.h"
#include "common/Convert.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformAddSite.h"
#include "viewer/mainwindow/TfrmPort.h"

using platform::Answer;
using testsupport::T;
using testsupport::ViewerTestEnvironment;
using namespace viewer::link;
using namespace viewer::mainwindow;


namespace {

// GoogleTest builds a new fixture object for each test, so the env that holds the queued answers
// and recorded prompts is a new one every time.
class Dialogs : public ::testing::Test {
protected:
    ViewerTestEnvironment env;
};

// ---------------------------------------------------------------- add site

TEST_F(Dialogs, AddSiteTakesFourDecimalPartsOfZeroTo255AsTyped)
{
    // Leading zeros do not switch to octal: 099 is no octal number, yet it passes. Signs are
    // refused even where the value would fit, as in -0. One dot after the fourth part is
    // tolerated, a second one is not.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0.0.0.0", true},         {"255.255.255.255", true}, {"192.168.0.100", true},
        {"192.168.000.099", true}, {"0177.0.0.1", true},      {"1.2.3.256", false},
        {"1.2.3", false},          {"1.2.3.4.5", false},      {"1.2.3.-1", false},
        {"-0.1.2.3", false},       {"+1.2.3.4", false},       {"1..3.4", false},
        {"1.2.3.", false},         {"a.b.c.d", false},        {"1.2.3.4 ", true},
        {" 1.2.3.4", true},        {"1.2.3.4.", true},        {"1.2.3.4..", false},
        {"...", false},            {"camera.example.net", false},
    };
    for (const auto& c : cases) {
        TformAddSite dialog(nullptr);
        dialog.editIP->setText(c.text);
        // Only a refused address brings up a message, so an answer is queued for those rows alone.
        if (!c.valid)
            env.script.answer(Answer::Ok);
        dialog.editIPExit();
        EXPECT_EQ(dialog.InputValid, c.valid) << c.text;
        // Kept as typed (blanks as pasted aside), or emptied.
        EXPECT_EQ(dialog.editIP->text(), c.valid ? QString(c.text).trimmed() : QString()) << c.text;
    }
    // One message is expected for each invalid row, 12 of the 20. As the whole list is compared, a
    // message for a valid row would fail the test too.
    EXPECT_EQ(env.script.messages(), QStringList(std::count_if(std::begin(cases), std::end(cases),
                                                               [](const auto& c) { return !c.valid; }),
                                                 T(29)));
}

TEST_F(Dialogs, AddSiteTakesItsTextsFromTheLanguageFile)
{
    TformAddSite dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), T(24));
    EXPECT_EQ(dialog.labCameraIPAddress->text(), T(25));
    EXPECT_EQ(dialog.labPortShould->text(), T(28));
    EXPECT_EQ(dialog.btnOk->text(), T(360));
    EXPECT_EQ(dialog.editPort->text(), "80");
}

TEST_F(Dialogs, AnInvalidAddressIsEmptiedWithAMessage)
{
    TformAddSite dialog(nullptr);
    dialog.editIP->setText("10.0.0.300");
    env.script.answer(Answer::Ok);
    dialog.editIPExit();
    EXPECT_FALSE(dialog.InputValid);
    EXPECT_EQ(dialog.editIP->text(), "");
    ASSERT_EQ(env.script.prompts().size(), 1u);
    EXPECT_EQ(env.script.prompts()[0].text, T(29));
    EXPECT_EQ(env.script.prompts()[0].title, T(368));

    // Leaving an empty address says nothing.
    dialog.editIPExit();
    EXPECT_TRUE(dialog.InputValid);
    EXPECT_EQ(env.script.prompts().size(), 1u);
}

TEST_F(Dialogs, OkWithAnInvalidAddressShowsBothMessagesAndStaysOpen)
{
    TformAddSite dialog(nullptr);
    dialog.editIP->setText("1.2.3");
    // Two answers, because OK shows two messages in a row. No editIPExit call comes before it, so
    // the OK click has to get the address checked itself.
    env.script.answer(Answer::Ok).answer(Answer::Ok);
    dialog.btnOkClick();
    EXPECT_EQ(env.script.messages(), (QStringList{T(29), T(30)}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(Dialogs, AddSitePortIs80OrFrom1000To2000)
{
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"80", true},    {"1000", true}, {"2000", true}, {"0080", true},
                 {"999", false},  {"2001", false}, {"81", false}};
    // A new dialog for each row, since the result and the edit text of one row would otherwise
    // carry over into the next.
    for (const auto& c : cases) {
        TformAddSite dialog(nullptr);
        dialog.editIP->setText("192.168.0.10");
        dialog.editPort->setText(c.typed);
        if (!c.accepted)
            env.script.answer(Answer::Ok);
        dialog.btnOkClick();
        // A refused port is replaced by 80, while an accepted one is left alone: "0080" keeps its
        // zeros, so the caller has to convert the text.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        // The caller gets the port as typed.
        EXPECT_EQ(dialog.editPort->text(), c.accepted ? QString(c.typed) : QString("80")) << c.typed;
    }
    // The three refusals are 999, 2001 and 81. The last shows that 80 is a single exception below
    // 1000, not the start of a range.
    EXPECT_EQ(env.script.messages(), QStringList(3, T(31)));
}

TEST_F(Dialogs, AnEmptyAddSitePortIsAConversionErrorAndTheDialogStaysOpen)
{
    TformAddSite dialog(nullptr);
    dialog.editIP->setText("192.168.0.10");
    dialog.editPort->clear();
    // No answer is queued because no message comes up here. The exception leaves btnOkClick before
    // the dialog is accepted, so whoever calls it must expect a ConvertError.
    EXPECT_THROW(dialog.btnOkClick(), common::ConvertError);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(Dialogs, AddSitePortTakesOnlyDigitsAndAtMostFour)
{
    TformAddSite dialog(nullptr);
    dialog.editPort->clear();
    // The letters, blank and signs are dropped, which leaves 1234567; the first four digits fill
    // the edit and 5, 6 and 7 are ignored.
    QTest::keyClicks(dialog.editPort, "1a -2.+x34567");
    EXPECT_EQ(dialog.editPort->text(), "1234");
    QTest::keyClick(dialog.editPort, Qt::Key_Backspace);
    EXPECT_EQ(dialog.editPort->text(), "123");
    // Delete as X11 types it: the key with the text 0x7F.
    QTest::keyClick(dialog.editPort, Qt::Key_Home);
    // 0x7F is not a digit, so a filter that looked at the event text alone would swallow the key.
    // With the cursor at Home, Delete takes the 1 from 123.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QCoreApplication::sendEvent(dialog.editPort, &del);
    EXPECT_EQ(dialog.editPort->text(), "23");
}

TEST_F(Dialogs, ALongerPortFromTheCallerIsShownWholeAndRefused)
{
    // Cut to four characters, 10000 would pass as port 1000.
    TformAddSite dialog(nullptr);
    dialog.editIP->setText("192.168.0.10");
    // The limit of four holds for typed keys only. A maxLength on the QLineEdit would shorten the
    // text given to setText as well.
    dialog.editPort->setText("10000");
    EXPECT_EQ(dialog.editPort->text(), "10000");
    env.script.answer(Answer::Ok);
    dialog.btnOkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(env.script.messages(), QStringList{T(31)});
    EXPECT_EQ(dialog.editPort->text(), "80");
}

// ---------------------------------------------------------------- password

TEST_F(Dialogs, PasswordPromptHintAndWarningFollowTheReason)
{
    TdlgPassWord prompt(nullptr);
    EXPECT_EQ(prompt.windowTitle(), T(6));
    EXPECT_EQ(prompt.Password->echoMode(), QLineEdit::Password);

    // The reason is a global that the prompt reads when it is shown, so it has to be set before
    // show(). The hide() between two cases matters too: show() on a visible widget would not show
    // it again.
    PasswordPromptReason = PasswordReasonSupervisorTriggerWarning;
    prompt.show();
    EXPECT_EQ(prompt.labHint->text(), T(8));
    EXPECT_FALSE(prompt.labMsg->isHidden());
    EXPECT_EQ(prompt.labMsg->text(), T(10));
    prompt.hide();

    PasswordPromptReason = PasswordReasonPublic;
    prompt.show();
    EXPECT_EQ(prompt.labHint->text(), T(9));
    EXPECT_TRUE(prompt.labMsg->isHidden());
    prompt.hide();

    PasswordPromptReason = PasswordReasonSupervisor;
    prompt.show();
    EXPECT_EQ(prompt.labHint->text(), T(8));
    EXPECT_TRUE(prompt.labMsg->isHidden());
    prompt.hide();

    // Any other reason leaves the hint as it was.
    PasswordPromptReason = 7;
    // The hint checked here is left over from the supervisor prompt just before. After a public
    // prompt it would be T(9).
    prompt.show();
    EXPECT_EQ(prompt.labHint->text(), T(8));
}

TEST_F(Dialogs, PasswordIsAtMostEightCharactersAndGoneAtTheNextPrompt)
{
    TdlgPassWord prompt(nullptr);
    PasswordPromptReason = PasswordReasonPublic;
    prompt.show();
    QTest::keyClicks(prompt.Password, "secret123");
    EXPECT_EQ(prompt.Password->text(), "secret12");
    // Eight characters fill the Password completely, with no closing zero; a shorter text such as
    // "abc" is padded with zeros to eight.
    EXPECT_EQ(PasswordFromText(prompt.Password->text()),
              (Password{'s', 'e', 'c', 'r', 'e', 't', '1', '2'}));
    prompt.hide();
    prompt.show();
    EXPECT_EQ(prompt.Password->text(), "");
    EXPECT_EQ(PasswordFromText("abc"), (Password{'a', 'b', 'c', 0, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------- port

TEST_F(Dialogs, PortDialogShowsTheCurrentPortAndItsTexts)
{
    TfrmPort dialog(nullptr, 4321);
    EXPECT_EQ(dialog.windowTitle(), T(221));
    EXPECT_EQ(dialog.labPortNo->text(), T(222));
    EXPECT_EQ(dialog.cbDefault->text(), T(223));
    EXPECT_FALSE(dialog.cbDefault->isChecked());
    EXPECT_EQ(dialog.editPort->text(), "4321");
    EXPECT_EQ(dialog.btnOk->text(), "OK");
}

TEST_F(Dialogs, PortDialogClosesWithOkOnlyOnAValidPort)
{
    // Ports from 2 to 65534 are taken, apart from 80, which has its own test. A refused number
    // stays in the edit for correction, while text that is no number is emptied.
    const struct {
        const char* typed;
        bool accepted;
        const char* left;  // the edit afterwards
    } cases[] = {
        {"81", true, "81"},     {"2", true, "2"},       {"65534", true, "65534"},
        {"0", false, "0"},      {"1", false, "1"},      {"65535", false, "65535"},
        {"-5", false, "-5"},    {"abc", false, ""},     {"", false, ""},
    };
    for (const auto& c : cases) {
        TfrmPort dialog(nullptr, 81);
        dialog.editPort->setText(c.typed);
        dialog.btnOkClick();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(dialog.editPort->text(), c.left) << c.typed;
    }
    // No answers were queued above: these refusals only keep the dialog open and say nothing.
    EXPECT_TRUE(env.script.prompts().empty());
}

TEST_F(Dialogs, PortDialogRefusesTheAlarmPortWithAMessage)
{
    TfrmPort dialog(nullptr, 81);
    dialog.editPort->setText("80");
    env.script.answer(Answer::Ok);
    dialog.btnOkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(env.script.prompts().size(), 1u);
    EXPECT_EQ(env.script.prompts()[0].text, T(224));
    EXPECT_EQ(env.script.prompts()[0].title, T(369));

    // A valid entry changed to 80 before OK does not close it either.
    dialog.editPort->setText("1500");
    // The exit check passes for 1500. OK must still look at the text present when it is clicked,
    // or the 80 entered afterwards would slip through.
    EXPECT_TRUE(dialog.editPortExit());
    dialog.editPort->setText("80");
    env.script.answer(Answer::Ok);
    dialog.btnOkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace
