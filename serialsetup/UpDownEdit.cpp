/*
 * Treats the text of the edit as the value: step() parses it through Position() and setPosition()
 * clamps and writes the result back, while m_position is only the fallback for text that is not a
 * number.
 */
#include "serialsetup/UpDownEdit.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace serialsetup {

UpDownEdit::UpDownEdit(QWidget* parent, const QString& editName, const QString& arrowsName,
                       int min, int max)
    : QWidget(parent), m_min(min), m_max(max), m_position(min)
{
    setObjectName(arrowsName);
    m_edit = new platform::LimitedEdit(this);
    m_edit->setObjectName(editName);
    m_up = new QToolButton(this);
    m_up->setObjectName(arrowsName + QStringLiteral("Up"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setObjectName(arrowsName + QStringLiteral("Down"));
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setFixedSize(14, 10);
        // Clicking an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }

    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addLayout(arrows);

    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

// The text is left alone: with "31" shown and max lowered to 30, Position() already answers 30.
// max must not be below m_min, or std::clamp is undefined.
void UpDownEdit::setMax(int max)
{
    m_max = max;
    m_position = std::clamp(m_position, m_min, m_max);
}

int UpDownEdit::Position() const
{
    bool ok = false;
    const int shown = m_edit->text().trimmed().toInt(&ok);
    return ok ? std::clamp(shown, m_min, m_max) : m_position;
}

void UpDownEdit::setPosition(int position)
{
    m_position = std::clamp(position, m_min, m_max);
    m_edit->setText(QString::number(m_position));
}

void UpDownEdit::step(int delta)
{
    // At a maximum of 59, 59 + 1 writes 59 again, and clicked() is still emitted.
    setPosition(Position() + delta);
    emit clicked();
}

}  // namespace serialsetup
