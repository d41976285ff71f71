#pragma once

// Whether a window looks finished: every caption shown whole, no two texts
// running into each other, fields readable, and the window with its frame
// inside a small laptop screen.

#include <filesystem>

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QStringList>

class QWidget;

namespace testsupport {

// The smallest screen the programs are laid out for: 1366 x 768 less a
// 30-pixel panel along its bottom edge.
inline constexpr QSize kSmallScreen{1366, 768 - 30};

// The frame that a window manager puts round a window where the platform
// reports none (the offscreen platform): openbox's default theme, a 20-pixel
// title bar, 1-pixel borders and a 5-pixel grip along the bottom.
inline constexpr QMargins kWindowManagerFrame{1, 20, 1, 5};

struct FitRules {
    QSize screen = kSmallScreen;
    // A window no wider than this (with its frame) may push menus of its
    // menu bar behind the bar's chevron: its width is set for it, and the
    // menus cannot all fit. 0: no window may.
    int menuOverflowWidth = 0;
    // Whether the window's place is the program's to choose (a main window,
    // a docked panel): then its frame must also lie inside the screen.
    bool placement = false;
};

// The window's frame as a window manager draws it: where the platform gives
// the window no frame of its own, kWindowManagerFrame round it, anchored
// where the program put the window.
QRect frameOnScreen(const QWidget* window);

// What is wrong with `window` as it stands now, one line per fault naming the
// control:
// - a label, button (image buttons included), check box, radio button, group
//   caption or tab whose text does not fit the space it has;
// - a text drawn over another control;
// - a list header section whose caption is cut, or a column that runs past
//   the list's visible width;
// - the text of a selected list row not drawn in the highlight text colour;
// - a read-only field whose text does not stand out from its background, or
//   a disabled field harder to read than a plain disabled one;
// - a scroll area (a page that scrolls) showing a scroll bar;
// - a tab page whose controls leave more than a quarter of its height empty
//   below them;
// - a tool bar that hides buttons behind its chevron, a menu bar that hides
//   menus behind its own (see FitRules);
// - a frame larger than the screen, or outside it (see FitRules);
// - a title that the window's own title bar cannot show.
// Every page of every tab widget is looked at; the current page is restored.
QStringList unfitTexts(QWidget* window, const FitRules& rules);
QStringList unfitTexts(QWidget* window, QSize screen = kSmallScreen);

// What is wrong with the keyboard in `window`: Tab going from a control to
// one that the eye reads before it (above it, or left of it on its row;
// controls in side-by-side groups are read group by group), and fields
// (edits, lists to choose from, spin boxes, sliders) that no label names as
// its buddy and that have no accessible name either.
QStringList keyboardFaults(QWidget* window);

// Writes a copy of the language file `source` to `target` whose current
// language is a section "CJK" made from the English one: every run of Latin
// letters replaced by CJK characters that take at least as much room in the
// application's font. Digits, punctuation, blanks, format marks and
// mnemonics stay as they are.
void WriteCjkLanguageFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace testsupport
