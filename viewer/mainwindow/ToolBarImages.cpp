#include "viewer/mainwindow/ToolBarImages.h"

#include <cmath>
#include <functional>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace viewer::mainwindow {

namespace {

// Every image is drawn on a 16 x 16 grid and scaled to the size asked for.
constexpr qreal kGrid = 16.0;

const QColor kInk(40, 44, 52);
const QColor kScreen(70, 130, 200);
const QColor kScreenFace(225, 232, 240);

QImage drawn(int size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    draw(p);
    return image;
}

// A screen with the picture at `fraction` of its width and height.
void pictureSize(QPainter& p, qreal fraction)
{
    const QRectF screen(1.5, 2.5, 13, 11);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kScreenFace);
    p.drawRect(screen);
    const QRectF inner = screen.adjusted(1.5, 1.5, -1.5, -1.5);
    QRectF picture(0, 0, inner.width() * fraction, inner.height() * fraction);
    picture.moveCenter(inner.center());
    p.setPen(Qt::NoPen);
    p.setBrush(kScreen);
    p.drawRect(picture);
}

// "x1" or "x2": the screen-size buttons.
void magnification(QPainter& p, const QString& factor)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kScreenFace);
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 2, 2);
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kScreen.darker(130));
    p.drawText(QRectF(0, 1, 16, 14), Qt::AlignCenter, QString(QChar(0xD7)) + factor);
}

void gear(QPainter& p)
{
    QPainterPath teeth;
    const QPointF centre(8, 8);
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * std::numbers::pi / 4;
        const QPointF dir(std::cos(angle), std::sin(angle));
        const QPointF normal(-dir.y(), dir.x());
        QPolygonF tooth;
        tooth << centre + dir * 4 + normal * 1.6 << centre + dir * 7.2 + normal * 1.1
              << centre + dir * 7.2 - normal * 1.1 << centre + dir * 4 - normal * 1.6;
        teeth.addPolygon(tooth);
        teeth.closeSubpath();
    }
    QPainterPath body;
    body.addEllipse(centre, 5.2, 5.2);
    QPainterPath hole;
    hole.addEllipse(centre, 2, 2);
    const QPainterPath shape = teeth.united(body).subtracted(hole);
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(QColor(150, 158, 170));
    p.drawPath(shape);
}

// A plug drawn away from its socket.
void unplugged(QPainter& p)
{
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(QColor(90, 96, 110));
    p.drawRect(QRectF(0.5, 6, 4, 5));  // the plug
    p.drawLine(QPointF(4.5, 7.3), QPointF(7, 7.3));
    p.drawLine(QPointF(4.5, 9.7), QPointF(7, 9.7));
    p.setBrush(QColor(200, 204, 212));
    p.drawRect(QRectF(11, 5.5, 4.5, 6));  // the socket
    // The spark between them says the line is cut.
    p.setPen(QPen(QColor(210, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.5, 3), QPointF(10, 1));
    p.drawLine(QPointF(7.5, 14), QPointF(10, 12));
    p.drawLine(QPointF(8.8, 4.5), QPointF(8.8, 11));
}

void recordDot(QPainter& p)
{
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(225, 30, 30));
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 140, 140));
    p.drawEllipse(QPointF(6, 6), 1.6, 1.6);
}

void play(QPainter& p)
{
    // A film strip with a play mark on it: the recorded pictures.
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(QColor(70, 74, 84));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kScreenFace);
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(2.5 + i * 3.2, 3.2, 1.6, 1.3));
        p.drawRect(QRectF(2.5 + i * 3.2, 11.5, 1.6, 1.3));
    }
    QPolygonF triangle;
    triangle << QPointF(5.5, 5.2) << QPointF(11.5, 8) << QPointF(5.5, 10.8);
    p.setPen(QPen(QColor(0, 90, 20), 0.6));
    p.setBrush(QColor(60, 200, 80));
    p.drawPolygon(triangle);
}

void bell(QPainter& p)
{
    QPainterPath path;
    path.moveTo(2.5, 12);
    path.cubicTo(4, 10.5, 4, 9, 4, 7);
    path.cubicTo(4, 3.5, 6, 2.2, 8, 2.2);
    path.cubicTo(10, 2.2, 12, 3.5, 12, 7);
    path.cubicTo(12, 9, 12, 10.5, 13.5, 12);
    path.closeSubpath();
    p.setPen(QPen(QColor(130, 90, 0), 0.9));
    p.setBrush(QColor(245, 195, 40));
    p.drawPath(path);
    p.drawEllipse(QPointF(8, 13.3), 1.5, 1.5);
    p.drawEllipse(QPointF(8, 1.6), 0.9, 0.9);
}

