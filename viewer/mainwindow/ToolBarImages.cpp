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

// A landscape (sky, hill, sun) in `r`: reads as a picture at any size.
void landscape(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 180, 240));
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left(), r.top() + r.height() * 0.7);
    hill.quadTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.25, r.right(), r.top() + r.height() * 0.75);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setBrush(QColor(60, 150, 60));
    p.drawPath(hill);
    if (r.width() >= 6) {
        p.setBrush(QColor(255, 210, 40));
        p.drawEllipse(QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.25), r.width() * 0.1,
                      r.width() * 0.1);
    }
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// The screen as a dotted frame with the picture at `fraction` of its width
// and height in its top left corner: the picture's size, not a shape.
void pictureSize(QPainter& p, qreal fraction)
{
    const QRectF screen(0.5, 1.5, 15, 13);
    p.setPen(QPen(kInk, 0.8, Qt::DotLine));
    p.setBrush(Qt::white);
    p.drawRect(screen);
    landscape(p, QRectF(screen.topLeft(), QSizeF(screen.width() * fraction, screen.height() * fraction)));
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

// A plug drawn away from its socket: every kind of disconnect.
void plugApart(QPainter& p)
{
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(QColor(90, 96, 110));
    p.drawRect(QRectF(0.5, 8, 4, 5));  // the plug
    p.drawLine(QPointF(4.5, 9.3), QPointF(7, 9.3));
    p.drawLine(QPointF(4.5, 11.7), QPointF(7, 11.7));
    p.setBrush(QColor(200, 204, 212));
    p.drawRect(QRectF(11, 7.5, 4.5, 6));  // the socket
}

void unplugged(QPainter& p)
{
    plugApart(p);
    // The spark between them says the line is cut.
    p.setPen(QPen(QColor(210, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.5, 5), QPointF(10, 3));
    p.drawLine(QPointF(8.8, 6.5), QPointF(8.8, 14.5));
}

// The same plug apart under the radio waves of a mobile link.
void closeConnection(QPainter& p)
{
    plugApart(p);
    p.setPen(QPen(QColor(210, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.8, 9), QPointF(8.8, 14.5));
    p.setPen(QPen(kScreen.darker(120), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF mast(8.8, 6.5);
    p.drawEllipse(mast, 0.8, 0.8);
    for (const qreal r : {2.6, 4.6}) {
        const QRectF arc(mast.x() - r, mast.y() - r, 2 * r, 2 * r);
        p.drawArc(arc, 30 * 16, 120 * 16);
    }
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

// A bell struck through: the PC's alarm sound stopped.
void silencedBell(QPainter& p)
{
    QPainterPath path;
    path.moveTo(2.5, 12);
    path.cubicTo(4, 10.5, 4, 9, 4, 7);
    path.cubicTo(4, 3.5, 6, 2.2, 8, 2.2);
    path.cubicTo(10, 2.2, 12, 3.5, 12, 7);
    path.cubicTo(12, 9, 12, 10.5, 13.5, 12);
    path.closeSubpath();
    p.setPen(QPen(QColor(110, 80, 20), 0.9));
    p.setBrush(QColor(225, 190, 90));
    p.drawPath(path);
    p.drawEllipse(QPointF(8, 13.3), 1.5, 1.5);
    p.drawEllipse(QPointF(8, 1.6), 0.9, 0.9);
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 2), QPointF(14, 14));
    p.setPen(QPen(QColor(200, 20, 20), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 2), QPointF(14, 14));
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

// The trigger output: a lightning bolt. On, it is lit (yellow on a glow);
// off, it stands white in a dark outline: both plainly not greyed out, as a
// disabled button is. The video server's outputs 2B to 4B carry their
// number beside it.
void triggerOut(QPainter& p, bool on, int output)
{
    QPolygonF bolt;
    bolt << QPointF(9, 0.8) << QPointF(2.5, 9) << QPointF(7, 9) << QPointF(5, 15.2) << QPointF(12.5, 6.5)
         << QPointF(8, 6.5) << QPointF(10.5, 0.8);
    if (output > 1)
        bolt.translate(-1.5, 0);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 235, 140));
        p.drawEllipse(bolt.boundingRect().center(), 7, 7.5);
    }
    p.setPen(QPen(on ? QColor(170, 80, 0) : kInk, on ? 0.8 : 1.1));
    p.setBrush(on ? QColor(255, 200, 0) : Qt::white);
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

// The video output's looping: an arrow going round the four channels,
// green and with the channels lit while it runs.
void looping(QPainter& p, bool on)
{
    const QColor arrow = on ? QColor(30, 150, 50) : kInk;
    const QColor channel = on ? kScreen : Qt::white;
    p.setPen(QPen(kInk, 0.6));
    p.setBrush(channel);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            p.drawRect(QRectF(4.6 + column * 3.6, 4.6 + row * 3.6, 3, 3));
    p.setPen(QPen(arrow, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(1.2, 1.2, 13.6, 13.6), 110 * 16, 300 * 16);
    QPolygonF head;
    head << QPointF(9.4, -0.2) << QPointF(12.6, 2.6) << QPointF(8.8, 4.4);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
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
            silencedBell(p);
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
    for (const int size : {ToolBarImageSize, 2 * ToolBarImageSize}) {
        const QImage image = draw(size);
        icon.addPixmap(QPixmap::fromImage(image));
        icon.addPixmap(QPixmap::fromImage(DisabledLook(image)), QIcon::Disabled);
    }
    return icon;
}

}  // namespace

QImage DisabledLook(const QImage& image)
{
    // Grey and faint: far from every state an enabled button shows.
    QImage faint = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faint.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faint.scanLine(y));
        for (int x = 0; x < faint.width(); ++x) {
            const int grey = 150 + qGray(line[x]) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    return faint;
}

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
