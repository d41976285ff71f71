/*
 * Stands in for the program's dialogs by taking prepared answers from queues. Each prompt goes
 * through next, which records it and pops its step, then through holdOpen, which can run the event
 * loop for a while, and only then returns the answer. Script mistakes are reported as non-fatal
 * test failures, and the prompt still returns a usable value so that the program can carry on.
 * ScopedInteraction is what puts such an object in place of the current one.
 */
#include "tests/support/ScriptedInteraction.h"

#include <QDialog>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"

namespace testsupport {

using platform::Answer;
using platform::Buttons;

namespace {

const char* kindName(ScriptedInteraction::Kind kind)
{
    switch (kind) {
    case ScriptedInteraction::Kind::Message: return "message box";
    case ScriptedInteraction::Kind::Input: return "input query";
    case ScriptedInteraction::Kind::OpenFile: return "open-file dialog";
    case ScriptedInteraction::Kind::SaveFile: return "save-file dialog";
    case ScriptedInteraction::Kind::Folder: return "folder dialog";
    case ScriptedInteraction::Kind::Modal: return "modal form";
    }
    return "prompt";
}

// Tells whether a box with these buttons could have produced the answer, so that a script can't
// feed the program a result it would never see from a real box.
bool fits(Answer answer, Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return answer == Answer::Ok;
    case Buttons::OkCancel: return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo: return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel: return answer != Answer::Ok;
    }
    return false;
}

// The answer given when the script has none or has one that doesn't fit. It has to be one the box
// offers, hence No where there is no Cancel button.
Answer refusal(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

}  // namespace

ScriptedInteraction::~ScriptedInteraction()
{
    // The count is taken at destruction, so the object must live until the last expected prompt
    // has been shown.
    if (const size_t unused = unusedAnswers())
        ADD_FAILURE() << unused << " scripted answer(s) were never asked for";
}

size_t ScriptedInteraction::unusedAnswers() const
{
    return m_answers.size() + m_inputs.size() + m_paths.size() + m_modals.size();
}

ScriptedInteraction& ScriptedInteraction::answer(Answer answer, Hold hold)
{
    m_answers.push_back({answer, std::move(hold)});
    return *this;
}

ScriptedInteraction& ScriptedInteraction::input(std::optional<QString> text, Hold hold)
{
    m_inputs.push_back({std::move(text), std::move(hold)});
    return *this;
}

ScriptedInteraction& ScriptedInteraction::path(std::optional<QString> path, Hold hold)
{
    m_paths.push_back({std::move(path), std::move(hold)});
    return *this;
}

ScriptedInteraction& ScriptedInteraction::modal(std::function<void(QDialog*)> fill, Hold hold)
{
    m_modals.push_back({std::move(fill), std::move(hold)});
    return *this;
}

QStringList ScriptedInteraction::messages() const
{
    QStringList texts;
    for (const Prompt& p : m_prompts) {
        if (p.kind == Kind::Message)
            texts << p.text;
    }
    return texts;
}

template <typename T>
std::optional<ScriptedInteraction::Step<T>> ScriptedInteraction::next(std::deque<Step<T>>& queue,
                                                                       Kind kind,
                                                                       const QString& text,
                                                                       const QString& title)
{
    // Recorded before the queue is checked, so an unscripted prompt also turns up in prompts() and
    // messages().
    m_prompts.push_back({kind, text, title});
    if (queue.empty()) {
        ADD_FAILURE() << "Unscripted " << kindName(kind) << ": \"" << text.toStdString()
                      << "\" titled \"" << title.toStdString() << "\"";
        return std::nullopt;
    }
    // The step leaves the queue before its hold begins, because events run during the hold may
    // open another prompt of the same kind. With Yes and No scripted and the first box held, a
    // nested box takes No and the outer one still returns Yes.
    Step<T> step = std::move(queue.front());
    queue.pop_front();
    return step;
}

void ScriptedInteraction::holdOpen(const Hold& hold)
{
    // Without a time or a condition the prompt is answered at once: no events run and
    // openPrompts() doesn't change.
    if (hold.ms <= 0 && !hold.until)
        return;
    ++m_open;
    if (hold.until) {
        // With a condition, ms is the time limit rather than the duration. A timeout fails the
        // test, but the scripted answer is still given afterwards.
        if (!platform::pumpUntil(hold.until, hold.ms))
            ADD_FAILURE() << "A prompt held open until a condition timed out after " << hold.ms
                          << " ms";
    } else {
        platform::pumpFor(hold.ms);
    }
    --m_open;
}

Answer ScriptedInteraction::messageBox(QWidget*, const QString& text, const QString& title,
                                       Buttons buttons, platform::Icon)
{
    auto step = next(m_answers, Kind::Message, text, title);
    if (!step)
        return refusal(buttons);
    holdOpen(step->hold);
    // The fit is checked after the hold, so a wrong answer is reported only once the prompt has
    // run its time.
    if (!fits(step->value, buttons)) {
        ADD_FAILURE() << "Scripted answer does not fit the buttons of the message box \""
                      << text.toStdString() << "\"";
        return refusal(buttons);
    }
    return step->value;
}

void ScriptedInteraction::showMessage(QWidget* parent, const QString& text)
{
    // Goes through messageBox, so it uses up a scripted answer as well, and that answer must be
    // Ok.
    messageBox(parent, text, QGuiApplication::applicationDisplayName(), Buttons::Ok,
               platform::Icon::None);
}

std::optional<QString> ScriptedInteraction::inputQuery(QWidget*, const QString& caption,
                                                       const QString& prompt, const QString&)
{
    auto step = next(m_inputs, Kind::Input, prompt, caption);
    if (!step)
        return std::nullopt;
    holdOpen(step->hold);
    return step->value;
}

std::optional<QString> ScriptedInteraction::pathPrompt(Kind kind, const QString& caption,
                                                       const QString& folder)
{
    // The folder is recorded as the prompt's text and the caption as its title. All three file
    // dialogs draw on the same queue, so their paths must be scripted in the order in which the
    // dialogs appear, whatever their kind.
    auto step = next(m_paths, kind, folder, caption);
    if (!step)
        return std::nullopt;
    holdOpen(step->hold);
    return step->value;
}

std::optional<QString> ScriptedInteraction::openFile(QWidget*, const QString& caption,
                                                     const QString& folder, const QString&)
{
    return pathPrompt(Kind::OpenFile, caption, folder);
}

std::optional<QString> ScriptedInteraction::saveFile(QWidget*, const QString& caption,
                                                     const QString& folder, const QString&)
{
    return pathPrompt(Kind::SaveFile, caption, folder);
}

std::optional<QString> ScriptedInteraction::selectFolder(QWidget*, const QString& caption,
                                                         const QString& folder)
{
    return pathPrompt(Kind::Folder, caption, folder);
}

int ScriptedInteraction::execModal(QDialog* dialog)
{
    // The step is taken before the form is shown, so an unscripted form is rejected without
    // appearing.
    auto step = next(m_modals, Kind::Modal, QString::fromLatin1(dialog->metaObject()->className()),
                     dialog->windowTitle());
    if (!step)
        return QDialog::Rejected;
    // Shown as exec() shows it, so the form's show-time code runs.
    dialog->setResult(0);
    dialog->show();
    holdOpen(step->hold);
    // holdOpen has already lowered the count again, so it is raised anew while the callback works
    // on the form. A message box that the callback triggers and that is held open then brings
    // openPrompts() to 2.
    ++m_open;
    if (step->value)
        step->value(dialog);
    --m_open;
    // Visibility is the test for an unfinished form, since accept() and reject() both hide it.
    // Hiding it here keeps it from staying on screen after the call has returned.
    if (dialog->isVisible()) {
        ADD_FAILURE() << "The script left the modal form " << dialog->metaObject()->className()
                      << " open";
        dialog->hide();
        return QDialog::Rejected;
    }
    return dialog->result();
}

ScopedInteraction::ScopedInteraction(platform::Interaction* replacement)
    : m_previous(&platform::interaction())
{
    // The previous interaction is read in the initialiser, before this call replaces it. Only
    // pointers are kept, so both objects must outlive the scope, and nested scopes must end in
    // reverse order to restore the right one.
    platform::setInteraction(replacement);
}

ScopedInteraction::~ScopedInteraction()
{
    platform::setInteraction(m_previous);
}

}  // namespace testsupport
