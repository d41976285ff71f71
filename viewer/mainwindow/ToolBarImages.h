#pragma once

#include <QIcon>
#include <QImage>

namespace viewer::mainwindow {

// The tool bar's images, drawn here so that the program needs no picture
// files: small enough that every button of the narrow window fits one row.
inline constexpr int ToolBarImageSize = 16;

// The buttons whose image never changes.
enum class ToolImage {
    FullSize,
    HalfSize,
    SmallSize,
    Normal,
    Double,
    Setup,
    Disconnect,
    Record,
    Play,
    Alarm,
    Jpeg,
    CloseConnect,
};

// The images that a camera's replies switch, by their place in the tool
// bar's image list: each pair is the output or the looping off, then on.
namespace ToolBarImageIndex {
inline constexpr int TriggerOutOff = 20;
inline constexpr int TriggerOutOn = 21;
inline constexpr int LoopingOff = 22;
inline constexpr int LoopingOn = 23;
inline constexpr int TriggerOut2BOff = 24;  // 3B and 4B follow, two each
inline constexpr int TriggerOut4BOn = 29;
}  // namespace ToolBarImageIndex

// `size` pixels square, transparent around the drawing.
QImage DrawToolBarImage(ToolImage image, int size = ToolBarImageSize);
// Null for an index outside 20 to 29.
QImage DrawToolBarListImage(int index, int size = ToolBarImageSize);

// How a disabled button shows `image`.
QImage DisabledLook(const QImage& image);

// The image at the tool bar's size and at twice that for dense screens,
// with its disabled look.
QIcon ToolBarIcon(ToolImage image);
QIcon ToolBarListIcon(int index);

}  // namespace viewer::mainwindow
