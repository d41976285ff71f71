/*
 * Paints the decoder panel, the channel panel and the button faces in code, without picture files.
 * Both panel faces start from panelBody, which leaves the corners in the key colour, and get their
 * sunken fields from well at fixed pixel positions. ButtonFaces returns three shadings of one
 * rounded button, all made by buttonFace.
 */
#include "viewer/panels/PanelFaces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace viewer::panels {

namespace {

constexpr int kPanelRadius = 14;
const QColor kRim(58, 66, 82);
const QColor kFaceTop(214, 221, 232);
const QColor kFaceBottom(164, 176, 194);
const QColor kWell(186, 196, 212);

// A rounded body on a key-coloured ground. Drawn without antialiasing: a
// blended edge pixel would be neither key nor face and show as a fringe.
QImage panelBody(QSize size)
{
    QImage face(size, QImage::Format_RGB32);
    face.fill(kFaceKey);
    QPainter painter(&face);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, kFaceTop);
    shade.setColorAt(1, kFaceBottom);
    painter.setPen(QPen(kRim, 2));
    painter.setBrush(shade);
    painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), kPanelRadius, kPanelRadius);
    painter.setPen(QPen(QColor(240, 244, 250), 1));
    painter.setBrush(Qt::NoBrush);
    // The highlight runs from 4 to the size less 5, inside the rim, and its radius is 3 smaller to
    // follow the same corner.
    painter.drawRoundedRect(QRectF(4, 4, size.width() - 9, size.height() - 9), kPanelRadius - 3,
                            kPanelRadius - 3);
    return face;
}

// A sunken field: dark upper-left edge, light lower-right edge.
void well(QPainter& painter, const QRect& r)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWell);
    painter.drawRoundedRect(r, 5, 5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 130, 148), 1));
    painter.drawLine(r.topLeft() + QPoint(4, 0), r.topRight() - QPoint(4, 0));
    painter.drawLine(r.topLeft() + QPoint(0, 4), r.bottomLeft() - QPoint(0, 4));
    painter.setPen(QPen(QColor(236, 240, 246), 1));
    painter.drawLine(r.bottomLeft() + QPoint(4, 0), r.bottomRight() - QPoint(4, 0));
    painter.drawLine(r.topRight() + QPoint(0, 4), r.bottomRight() - QPoint(0, 4));
}

QPixmap buttonFace(QSize size, QColor top, QColor bottom, QColor rim)
{
    QPixmap face(size);
    // Buttons have a transparent ground rather than the key colour, so their edges can be
    // antialiased: half-covered pixels blend with whatever lies beneath.
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter.setPen(QPen(rim, 1.5));
    painter.setBrush(shade);
    painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 6, 6);
    return face;
}

}  // namespace

QImage DecoderPanelFace()
{
    QImage face = panelBody(QSize(250, 190));
    QPainter painter(&face);
    well(painter, QRect(10, 12, 230, 128));
    painter.setPen(QPen(QColor(150, 160, 178), 1));
    // The lines lie 32 pixels apart and split the 128-pixel well into four rows.
    for (int y : {43, 75, 107})
        painter.drawLine(18, y, 232, y);
    well(painter, QRect(10, 148, 230, 32));
    return face;
}

QImage ChannelPanelFace()
{
    QImage face = panelBody(QSize(104, 190));
    QPainter painter(&face);
    // The wells start at 12, 55, 98 and 141, each 38 high with a gap of 5; the last ends at 179 of
    // 190.
    for (int i = 0; i < 4; ++i)
        well(painter, QRect(8, 12 + 43 * i, 88, 38));
    return face;
}

platform::ImageButton::Faces ButtonFaces(QSize size)
{
    // The three faces are matched to platform::ImageButton::Faces by position, so their order
    // matters.
    return {buttonFace(size, QColor(246, 248, 252), QColor(190, 200, 216), kRim),
            buttonFace(size, QColor(255, 250, 230), QColor(226, 206, 150), QColor(150, 110, 40)),
            buttonFace(size, QColor(120, 136, 164), QColor(172, 186, 210), kRim)};
}

}  // namespace viewer::panels
