/*
 * Draws a button from one of three pictures and keeps grouped buttons exclusive. Enter and Leave
 * events set the hover flag, while QAbstractButton holds the pressed and checked states.
 * currentFace() combines them into the face that paintEvent() draws.
 */
#include "platform/ImageButton.h"

#include <QEvent>
#include <QPainter>

namespace platform {

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setFaces(const Faces& faces)
{
    m_faces = faces;
    setFixedSize(m_faces.up.size());
    update();
}

void ImageButton::setGroupIndex(int group)
{
    m_group = group;
    // Only a grouped button can stay down; with index 0 it springs up after a click.
    setCheckable(group > 0);
}

ImageButton::Face ImageButton::currentFace() const
{
    // Down wins over hover, so a checked button keeps its down face while the mouse crosses it.
    if (isDown() || isChecked())
        return Face::Down;
    if (m_hover)
        return Face::Hover;
    return Face::Up;
}

QSize ImageButton::sizeHint() const
{
    return m_faces.up.isNull() ? QSize(75, 25) : m_faces.up.size();
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Face face = currentFace();
    const QPixmap& picture = face == Face::Down ? m_faces.down : face == Face::Hover ? m_faces.hover : m_faces.up;
    painter.drawPixmap(0, 0, picture);
    QRect captionArea = rect();
    if (face == Face::Down)
        captionArea.translate(1, 1);  // the caption sinks with the face
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(captionArea, Qt::AlignCenter, text());
}

void ImageButton::nextCheckState()
{
    if (m_group <= 0)
        return QAbstractButton::nextCheckState();
    // A radio group: a click never puts the down button up again.
    setChecked(true);
    if (!parentWidget())
        return;
    // Only direct children of one parent are compared, so equal indexes under different parents
    // are separate groups. setChecked() does not call nextCheckState(), so this cannot recurse.
    for (auto* other : parentWidget()->findChildren<ImageButton*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->m_group == m_group)
            other->setChecked(false);
}

bool ImageButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_hover = true;
        update();
        break;
    case QEvent::Leave:
        m_hover = false;
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

}  // namespace platform
