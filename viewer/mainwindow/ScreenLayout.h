#pragma once

#include <optional>

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace viewer::mainwindow {

// How the main window lays itself out for a picture size at one of the two
// screen sizes: X1 shows the picture at its own size, X2 doubles the small
// ones.
struct ScreenLayout {
    // The window goes to the top of the screen, centred, before it grows.
    bool Moved = false;
    // The window's outer width x height: its frame and title bar included
    // (328 is the 320-pixel picture with the borders round it).
    QSize Form;
    QSize Panel;  // the black panel that holds the picture
    QRect Image;  // the picture box inside the panel
    int StatusPanel = 0;
    int Columns = 0;
};

// Nothing for a size code outside the table: the window then keeps its
// layout. `extraToolButtons` widens the small window to fit them.
std::optional<ScreenLayout> LayoutFor(bool normalScreenSize, char sizeCode, bool extraToolButtons);

// The frame that a window manager is taken to draw until it has framed the
// window: a title bar and thin borders.
inline constexpr QMargins kFrameBeforeFraming{1, 20, 1, 5};

// The frame round `window` as the platform reports it once the window is
// framed, else kFrameBeforeFraming.
QMargins FrameMargins(const QWidget& window);

// The inside of a window of outer size `outer` with `frame` round it, in a
// screen area `available`: a window whose outer height exceeds the area's
// takes the area's height.
QSize ClientSizeFor(QSize outer, const QMargins& frame, const QRect& available);

}  // namespace viewer::mainwindow
