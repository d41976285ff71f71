#pragma once

#include <array>

#include <QImage>
#include <QSize>
#include <QString>

namespace viewer::panels {

// The switch panel's face and the pictures of its buttons, drawn here. The
// hover and normal pictures also go into the `Tovrel` folder beside the
// program, where the panel loads them while the mouse moves over it; the
// face, the pressed pictures and the first normal ones stay in the panel.
enum class RZ62ButtonKind { On, Off, Device, Macro, Edit };
inline constexpr std::array<RZ62ButtonKind, 5> kRZ62ButtonKinds{
    RZ62ButtonKind::On, RZ62ButtonKind::Off, RZ62ButtonKind::Device, RZ62ButtonKind::Macro, RZ62ButtonKind::Edit};

// SwitchPanelSize(), with key-coloured corners (kFaceKey).
QImage SwitchPanelFace();
QSize SwitchPanelSize();
QSize RZ62ButtonSize(RZ62ButtonKind kind);
QImage RZ62ButtonPicture(RZ62ButtonKind kind, bool hover);
QImage RZ62ButtonPressedPicture(RZ62ButtonKind kind);
// "ON over.bmp", "device normal.bmp", ...: the file of a hover or normal
// picture in the `Tovrel` folder.
QString RZ62ButtonFileName(RZ62ButtonKind kind, bool hover);

}  // namespace viewer::panels
