#pragma once

// Tab that follows the eye, and fields named by the labels beside them.

#include <vector>

class QLabel;
class QWidget;

namespace platform {

// Puts the Tab chain of `window` in the order its layouts read: a grid row by
// row, a column of rows top to bottom, side-by-side groups (a widget each)
// one after the other; a tab control's tab bar before its page. Widgets
// placed without a layout are read top to bottom, left to right. The window
// opens with the focus on the first of them, and a form row's caption
// names the fields of its row (see captionFields). Call it once the window's
// controls are built; controls shown later keep their place.
void followTheEye(QWidget* window);

// Makes `label` the caption of `fields`: the first is its buddy (a screen
// reader names it by the label, the label's mnemonic focuses it); the
// others, the further parts of one value (the parts of an address), are
// named after the label with their number, as the label reads when shown.
void captionFields(QLabel* label, const std::vector<QWidget*>& fields);

}  // namespace platform
