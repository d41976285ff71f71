#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace viewer::setup {

// An edit as wide as `digits` digits and its frame: address parts, seconds,
// clock fields.
void FitToDigits(QLineEdit* edit, int digits);

// A titled group of radio buttons with one chosen item, or none (-1). Left
// without a title, it draws no frame and takes no more room than its
// buttons, to sit in a row beside the control it belongs to.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY(RadioGroup)
public:
    RadioGroup(QWidget* parent, const QString& name, const QStringList& items, const QString& title = QString(),
               Qt::Orientation orientation = Qt::Horizontal);

    int itemIndex() const;
    // -1 chooses none.
    void setItemIndex(int index);
    QRadioButton* item(int index) const { return m_items.value(index); }
    int count() const { return static_cast<int>(m_items.size()); }

private:
    QButtonGroup* m_group;
    QList<QRadioButton*> m_items;
};

// Up and down arrows beside an edit: a position within a range that the
// arrows step by one. Each step reports the new position; what it does with
// the edit is the form's.
class UpDown : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(UpDown)
public:
    UpDown(QWidget* parent, const QString& name, int min, int max);

    int position() const { return m_position; }
    // Clamped to the range; reports nothing.
    void setPosition(int position);
    int maximum() const { return m_max; }
    void setMaximum(int max);
    // As a click on an arrow does.
    void stepBy(int steps);

    QToolButton* up() const { return m_up; }
    QToolButton* down() const { return m_down; }

signals:
    void changed(int position);

private:
    int m_min;
    int m_max;
    int m_position;
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace viewer::setup
