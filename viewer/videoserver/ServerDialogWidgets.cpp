/*
 * Builds three composite controls from standard Qt buttons and lists, each reporting or changing
 * its state by plain index or number. Child widgets belong to their control through Qt's parent
 * links, except the edit beside the arrows, which is only pointed to. A radio button's id in its
 * group equals its item index, and a side bar page's number is its position in two vectors that
 * grow together. User clicks pass through the same setters that callers use, and signals then tell
 * the dialog.
 */
#include "viewer/videoserver/ServerDialogWidgets.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

#include "common/Convert.h"

namespace viewer::videoserver {

RadioGroup::RadioGroup(QWidget* parent, const QString& name, const QStringList& items, bool horizontal)
    : QGroupBox(parent), group_(new QButtonGroup(this))
{
    setObjectName(name);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QString("%1Item%2").arg(name).arg(i));
        // The id is given explicitly because ItemIndex returns the checked id as the item index,
        // and -1 when none is checked.
        group_->addButton(b, i);
        layout->addWidget(b);
    }
    // A change toggles two buttons, the old one off and the new one on; only the second is passed
    // on. A change made by SetItemIndex is reported too, while clearing the choice is not.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit itemChanged(id);
    });
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index)
{
    // An index with no button, such as -1, falls through and clears the choice.
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button by itself.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

int RadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }

void RadioGroup::SetItemText(int index, const QString& text)
{
    if (QAbstractButton* b = group_->button(index))
        b->setText(text);
}

void RadioGroup::SetItemVisible(int index, bool visible)
{
    // A hidden item stays in the group: it still counts, keeps its index and remains chosen if it
    // was.
    if (QAbstractButton* b = group_->button(index))
        b->setVisible(visible);
}

UpDown::UpDown(QWidget* parent, const QString& name, QLineEdit* associate, int minimum, int maximum)
    : QWidget(parent), edit_(associate), min_(minimum), max_(maximum)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFixedSize(16, 10);
        // Holding an arrow down repeats its click, and so the step.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::Step(int delta)
{
    const auto v = common::TryStrToInt(edit_->text());
    // The old value is clamped before stepping: in a range of 0 to 255, "300" stepped down gives
    // 254, not 255. Text that is no number gives 1 when stepped up and 0 when stepped down.
    const int from = v ? std::clamp(*v, min_, max_) : min_;
    edit_->setText(QString::number(std::clamp(from + delta, min_, max_)));
}

OutlookBar::OutlookBar(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
}

int OutlookBar::AddPage(const QString& headerName, const QStringList& itemTexts)
{
    // Taken before the vectors grow, this is the new page's index, and the lambdas below keep it.
    // Pages are therefore only ever appended.
    const int page = static_cast<int>(headers_.size());
    auto* header = new QToolButton(this);
    header->setObjectName(headerName);
    header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setCheckable(true);
    auto* list = new QListWidget(this);
    list->setObjectName(QString("%1List%2").arg(objectName()).arg(page + 1));
    list->addItems(itemTexts);
    // Hidden explicitly, so that showing the bar does not open every list.
    list->setVisible(false);
    layout()->addWidget(header);
    layout()->addWidget(list);
    headers_.push_back(header);
    lists_.push_back(list);
    connect(header, &QToolButton::clicked, this, [this, page] {
        // The click has already toggled the checkable header, so this call also checks it again
        // when the user clicks the page that is open.
        SetActivePage(page);
        emit pageOpened(page);
    });
    connect(list, &QListWidget::itemClicked, this,
            [this, page, list](QListWidgetItem* item) { emit itemClicked(page, list->row(item)); });
    return page;
}

void OutlookBar::SetActivePage(int page)
{
    // No signal is sent from here. A number that matches no page, such as -1, closes all the
    // lists.
    active_ = page;
    for (size_t i = 0; i < headers_.size(); ++i) {
        headers_[i]->setChecked(static_cast<int>(i) == page);
        lists_[i]->setVisible(static_cast<int>(i) == page);
    }
}

}  // namespace viewer::videoserver
