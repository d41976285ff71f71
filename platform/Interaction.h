#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace platform {

// Buttons and answers of a message box, as the forms ask for them.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class Icon { None, Information, Warning, Error, Question };

// The one way every message box, prompt, file or folder dialog and modal
// form reaches the user. The program installs the real one; tests install a
// scripted one that answers without a modal loop.
class Interaction {
public:
    virtual ~Interaction() = default;

    // A message box with a text and a title. Texts are plain text.
    virtual Answer messageBox(QWidget* parent, const QString& text, const QString& title,
                              Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;
    // A plain message with the program's title.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // One line of text; nothing when cancelled.
    virtual std::optional<QString> inputQuery(QWidget* parent, const QString& caption,
                                              const QString& prompt, const QString& value) = 0;
    virtual std::optional<QString> openFile(QWidget* parent, const QString& caption,
                                            const QString& folder, const QString& filter) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& caption,
                                            const QString& folder, const QString& filter) = 0;
    virtual std::optional<QString> selectFolder(QWidget* parent, const QString& caption,
                                                const QString& folder) = 0;
    // Shows a form modally and returns its result code (QDialog::Accepted or
    // Rejected).
    virtual int execModal(QDialog* dialog) = 0;
};

// The installed interaction; the real one until a test replaces it.
Interaction& interaction();
// Installs `replacement` (not owned); nullptr restores the real one.
void setInteraction(Interaction* replacement);

// The same two calls through the installed interaction, with at most one box
// of each title and text standing at a time, whichever window asks: a flood
// of one reply, or a timer that fires again while its box waits for the user,
// cannot stack modal boxes. A box that is already open is not shown again and
// the call returns nothing (messageBoxOnce) or false (showMessageOnce).
std::optional<Answer> messageBoxOnce(QWidget* parent, const QString& text, const QString& title,
                                     Buttons buttons = Buttons::Ok, Icon icon = Icon::None);
bool showMessageOnce(QWidget* parent, const QString& text);
// Whether a box of that title and text is standing now (an empty title stands
// for showMessage's own).
bool messageBoxOpen(const QString& text, const QString& title = QString());

}  // namespace platform
