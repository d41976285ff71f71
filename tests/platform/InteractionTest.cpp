/*
 * Drives the prompt functions of platform::interaction in two ways: with real Qt dialogs, which a
 * polling timer finds and closes, and with a ScriptedInteraction that answers from a prepared
 * queue. ScopedInteraction selects which of the two is in force for a test. Prompts block their
 * caller in a nested event loop, so answers, timers and dialog actions have to be set up before
 * the call that opens the prompt. The once-box test uses the same queue to check that a message
 * already on screen is not opened again.
 */
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "tests/support/ScriptedInteraction.h"

using platform::Answer;
using platform::Buttons;
using testsupport::ScopedInteraction;
using testsupport::ScriptedInteraction;

namespace {

// Runs `act` on the modal dialog of type Dialog once its loop runs.
template <typename Dialog, typename Act>
void whenModal(Act act)
{
    // The timer has no parent and frees itself after its one hit. It polls because the dialog is
    // created inside the blocking call and can't be reached beforehand.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Deletion is deferred because this code runs inside the timer's own signal. Stopping
            // it before acting keeps a further tick from acting on a dialog twice.
            poll->deleteLater();
            poll->stop();
            act(d);
        }
    });
    poll->start(5);
}

}  // namespace

TEST(RealInteraction, MessageBoxShowsMarkupAsPlainText)
{
    // With a null script the prompts open real Qt dialogs, which is what whenModal needs to find.
    ScopedInteraction real(nullptr);
    const QString text = "<b>Camera</b> &amp; <i>name</i>";
    QString shown;
    // Starts at a value other than the expected one, so the check fails if the handler never ran.
    // Under AutoText the tags in this text would be rendered as formatting.
    Qt::TextFormat format = Qt::AutoText;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(platform::interaction().messageBox(nullptr, text, "Title", Buttons::YesNo), Answer::No);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(RealInteraction, InputQueryIsPlainTextAndCancelGivesNothing)
{
    ScopedInteraction real(nullptr);
    Qt::TextFormat format = Qt::AutoText;
    whenModal<QInputDialog>([&](QInputDialog* d) {
        format = d->findChild<QLabel*>()->textFormat();
        // Appending to the current text proves two things at once: "cam" was offered as the
        // initial value, and the edited text "cam2" is what comes back.
        d->setTextValue(d->textValue() + "2");
        d->accept();
    });
    EXPECT_EQ(platform::interaction().inputQuery(nullptr, "Caption", "<b>Name</b>", "cam"),
              std::optional<QString>("cam2"));
    EXPECT_EQ(format, Qt::PlainText);

    // Cancelling must give no value at all, which callers can tell from an empty text that was
    // accepted.
    whenModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(platform::interaction().inputQuery(nullptr, "Caption", "Name", "cam"), std::nullopt);
}

TEST(ScriptedInteraction, UnscriptedPromptsFailTheTestAndAreRefused)
{
    ScriptedInteraction script;
    ScopedInteraction guard(&script);
    auto& ui = platform::interaction();
    // The macro demands exactly one failure containing the given text. The unscripted prompt
    // supplies it, so the inner comparison has to hold; a wrong refusal value would add a second
    // failure. The refusal depends on the buttons: No for YesNo, Cancel for OkCancel.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui.messageBox(nullptr, "Delete?", "T", Buttons::YesNo), Answer::No),
                            "Unscripted message box: \"Delete?\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui.messageBox(nullptr, "Go?", "T", Buttons::OkCancel), Answer::Cancel),
                            "Unscripted");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui.inputQuery(nullptr, "C", "Name", ""), std::nullopt),
                            "Unscripted input query");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui.selectFolder(nullptr, "C", "/tmp"), std::nullopt),
                            "Unscripted folder dialog");
    QDialog form;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui.execModal(&form), QDialog::Rejected), "Unscripted modal form");
    // Refused prompts are recorded too: two message boxes, an input query, a folder dialog and a
    // form.
    EXPECT_EQ(script.prompts().size(), 5u);
}

