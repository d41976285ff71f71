#pragma once

#include <QWidget>

#include "platform/LimitedEdit.h"

class QToolButton;

namespace serialsetup {

// An edit with a pair of arrow buttons bound to it. The arrows step the
// number in the edit by one within Min..Max without wrapping and write it
// back; the position is always the edit's number (clamped), so a value typed
// or set by the program is where the arrows start from.
class UpDownEdit : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(UpDownEdit)
public:
    UpDownEdit(QWidget* parent, const QString& editName, const QString& arrowsName, int min, int max);

    platform::LimitedEdit* edit() const { return m_edit; }
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void setMax(int max);

    int Position() const;
    // Clamps into range and shows the number in the edit.
    void setPosition(int position);
    // One arrow click: +1 or -1.
    void step(int delta);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    // After an arrow click has moved the position (or tried to).
    void clicked();

private:
    platform::LimitedEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min;
    int m_max;
    int m_position;
};

}  // namespace serialsetup
