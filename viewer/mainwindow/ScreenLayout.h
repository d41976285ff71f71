#pragma once

#include <optional>

#include <QRect>
#include <QSize>

namespace viewer::mainwindow {

// How the main window lays itself out for a picture size at one of the two
// screen sizes: X1 shows the picture at its own size, X2 doubles the small
// ones. Sizes are of the window's client area.
struct ScreenLayout {
    // The window goes to the top of the screen, centred, before it grows.
    bool Moved = false;
    QSize Form;   // width x height
    QSize Panel;  // the black panel that holds the picture
    QRect Image;  // the picture box inside the panel
    int StatusPanel = 0;
    int Columns = 0;
};

// Nothing for a size code outside the table: the window then keeps its
// layout. `extraToolButtons` widens the small window to fit them.
std::optional<ScreenLayout> LayoutFor(bool normalScreenSize, char sizeCode, bool extraToolButtons);

}  // namespace viewer::mainwindow
