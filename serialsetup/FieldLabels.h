#pragma once

#include <vector>

class QLabel;
class QWidget;

namespace serialsetup {

// Ties a label to the field it names: the field's first part becomes the
// label's buddy (its mnemonic, where the text has one, goes there), and each
// part takes the label's text as its accessible name, numbered when the
// field has several parts (the four numbers of an address). Call it once the
// label has its text.
void TieLabel(QLabel* label, const std::vector<QWidget*>& parts);

}  // namespace serialsetup
