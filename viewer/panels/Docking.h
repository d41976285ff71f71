#pragma once

#include <QPoint>

namespace viewer::panels {

// Where a panel docked right of the main window goes: one pixel past the
// main window's right edge, `below` pixels under its top. The origin when
// there is no main window.
QPoint DockPoint(int below);

}  // namespace viewer::panels
