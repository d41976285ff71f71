/*
 * Builds the small controls of the setup forms: digit-wide edits, a radio group addressed by index
 * and a pair of stepping arrows. RadioGroup keeps its buttons in a list whose positions double as
 * the button group's ids, so reading and choosing use one number. UpDown holds its own position;
 * arrow clicks go through stepBy, which emits changed only when the position moves, while the
 * setters stay silent.
 */
#include "viewer/setup/SetupWidgets.h"

#include <algorithm>

#include <QButtonGroup>
#include <QLineEdit>
#include <QStyle>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Application.h"

namespace viewer::setup {

void FitToDigits(QLineEdit* edit, int digits)
{
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // Qt's line edit keeps 2 px of its own on each side of the text; one more
    // digit's room keeps the cursor clear of the last digit.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 1, QChar('0'))) + 2 * frame + 4);
}

RadioGroup::RadioGroup(QWidget* parent, const QString& name, const QStringList& items, const QString& title,
                       Qt::Orientation orientation)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    setObjectName(name);
    auto* layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                                  this);
    if (title.isEmpty()) {
        setFlat(true);
        setStyleSheet("QGroupBox { border: none; margin: 0; padding: 0; }");
        layout->setContentsMargins(0, 0, 0, 0);
    }
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(QString("%1Item%2").arg(name).arg(m_items.size()));
        // The id is the list size before the append, so it equals the button's index: 0, 1, 2.
        // itemIndex relies on this.
        m_group->addButton(button, static_cast<int>(m_items.size()));
        m_items << button;
        layout->addWidget(button);
    }
    layout->addStretch();
}

int RadioGroup::itemIndex() const
{
    // checkedId gives -1 when no button is checked, which is the group's value for no choice.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index past the end clears the choice just as -1 does.
    if (index >= 0 && index < count()) {
        m_items[index]->setChecked(true);
        return;
    }
    // An exclusive group never lets its last button go: lift the rule for
    // the moment.
    m_group->setExclusive(false);
    for (QRadioButton* button : m_items)
        button->setChecked(false);
    m_group->setExclusive(true);
}

UpDown::UpDown(QWidget* parent, const QString& name, int min, int max)
    : QWidget(parent), m_min(min), m_max(max), m_position(min)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    // Both arrows together as high as the edit beside them.
    for (QToolButton* arrow : {m_up, m_down})
        arrow->setFixedSize(18, 12);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, platform::guarded([this] { stepBy(1); }));
    connect(m_down, &QToolButton::clicked, this, platform::guarded([this] { stepBy(-1); }));
}

void UpDown::setPosition(int position)
{
    m_position = std::clamp(position, m_min, m_max);
}

void UpDown::setMaximum(int max)
{
    // Never below m_min, because std::clamp in setPosition and stepBy needs an ordered range. A
    // position above the new maximum is pulled down without a signal, so the form must refresh its
    // edit itself.
    m_max = std::max(max, m_min);
    m_position = std::min(m_position, m_max);
}

void UpDown::stepBy(int steps)
{
    const int next = std::clamp(m_position + steps, m_min, m_max);
    // At a limit nothing is reported: with a range of 0 to 59, a step up from 59 clamps back to
    // 59.
    if (next == m_position)
        return;
    m_position = next;
    emit changed(m_position);
}

}  // namespace viewer::setup
