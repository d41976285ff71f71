/*
 * Paints a label's picture straight into its box. With scaling off the label paints itself; a box
 * exactly twice the picture's size gets a doubled copy, and other sizes get a smooth stretch.
 */
#include "viewer/mainwindow/PictureBox.h"

#include <QPainter>

#include "viewer/picture/DoubleSize.h"

namespace viewer::mainwindow {

ScalingPictureBox::ScalingPictureBox(QWidget* parent) : QLabel(parent)
{
    // Qt no longer clears the box before painting, so paintEvent must fill whatever the picture
    // leaves uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScalingPictureBox::paintEvent(QPaintEvent* event)
{
    const QPixmap shown = pixmap();
    const bool fills = !shown.isNull() && hasScaledContents() && contentsRect() == rect();
    if (!fills) {
        // What the panel behind would have shown.
        QPainter background(this);
        background.fillRect(rect(), parentWidget()->palette().window());
    }
    if (shown.isNull() || !hasScaledContents()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect target = contentsRect();
    if (target.size() == 2 * shown.size()) {
        // The key changes with the picture, so repaints reuse the copy; if doubling fails, the
        // smooth stretch below takes over.
        if (m_doubledKey != shown.cacheKey() && viewer::picture::DoubleSize(shown.toImage(), m_doubled))
            m_doubledKey = shown.cacheKey();
        if (m_doubledKey == shown.cacheKey()) {
            painter.drawImage(target.topLeft(), m_doubled);
            return;
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, shown);
}

}  // namespace viewer::mainwindow
