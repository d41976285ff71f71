/*
 * Writes a byte count into a label, with a single-shot timer merging frequent updates.
 */
#include "serialsetup/PacedCount.h"

#include <QLabel>

namespace serialsetup {

PacedCount::PacedCount(QLabel* label, int intervalMs) : QObject(label), m_label(label)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { show(); });
}

void PacedCount::running(qint64 count)
{
    m_count = count;
    // A running timer is not restarted, since steady updates would keep postponing it; it shows
    // the newest count.
    if (!m_timer.isActive())
        m_timer.start();
}

void PacedCount::now(qint64 count)
{
    m_timer.stop();
    m_count = count;
    show();
}

void PacedCount::show()
{
    const QString text = QString::number(m_count);
    if (m_label->text() != text)
        m_label->setText(text);
}

}  // namespace serialsetup
