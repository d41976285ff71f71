/*
 * Sets a window's Tab order to the order in which its controls are read, and ties form captions to
 * their fields. Reader first walks the widget tree and collects the Tab stops in a chain.
 * followTheEye() then links neighbours in that chain, closes the ring through the window and uses
 * the same chain to find the fields of each form row. captionFields() makes the first field the
 * label's buddy and leaves the naming of further fields to a PartNames object that lives as long
 * as the label.
 */
#include "platform/Keyboard.h"

#include <algorithm>
#include <vector>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace platform {

namespace {

// Collects the Tab stops below one window in reading order. widget() and layout() call each other
// down the tree, and m_seen keeps a widget that is reached by two paths from entering the chain
// twice.
class Reader {
public:
    explicit Reader(QWidget* window) : m_window(window) {}

    void widget(QWidget* w)
    {
        // The starting widget must itself be a window, and other windows below it, such as child
        // dialogs, are left out with their contents.
        if (!w || w->isWindow() != (w == m_window) || std::find(m_seen.begin(), m_seen.end(), w) != m_seen.end())
            return;
        m_seen.push_back(w);
        // A combo box or spin box is one stop: its edit stands behind it.
        const bool compound = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        // A widget with a focus proxy hands its focus on, so it is no stop of its own. Visibility
        // is not checked: controls on tab pages that are hidden now get their place too.
        if (w != m_window && (w->focusPolicy() & Qt::TabFocus) && (compound || !w->focusProxy()))
            m_chain.push_back(w);
        if (compound)
            return;
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // The tab bar goes first, so Tab reaches the tabs before the controls on their pages.
            widget(tabs->tabBar());
            for (int i = 0; i < tabs->count(); ++i)
                widget(tabs->widget(i));
        } else if (auto* area = qobject_cast<QScrollArea*>(w)) {
            widget(area->widget());
        } else if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            for (int i = 0; i < stack->count(); ++i)
                widget(stack->widget(i));
        } else if (w->layout()) {
            layout(w->layout());
        }
        // Runs after the ordered visits and picks up what they did not reach; children met before
        // are turned away by m_seen.
        rest(w);
    }

private:
    void layout(QLayout* l)
    {
        // Sorting a copy leaves the layout itself untouched. Its index order is the order of
        // insertion, which in a grid or form need not be the order on screen.
        std::vector<QLayoutItem*> items;
        for (int i = 0; i < l->count(); ++i)
            items.push_back(l->itemAt(i));
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            // Row by row, each row left to right.
            auto at = [grid](QLayoutItem* item) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(grid->indexOf(item), &row, &column, &rows, &columns);
                // Pairs compare by row first: a control at (0, 3) comes before one at (1, 0), even
                // when it was added later.
                return std::pair{row, column};
            };
            std::stable_sort(items.begin(), items.end(),
                             [&](QLayoutItem* a, QLayoutItem* b) { return at(a) < at(b); });
        } else if (auto* form = qobject_cast<QFormLayout*>(l)) {
            // Row by row, the caption before its field.
            auto at = [form](QLayoutItem* item) {
                int row = 0;
                QFormLayout::ItemRole role{};
                form->getItemPosition(form->indexOf(item), &row, &role);
                // LabelRole has a lower value than FieldRole, which puts the caption first within
                // its row.
                return std::pair{row, int(role)};
            };
            std::stable_sort(items.begin(), items.end(),
                             [&](QLayoutItem* a, QLayoutItem* b) { return at(a) < at(b); });
        } else if (auto* box = qobject_cast<QBoxLayout*>(l)) {
            if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
                std::reverse(items.begin(), items.end());
        }
        // Spacers have neither a widget nor a layout and are passed over.
        for (QLayoutItem* item : items) {
            if (item->widget())
                widget(item->widget());
            else if (item->layout())
                layout(item->layout());
        }
    }

    // Children outside the layouts, as their places read.
    void rest(QWidget* w)
    {
        std::vector<QWidget*> children;
        for (QObject* o : w->children())
            if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow())
                children.push_back(child);
        std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
            const QRect ra = a->geometry(), rb = b->geometry();
            // Children whose vertical spans overlap count as one row. With spans 0 to 23 and 10 to
            // 33 the left edge decides; with 0 to 23 and 40 to 63 the upper one comes first.
            const bool sameRow = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
            return sameRow ? ra.left() < rb.left() : ra.top() < rb.top();
        });
        for (QWidget* child : children)
            widget(child);
    }

