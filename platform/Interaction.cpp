/*
 * Sends message boxes, prompts, file dialogs and modal forms through one replaceable object, with
 * Qt's own dialogs as the fallback. The once-calls add a guard on top: they look for the title and
 * text in a shared list, enter them there, show the box through the installed object and take them
 * out again when it closes. The list is shared by all windows and is meant for the GUI thread
 * alone.
 */
#include "platform/Interaction.h"

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPair>

namespace platform {

namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Qt's own modal dialogs. Texts may come from cameras and servers, so every
// label is plain text.
class QtInteraction final : public Interaction {
public:
    Answer messageBox(QWidget* parent, const QString& text, const QString& title,
                      Buttons buttons, Icon icon) override
    {
        QMessageBox box(messageIcon(icon), title, text, standardButtons(buttons), parent);
        box.setTextFormat(Qt::PlainText);
        // A Cancel button ends in the default branch, as does a result that matches no case. A
        // yes/no question offers no Cancel, so there the default becomes No and the caller never
        // gets an answer it did not offer.
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        }
    }

    void showMessage(QWidget* parent, const QString& text) override
    {
        messageBox(parent, text, QGuiApplication::applicationDisplayName(), Buttons::Ok,
                   Icon::None);
    }

    std::optional<QString> inputQuery(QWidget* parent, const QString& caption,
                                      const QString& prompt, const QString& value) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        // This search finds only labels that exist already, so it has to follow setLabelText() and
        // come before exec().
        for (QLabel* label : dialog.findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Accepting an empty line returns an empty string, which differs from the nullopt of a
        // cancelled prompt.
        return dialog.textValue();
    }

    std::optional<QString> openFile(QWidget* parent, const QString& caption,
                                    const QString& folder, const QString& filter) override
    {
        return nonEmpty(QFileDialog::getOpenFileName(parent, caption, folder, filter));
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& caption,
                                    const QString& folder, const QString& filter) override
    {
        return nonEmpty(QFileDialog::getSaveFileName(parent, caption, folder, filter));
    }

    std::optional<QString> selectFolder(QWidget* parent, const QString& caption,
                                        const QString& folder) override
    {
        return nonEmpty(QFileDialog::getExistingDirectory(parent, caption, folder));
    }

    int execModal(QDialog* dialog) override { return dialog->exec(); }

private:
    // Qt's static file dialogs return an empty string when the user cancels; this turns it into
    // nullopt.
    static std::optional<QString> nonEmpty(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

QtInteraction g_real;
Interaction* g_installed = nullptr;

// The boxes that the once-calls have open now, by title and text. Only the
// GUI thread shows boxes, so a plain list is enough.
QList<QPair<QString, QString>> g_openBoxes;

// Marks a box open for the length of one call, also when the call throws.
class OpenBox {
public:
    OpenBox(const QString& title, const QString& text) : m_key(title, text) { g_openBoxes.append(m_key); }
    ~OpenBox() { g_openBoxes.removeOne(m_key); }
    // A copy would remove the entry a second time, and with it perhaps one that belongs to another
    // box.
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;

private:
    QPair<QString, QString> m_key;
};

}  // namespace

Interaction& interaction()
{
    // Looked up at each call, so a replacement takes effect from the next dialog on.
    return g_installed ? *g_installed : g_real;
}

void setInteraction(Interaction* replacement)
{
    // The pointer is only stored: the caller keeps the object alive until another one, or nullptr,
    // is installed.
    g_installed = replacement;
}

std::optional<Answer> messageBoxOnce(QWidget* parent, const QString& text, const QString& title,
                                     Buttons buttons, Icon icon)
{
    if (messageBoxOpen(text, title))
        return std::nullopt;
    // Entered before the modal loop starts, because that loop goes on delivering timers and
    // replies that may ask for the same box. `open` lives until the answer is there, then its
    // destructor clears the entry.
    const OpenBox open(title, text);
    return interaction().messageBox(parent, text, title, buttons, icon);
}

bool showMessageOnce(QWidget* parent, const QString& text)
{
    if (messageBoxOpen(text))
        return false;
    // The empty title is part of the key, so a box with the same text under a real title does not
    // hold this one back.
    const OpenBox open(QString(), text);
    interaction().showMessage(parent, text);
    return true;
}

bool messageBoxOpen(const QString& text, const QString& title)
{
    // The title comes first, as in OpenBox. Boxes shown directly through interaction() are not in
    // the list.
    return g_openBoxes.contains(qMakePair(title, text));
}

}  // namespace platform
