/*
 * Draws one white text line along the bottom of an image, measuring the font once and keeping
 * laid-out texts for reuse. LaidOut prepares a text with the font that Draw sets on its first
 * call, so it must run after that set-up.
 */
#include "viewer/mainwindow/OverlayLine.h"

#include <QFontMetricsF>
#include <QPainter>

namespace viewer::mainwindow {

void OverlayLine::Draw(QImage& image, const QString& text)
{
    QPainter painter(&image);
    if (!m_fontReady) {
        m_font = painter.font();
        m_font.setPointSize(8);
        painter.setFont(m_font);
        m_baseline = painter.fontMetrics().ascent();
        m_ascent = QFontMetricsF(m_font, &image).ascent();
        m_fontReady = true;
    } else {
        painter.setFont(m_font);
    }
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawStaticText(QPointF(0, image.height() - LineHeight + m_baseline - m_ascent), LaidOut(text));
}

const QStaticText& OverlayLine::LaidOut(const QString& text)
{
    for (const QStaticText& kept : m_recent) {
        if (kept.text() == text)
            return kept;
    }
    QStaticText& slot = m_recent[m_nextSlot];
    // The slots are refilled in turn: a ninth different text replaces the one laid out first,
    // however recently that was drawn.
    m_nextSlot = (m_nextSlot + 1) % m_recent.size();
    slot.setText(text);
    slot.setTextFormat(Qt::PlainText);
    slot.setPerformanceHint(QStaticText::AggressiveCaching);
    slot.prepare(QTransform(), m_font);
    return slot;
}

}  // namespace viewer::mainwindow
