/*
 * Paints the switch panel's background and its button pictures with vertical gradients. The button
 * kind selects colours, size and file stem in three separate switches, so a new kind needs a case
 * in each. The wells of the face have fixed coordinates that must agree with the panel size and
 * the button sizes.
 */
#include "viewer/panels/SwitchPanelFaces.h"

#include <QLinearGradient>
#include <QPainter>

#include "viewer/panels/PanelFaces.h"

namespace viewer::panels {

namespace {

constexpr int kRadius = 16;
const QColor kRim(48, 58, 70);
// Fills both the wells and the corners of the buttons; with two different colours the corners
// would show as small squares around each button.
const QColor kWell(176, 188, 172);

struct Palette {
    QColor top;
    QColor bottom;
};

Palette colours(RZ62ButtonKind kind, bool hover)
{
    switch (kind) {
    case RZ62ButtonKind::On:
        return hover ? Palette{QColor(200, 255, 200), QColor(60, 190, 70)} : Palette{QColor(170, 230, 170), QColor(40, 150, 50)};
    case RZ62ButtonKind::Off:
        return hover ? Palette{QColor(255, 205, 200), QColor(210, 70, 60)} : Palette{QColor(235, 175, 170), QColor(170, 50, 45)};
    case RZ62ButtonKind::Device:
        return hover ? Palette{QColor(255, 248, 220), QColor(222, 196, 130)} : Palette{QColor(244, 246, 250), QColor(186, 196, 212)};
    case RZ62ButtonKind::Macro:
        return hover ? Palette{QColor(225, 235, 255), QColor(120, 150, 220)} : Palette{QColor(210, 220, 240), QColor(100, 120, 180)};
    case RZ62ButtonKind::Edit:
        return hover ? Palette{QColor(255, 240, 210), QColor(230, 160, 60)} : Palette{QColor(240, 226, 200), QColor(190, 130, 50)};
    }
    // Reached only by a value outside the enumeration; the palette then holds two invalid colours.
    return {};
}

QImage roundedButton(QSize size, Palette p, bool pressed)
{
    // Stored as plain 24-bit bitmaps, so the corners take the face's well
    // colour rather than transparency.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(kWell);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, size.height());
    // Pressing swaps the two ends of the gradient, so the button looks sunken, and the rim below
    // gets thicker.
    shade.setColorAt(0, pressed ? p.bottom : p.top);
    shade.setColorAt(1, pressed ? p.top : p.bottom);
    painter.setPen(QPen(kRim, pressed ? 2.0 : 1.2));
    painter.setBrush(shade);
    // The one-pixel inset keeps the rim inside the picture: a pen 2 wide, centred on x = 1, covers
    // 0 to 2.
    painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 6, 6);
    return picture;
}

void well(QPainter& painter, const QRect& r)
{
    painter.setPen(QPen(QColor(110, 122, 106), 1));
    painter.setBrush(kWell);
    painter.drawRoundedRect(r, 6, 6);
}

}  // namespace

QImage SwitchPanelFace()
{
    const QSize size = SwitchPanelSize();
    QImage face(size, QImage::Format_RGB32);
    face.fill(kFaceKey);
    // No antialiasing on the outline: a blended edge would show as a fringe.
    QPainter painter(&face);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, QColor(206, 214, 200));
    shade.setColorAt(1, QColor(146, 160, 140));
    painter.setPen(QPen(kRim, 2));
    painter.setBrush(shade);
    // What lies outside this outline keeps the key colour and is cut away with the window's
    // corners.
    painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), kRadius, kRadius);
    well(painter, QRect(110, 10, 120, 36));   // ID code
    // The well is 224 wide for buttons of 208, which leaves 8 on each side. It ends at y = 358, 6
    // above the macro well.
    well(painter, QRect(8, 52, 224, 306));    // devices, one a row
    well(painter, QRect(8, 364, 224, 158));   // macros
    well(painter, QRect(240, 52, 92, 98));    // ON / OFF
    // Ends at y = 522, level with the macro well and 10 above the lower edge of the panel.
    well(painter, QRect(240, 478, 92, 44));   // Edit / OK
    return face;
}

QSize SwitchPanelSize()
{
    // The outline and gradient follow this size, but the wells do not; a change here means placing
    // them anew.
    return {340, 532};
}

QSize RZ62ButtonSize(RZ62ButtonKind kind)
{
    switch (kind) {
    case RZ62ButtonKind::On:
    case RZ62ButtonKind::Off:
        return {72, 32};
    case RZ62ButtonKind::Device:
    case RZ62ButtonKind::Macro:
        // A name of 24 characters.
        return {208, 28};
    case RZ62ButtonKind::Edit:
        return {80, 30};
    }
    return {};
}

QImage RZ62ButtonPicture(RZ62ButtonKind kind, bool hover)
{
    return roundedButton(RZ62ButtonSize(kind), colours(kind, hover), false);
}

QImage RZ62ButtonPressedPicture(RZ62ButtonKind kind)
{
    // Starts from the hover colours. For the On kind the dark green (60, 190, 70) is then at the
    // top and the light one at the bottom.
    return roundedButton(RZ62ButtonSize(kind), colours(kind, true), true);
}

QString RZ62ButtonFileName(RZ62ButtonKind kind, bool hover)
{
    const char* stem = "";
    switch (kind) {
    case RZ62ButtonKind::On:
        stem = "ON";
        break;
    case RZ62ButtonKind::Off:
        stem = "OFF";
        break;
    case RZ62ButtonKind::Device:
        stem = "device";
        break;
    case RZ62ButtonKind::Macro:
        stem = "MACRO";
        break;
    case RZ62ButtonKind::Edit:
        stem = "Edit";
        break;
    }
    // The stems differ in case from the kinds' names, which matters where file names are
    // case-sensitive: Macro without hover gives "MACRO normal.bmp".
    return QString("%1 %2.bmp").arg(stem, hover ? "over" : "normal");
}

}  // namespace viewer::panels
