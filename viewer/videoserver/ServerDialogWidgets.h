#pragma once

// Controls the video-server dialogs are drawn with: an item-indexed radio
// group, an up-down beside a free-text edit, and an outlook-style side bar
// of header buttons over item lists.

#include <vector>

#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace viewer::videoserver {

// A group of radio buttons told by item index; -1 is no item chosen.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY(RadioGroup)
public:
    RadioGroup(QWidget* parent, const QString& name, const QStringList& items, bool horizontal = true);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    void SetItemText(int index, const QString& text);
    void SetItemVisible(int index, bool visible);

signals:
    void itemChanged(int index);

private:
    QButtonGroup* group_;
};

// Arrow buttons that step the number in an edit within a range. The edit
// stays free text: what the user types is checked where it is used.
class UpDown : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(UpDown)
public:
    UpDown(QWidget* parent, const QString& name, QLineEdit* associate, int minimum, int maximum);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // One step up (+1) or down (-1); a text that is no number starts from
    // the minimum.
    void Step(int delta);

private:
    QLineEdit* edit_;
    int min_, max_;
};

// The side bar: a header button per page, the open page's item list below
// its header.
class OutlookBar : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(OutlookBar)
public:
    OutlookBar(QWidget* parent, const QString& name);
    // Adds a page; returns its index.
    int AddPage(const QString& headerName, const QStringList& itemTexts);
    QToolButton* Header(int page) const { return headers_[page]; }
    QListWidget* List(int page) const { return lists_[page]; }
    int ActivePage() const { return active_; }
    // Opens a page without running its first item.
    void SetActivePage(int page);

signals:
    // The user opened a page by its header.
    void pageOpened(int page);
    // The user chose an item.
    void itemClicked(int page, int item);

private:
    std::vector<QToolButton*> headers_;
    std::vector<QListWidget*> lists_;
    int active_ = -1;
};

}  // namespace viewer::videoserver