public:
    std::vector<QWidget*> m_chain;

private:
    QWidget* m_window;
    std::vector<QWidget*> m_seen;
};

// Names the further fields after the label's text as it is when shown: the
// language is loaded after the controls are built.
class PartNames : public QObject {
public:
    // The label is the parent and deletes this object. The fields may be destroyed earlier, which
    // is why they are held as QPointer and tested before use.
    PartNames(QLabel* label, std::vector<QWidget*> parts) : QObject(label), m_label(label)
    {
        for (QWidget* w : parts)
            m_parts.emplace_back(w);
        name();
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            name();
        // The label still has to handle its own Show event.
        return false;
    }

private:
    // Strips the mnemonic mark, outer blanks and closing colons, then numbers from 2, as the first
    // field is the label's buddy and is not in m_parts. "&Range: " becomes "Range", and the
    // further fields "Range (2)" and "Range (3)".
    void name()
    {
        QString caption = m_label->text();
        caption.remove('&');
        caption = caption.trimmed();
        while (caption.endsWith(':'))
            caption = caption.chopped(1).trimmed();
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i])
                m_parts[i]->setAccessibleName(QString("%1 (%2)").arg(caption).arg(i + 2));
    }

    QLabel* m_label;
    std::vector<QPointer<QWidget>> m_parts;
};

bool isField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

bool layoutHolds(QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() && (item->widget() == w || item->widget()->isAncestorOf(w)))
            return true;
        if (item->layout() && layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// The fields a form row's caption stands for, in the order Tab reaches them.
std::vector<QWidget*> fieldsIn(QLayoutItem* item, const std::vector<QWidget*>& chain)
{
    std::vector<QWidget*> fields;
    // A field that fills the cell by itself is taken even when it is no Tab stop; fields inside a
    // container count only if they are in the chain.
    if (QWidget* w = item->widget(); w && isField(w))
        return {w};
    for (QWidget* w : chain) {
        if (!isField(w))
            continue;
        const bool inside = item->widget() ? item->widget()->isAncestorOf(w) : layoutHolds(item->layout(), w);
        if (inside)
            fields.push_back(w);
    }
    return fields;
}

}  // namespace

void followTheEye(QWidget* window)
{
    Reader reader(window);
    reader.widget(window);
    const std::vector<QWidget*>& chain = reader.m_chain;
    if (chain.empty())
        return;
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The ring closes through the window: put it between the last control
    // and the first, so that the window opens with the focus on the first
    // control the eye meets rather than on whichever was built first.
    const Qt::FocusPolicy policy = window->focusPolicy();
    // setTabOrder() ignores a widget whose policy is NoFocus, so the window takes Tab focus for
    // this one call and then gets its own policy back.
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(chain.back(), window);
    window->setFocusPolicy(policy);
    // A form row's caption names its field, or the fields of the row it
    // captions.
    for (QFormLayout* form : window->findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
            // A buddy that is already a field stays. A container as buddy, which addRow() sets for
            // a row holding several controls in one widget, is replaced by the first field inside
            // it. This test also keeps a second run from adding another PartNames to a row done
            // before.
            if (!label || !fieldItem || (label->buddy() && isField(label->buddy())))
                continue;
            captionFields(label, fieldsIn(fieldItem, chain));
        }
    }
}

void captionFields(QLabel* label, const std::vector<QWidget*>& fields)
{
    if (fields.empty())
        return;
    label->setBuddy(fields.front());
    if (fields.size() > 1)
        new PartNames(label, std::vector<QWidget*>(fields.begin() + 1, fields.end()));
}

}  // namespace platform
