/*
 * Treats Qt's stack of override cursors as one on/off setting: it pushes only onto an empty stack
 * and pops until none is left.
 */
#include "viewer/link/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace viewer {

void SetHourglassCursor()
{
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void SetNormalCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool HourglassCursorShown()
{
    return QApplication::overrideCursor() != nullptr;
}

}  // namespace viewer
