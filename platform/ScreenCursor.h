#pragma once

namespace platform {

// The screen cursor is one setting, not a stack: forms that set the
// hourglass several times and the normal cursor once must end with the
// normal cursor, whichever of them set it.
void SetHourglassCursor();
void SetNormalCursor();
bool HourglassCursorShown();

}  // namespace platform
