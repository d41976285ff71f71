/*
 * Treats Qt's stack of override cursors as an on/off state: setting pushes only onto an empty
 * stack, clearing pops everything, wherever pushed.
 */
#include "platform/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace platform {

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

}  // namespace platform
