/*
 * Chooses, explains and paints the status bar's icons. HeartbeatIcon and StateIcon turn states
 * into a list and index pair, and DrawStatusIcon paints such a pair; StatusHintText separately
 * maps a mouse position to a text number. Nothing is kept between calls, so the caller must hold
 * the heartbeat flag and flip it.
 */
#include "viewer/mainwindow/StatusBarIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace viewer::mainwindow {

StatusIcon HeartbeatIcon(bool heartbeat, bool recording)
{
    return {heartbeat ? 1 : 2, recording ? 10 : 11};
}

std::optional<StatusIcon> StateIcon(int state)
{
    switch (state) {
    case 1:
        return StatusIcon{1, 12};
    case 2:
        return StatusIcon{2, 13};
    case 3:
        // There is no index 14 here: state 3 goes to 15, so the index cannot be computed as state
        // + 11.
        return StatusIcon{1, 15};
    default:
        return std::nullopt;
    }
}

std::optional<int> StatusHintText(int x, int motionState, int triggerInState, int triggerOutState)
{
    // Each icon explains its three states with three texts in a row.
    auto byState = [](int state, int first) -> std::optional<int> {
        // A state outside 1 to 3 has no text and leaves the hint alone. Trigger input state 3
        // gives 183 + 3 - 1 = 185.
        if (state < 1 || state > 3)
            return std::nullopt;
        return first + state - 1;
    };
    // Both bounds are exclusive throughout, so the borders 20, 258, 278 and 298 belong to no panel
    // and keep the current hint.
    if (x > 0 && x < 20)
        return 165;
    if (x > 20 && x < 258)
        return 0;
    if (x > 258 && x < 278)
        return byState(motionState, 180);
    if (x > 278 && x < 298)
        return byState(triggerInState, 183);
    if (x > 298 && x < 318)
        return byState(triggerOutState, 186);
    return std::nullopt;
}

QImage DrawStatusIcon(StatusIcon icon)
{
    QImage image(StatusIconSize, StatusIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill the background would be garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Only images 10 and 11 differ between the lists; the lamps and the question mark look the
    // same in both.
    const bool bright = icon.List == 1;
    // The half-pixel offset puts a one-pixel outline on whole pixels, and 2.5 + 11 + 2.5 = 16
    // centres the disc.
    const QRectF disc(2.5, 2.5, 11, 11);
    switch (icon.Index) {
    case 10:  // recording: a record dot in a ring
        p.setPen(QPen(bright ? QColor(200, 0, 0) : QColor(110, 40, 40), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(bright ? QColor(255, 30, 30) : QColor(140, 60, 60));
        p.drawEllipse(QRectF(5, 5, 6, 6));
        break;
    case 11:  // a picture came: a lens
        p.setPen(QPen(QColor(30, 30, 30), 1));
        p.setBrush(bright ? QColor(40, 200, 60) : QColor(30, 90, 40));
        p.drawEllipse(disc);
        p.setBrush(bright ? QColor(230, 255, 230) : QColor(120, 150, 120));
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case 12:  // on: a lit lamp
        p.setPen(QPen(QColor(0, 90, 0), 1));
        p.setBrush(QColor(60, 230, 60));
        p.drawEllipse(disc);
        break;
    case 13:  // off: a dark lamp
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(disc);
        break;
    case 15: {  // not reported: a question mark on yellow
        p.setPen(QPen(QColor(120, 100, 0), 1));
        p.setBrush(QColor(250, 220, 60));
        p.drawEllipse(disc);
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, StatusIconSize, StatusIconSize), Qt::AlignCenter, "?");
        break;
    }
    // An unknown index gives a fully transparent image.
    default:
        break;
    }
    return image;
}

}  // namespace viewer::mainwindow
