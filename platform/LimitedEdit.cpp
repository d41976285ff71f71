#include "platform/LimitedEdit.h"

#include <algorithm>

namespace platform {

LimitedEdit::LimitedEdit(QWidget* parent, int typingLimit) : QLineEdit(parent), m_limit(typingLimit)
{
    // textEdited comes for the user's changes only, before textChanged, so
    // m_lastShown still holds the text the change started from.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() <= m_limit || text.size() <= m_lastShown.size())
            return;
        const QString before = m_lastShown;
        const int cursor = cursorPosition() - static_cast<int>(text.size() - before.size());
        setText(before);
        setCursorPosition(std::max(0, cursor));
    });
    // After a take-back Qt still announces the refused text; the edit's own
    // text is what it shows.
    connect(this, &QLineEdit::textChanged, this, [this] { m_lastShown = text(); });
}

}  // namespace platform
