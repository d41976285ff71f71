#pragma once

namespace viewer {

// The screen cursor of the original program is one setting, not a stack:
// setting the hourglass twice and the normal cursor once leaves the normal
// cursor.
void SetHourglassCursor();
void SetNormalCursor();
bool HourglassCursorShown();

}  // namespace viewer