// A disk: the picture kept as a file.
void disk(QPainter& p)
{
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12, 1.5);
    body.lineTo(14.5, 4);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.setPen(QPen(kInk, 0.9));
    p.setBrush(kScreen);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 238, 242));
    p.drawRect(QRectF(4, 2, 7, 4.5));  // the shutter
    p.setBrush(kScreen.darker(140));
    p.drawRect(QRectF(8.5, 2.7, 1.5, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 9, 9, 5));  // the label
    p.setPen(QPen(QColor(150, 160, 175), 0.7));
    p.drawLine(QPointF(4.5, 10.8), QPointF(11.5, 10.8));
    p.drawLine(QPointF(4.5, 12.5), QPointF(11.5, 12.5));
}

void closeConnection(QPainter& p)
{
    p.setPen(QPen(QColor(120, 0, 0), 0.9));
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
    p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

// The trigger output: a lightning bolt, lit when the output is on; the
// video server's outputs 2B to 4B carry their number beside it.
void triggerOut(QPainter& p, bool on, int output)
{
    QPolygonF bolt;
    bolt << QPointF(9, 0.8) << QPointF(2.5, 9) << QPointF(7, 9) << QPointF(5, 15.2) << QPointF(12.5, 6.5)
         << QPointF(8, 6.5) << QPointF(10.5, 0.8);
    if (output > 1)
        bolt.translate(-1.5, 0);
    p.setPen(QPen(on ? QColor(170, 80, 0) : QColor(95, 100, 110), 0.8));
    p.setBrush(on ? QColor(255, 210, 30) : QColor(190, 194, 200));
    p.drawPolygon(bolt);
    if (output > 1) {
        QFont font;
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(on ? QColor(170, 40, 0) : kInk);
        p.drawText(QRectF(9, 8, 7, 8), Qt::AlignCenter, QString::number(output));
    }
}

// The video output's looping: a circling arrow, green while it runs.
void looping(QPainter& p, bool on)
{
    const QColor colour = on ? QColor(30, 160, 60) : QColor(110, 116, 126);
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
    QPolygonF head;
    head << QPointF(8.6, 0.4) << QPointF(12, 3.2) << QPointF(8, 5.6);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

}  // namespace

QImage DrawToolBarImage(ToolImage image, int size)
{
    return drawn(size, [image](QPainter& p) {
        switch (image) {
        case ToolImage::FullSize:
            pictureSize(p, 1.0);
            break;
        case ToolImage::HalfSize:
            pictureSize(p, 0.55);
            break;
        case ToolImage::SmallSize:
            pictureSize(p, 0.3);
            break;
        case ToolImage::Normal:
            magnification(p, "1");
            break;
        case ToolImage::Double:
            magnification(p, "2");
            break;
        case ToolImage::Setup:
            gear(p);
            break;
        case ToolImage::Disconnect:
            unplugged(p);
            break;
        case ToolImage::Record:
            recordDot(p);
            break;
        case ToolImage::Play:
            play(p);
            break;
        case ToolImage::Alarm:
            bell(p);
            break;
        case ToolImage::Jpeg:
            disk(p);
            break;
        case ToolImage::CloseConnect:
            closeConnection(p);
            break;
        }
    });
}

QImage DrawToolBarListImage(int index, int size)
{
    using namespace ToolBarImageIndex;
    if (index < TriggerOutOff || index > TriggerOut4BOn)
        return {};
    const bool on = index % 2 == 1;
    return drawn(size, [index, on](QPainter& p) {
        if (index == LoopingOff || index == LoopingOn)
            looping(p, on);
        else if (index <= TriggerOutOn)
            triggerOut(p, on, 1);
        else
            triggerOut(p, on, 2 + (index - TriggerOut2BOff) / 2);
    });
}

namespace {

QIcon iconOf(const std::function<QImage(int)>& draw)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(draw(ToolBarImageSize)));
    icon.addPixmap(QPixmap::fromImage(draw(2 * ToolBarImageSize)));
    return icon;
}

}  // namespace

QIcon ToolBarIcon(ToolImage image)
{
    return iconOf([image](int size) { return DrawToolBarImage(image, size); });
}

QIcon ToolBarListIcon(int index)
{
    if (DrawToolBarListImage(index).isNull())
        return {};
    return iconOf([index](int size) { return DrawToolBarListImage(index, size); });
}

}  // namespace viewer::mainwindow