TEST(ScriptedInteraction, AnswersInOrderAndRunsTheLoopWhileHeldOpen)
{
    ScriptedInteraction script;
    ScopedInteraction guard(&script);
    int openDuringTick = 0;
    // A zero timer fires once an event loop runs, and the first to run is the one holding the
    // message box open for 30 ms. Seeing one open prompt there proves the loop really turns.
    QTimer::singleShot(0, [&] { openDuringTick = script.openPrompts(); });
    // Answers are used up in the order queued, so they must match the order of the calls below. A
    // path of nullopt plays a cancelled file dialog.
    script.answer(Answer::Yes, ScriptedInteraction::holdFor(30))
        .input(QString("typed"))
        .path(std::nullopt);
    auto& ui = platform::interaction();
    EXPECT_EQ(ui.messageBox(nullptr, "Sure?", "Title", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(openDuringTick, 1);
    EXPECT_EQ(ui.inputQuery(nullptr, "Caption", "Name", ""), std::optional<QString>("typed"));
    EXPECT_EQ(ui.openFile(nullptr, "Open", "/data", "*.jpg"), std::nullopt);
    EXPECT_EQ(script.openPrompts(), 0);
    ASSERT_EQ(script.prompts().size(), 3u);
    EXPECT_EQ(script.prompts()[0].title, "Title");
    EXPECT_EQ(script.prompts()[1].text, "Name");
    EXPECT_EQ(script.prompts()[2].kind, ScriptedInteraction::Kind::OpenFile);
    EXPECT_EQ(script.unusedAnswers(), 0u);
}

TEST(OnceBoxes, ABoxStandingIsNotShownAgainUntilItCloses)
{
    ScriptedInteraction script;
    ScopedInteraction guard(&script);
    // While the first box waits for its click, the same box is asked for
    // again from inside its loop, as a flood of one reply would; another
    // text and the same text under another title still show.
    std::vector<bool> nestedShown;
    std::optional<Answer> nestedAnswer = Answer::Ok;
    // Runs inside the first box's loop. The repeated "Timed out" returns false and uses no answer,
    // "Other" takes the second one, and the box with a title takes the third, Yes.
    QTimer::singleShot(0, [&] {
        nestedShown.push_back(platform::showMessageOnce(nullptr, "Timed out"));
        nestedShown.push_back(platform::showMessageOnce(nullptr, "Other"));
        nestedAnswer = platform::messageBoxOnce(nullptr, "Timed out", "Title", Buttons::YesNo);
        // Still true although the titled box with this text has just closed, because the outer one
        // is standing.
        nestedShown.push_back(platform::messageBoxOpen("Timed out"));
    });
    script.answer(Answer::Ok, ScriptedInteraction::holdFor(50)).answer(Answer::Ok).answer(Answer::Yes);
    EXPECT_TRUE(platform::showMessageOnce(nullptr, "Timed out"));
    EXPECT_EQ(nestedShown, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(nestedAnswer, std::optional<Answer>(Answer::Yes));
    EXPECT_FALSE(platform::messageBoxOpen("Timed out"));
    // Three messages for four requests: the suppressed one never reached the script.
    EXPECT_EQ(script.messages(), (QStringList{"Timed out", "Other", "Timed out"}));

    // Closed, it shows again.
    script.answer(Answer::Ok);
    EXPECT_TRUE(platform::showMessageOnce(nullptr, "Timed out"));
}

TEST(ScriptedInteraction, ModalFormsAreShownFilledAndClosedByTheScript)
{
    ScriptedInteraction script;
    ScopedInteraction guard(&script);
    QDialog form;
    form.setWindowTitle("Password");
    auto* edit = new QLineEdit(&form);
    bool shownWhenFilled = false;
    // The handler runs after the form is shown, as the visibility flag checks, and has to close
    // the form itself.
    script.modal([&](QDialog* d) {
        shownWhenFilled = d->isVisible();
        edit->setText("secret");
        d->accept();
    });
    EXPECT_EQ(platform::interaction().execModal(&form), QDialog::Accepted);
    EXPECT_TRUE(shownWhenFilled);
    EXPECT_EQ(edit->text(), "secret");
    EXPECT_EQ(script.prompts().at(0).title, "Password");

    // A handler that closes nothing must not hang the test: the script reports a failure, then
    // rejects and hides the form.
    script.modal([](QDialog*) {});  // leaves it open
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = platform::interaction().execModal(&form), "left the modal form");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}
