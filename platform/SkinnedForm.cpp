/*
 * Shapes a frameless window from a picture and lets the left button drag it. One converted image
 * gives the size, the mask and what is painted, so they agree.
 */
#include "platform/SkinnedForm.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace platform {

SkinnedForm::SkinnedForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {}

void SkinnedForm::setFace(const QImage& face, QColor key)
{
    // RGB32 pixels read back fully opaque, like key.rgb(), so the picture's own alpha cannot spoil
    // the colour match.
    m_face = face.convertToFormat(QImage::Format_RGB32);
    setFixedSize(m_face.size());
    const QImage outline = m_face.createMaskFromColor(key.rgb(), Qt::MaskInColor);
    setMask(QRegion(QBitmap::fromImage(outline)));
    update();
}

void SkinnedForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_face);
}

void SkinnedForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // Pressed at (510,320) with the corner at (500,300), the grab is (10,20); a pointer at
    // (600,400) then puts the corner at (590,380).
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void SkinnedForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - m_grab);
}

void SkinnedForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace platform
