#pragma once

#include <QObject>
#include <QTimer>

class QLabel;

namespace serialsetup {

// A status panel's byte count, which changes with every data event (hundreds
// of times a second at 115200 baud): each new text lays out and repaints the
// status bar, so a running count is shown at most every `intervalMs`; a
// count that ends something (a frame, a new request) is shown at once.
class PacedCount : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(PacedCount)
public:
    explicit PacedCount(QLabel* label, int intervalMs = 100);

    // Shown within the interval.
    void running(qint64 count);
    // Shown now.
    void now(qint64 count);

private:
    void show();

    QLabel* m_label;
    QTimer m_timer;
    qint64 m_count = 0;
};

}  // namespace serialsetup
