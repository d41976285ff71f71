#pragma once

#include <QLineEdit>

namespace platform {

// A line edit whose limit holds for typing only. A longer value set by the
// program (one read from the camera) is shown and kept whole, where
// QLineEdit's own maximum length would cut it and write the cut text back.
// The user can shorten such a value but not lengthen it.
class LimitedEdit : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY(LimitedEdit)
public:
    explicit LimitedEdit(QWidget* parent = nullptr, int typingLimit = 32767);

    int typingLimit() const { return m_limit; }
    void setTypingLimit(int limit) { m_limit = limit; }

    const QString& lastShown() const { return m_lastShown; }

private:
    int m_limit;
    QString m_lastShown;
};

}  // namespace platform
