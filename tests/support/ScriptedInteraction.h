#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/Interaction.h"

namespace testsupport {

// How long a scripted prompt stays open before it is answered: `ms`, or
// until `until` holds (at most `ms`).
struct PromptHold {
    int ms = 0;
    std::function<bool()> until;
};

// Answers the program's prompts from a script instead of modal dialogs, and
// records every prompt shown. Each kind of prompt has its own queue of
// answers. A prompt with no scripted answer fails the test and is answered
// Cancel (No for a yes/no box, Ok for a box with only Ok).
//
// An answer may hold its prompt open for a while: the event loop runs (timers,
// socket events) while the prompt counts as open, as it would behind a real
// modal dialog, before the answer is given.
class ScriptedInteraction : public platform::Interaction {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Modal };
    struct Prompt {
        Kind kind;
        QString text;   // message or prompt text; the folder of a file dialog;
                        // the class name of a modal form
        QString title;  // title or caption
    };
    using Hold = PromptHold;
    static Hold holdFor(int ms) { return {ms, nullptr}; }
    static Hold holdUntil(std::function<bool()> until, int timeoutMs = 5000)
    {
        return {timeoutMs, std::move(until)};
    }

    ScriptedInteraction() = default;
    // A test that scripted answers nobody asked for fails.
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // Script the next prompt of a kind.
    ScriptedInteraction& answer(platform::Answer answer, Hold hold = {});   // message boxes
    ScriptedInteraction& input(std::optional<QString> text, Hold hold = {});  // nullopt: Cancel
    // open, save and folder dialogs share one queue; nullopt: Cancel
    ScriptedInteraction& path(std::optional<QString> path, Hold hold = {});
    // The callback gets the shown form, fills it and calls accept() or
    // reject(); a form it leaves open is closed as rejected and fails the test.
    ScriptedInteraction& modal(std::function<void(QDialog*)> fill, Hold hold = {});

    const std::vector<Prompt>& prompts() const { return m_prompts; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    // How many prompts are open right now (nested ones count too).
    int openPrompts() const { return m_open; }
    // Scripted answers that no prompt has taken yet.
    size_t unusedAnswers() const;

    platform::Answer messageBox(QWidget* parent, const QString& text, const QString& title,
                                platform::Buttons buttons, platform::Icon icon) override;
    void showMessage(QWidget* parent, const QString& text) override;
    std::optional<QString> inputQuery(QWidget* parent, const QString& caption,
                                      const QString& prompt, const QString& value) override;
    std::optional<QString> openFile(QWidget* parent, const QString& caption,
                                    const QString& folder, const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& caption,
                                    const QString& folder, const QString& filter) override;
    std::optional<QString> selectFolder(QWidget* parent, const QString& caption,
                                        const QString& folder) override;
    int execModal(QDialog* dialog) override;

private:
    template <typename T>
    struct Step {
        T value;
        Hold hold;
    };
    template <typename T>
    std::optional<Step<T>> next(std::deque<Step<T>>& queue, Kind kind, const QString& text,
                                const QString& title);
    std::optional<QString> pathPrompt(Kind kind, const QString& caption, const QString& folder);
    void holdOpen(const Hold& hold);

    std::deque<Step<platform::Answer>> m_answers;
    std::deque<Step<std::optional<QString>>> m_inputs;
    std::deque<Step<std::optional<QString>>> m_paths;
    std::deque<Step<std::function<void(QDialog*)>>> m_modals;
    std::vector<Prompt> m_prompts;
    int m_open = 0;
};

// Installs an interaction for one scope and restores the previous one.
// nullptr installs the real one (Qt's modal dialogs).
class ScopedInteraction {
public:
    explicit ScopedInteraction(platform::Interaction* replacement);
    ~ScopedInteraction();
    ScopedInteraction(const ScopedInteraction&) = delete;
    ScopedInteraction& operator=(const ScopedInteraction&) = delete;

private:
    platform::Interaction* m_previous;
};

}  // namespace testsupport
