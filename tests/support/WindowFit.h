#pragma once

// Whether a window looks finished: every caption shown whole, no two texts
// running into each other, and the window inside a small laptop screen.

#include <QSize>
#include <QStringList>

class QWidget;

namespace testsupport {

// The smallest screen the programs are laid out for, less a title bar.
inline constexpr QSize kSmallScreen{1366, 768 - 30};

// What is wrong with `window` as it stands now, one line per fault naming the
// control: a label, button, check box, radio button, group caption or tab
// whose text does not fit the space it has; a text drawn over another
// control; a toolbar that hides buttons behind its chevron; a window larger
// than `screen`; a title that the window's own title bar cannot show. Every
// page of every tab widget is looked at; the current page is restored.
QStringList unfitTexts(QWidget* window, QSize screen = kSmallScreen);

}  // namespace testsupport
