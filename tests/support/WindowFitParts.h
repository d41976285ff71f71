#pragma once

// What the parts of the fit checker share.

#include <utility>

#include <QString>

class QWidget;

namespace testsupport::fit {

// A control as a fault line names it: its object name (or class) and its
// caption.
QString nameOf(const QWidget* w);

// The children of the nearest container that holds both `a` and `b`, on
// whose branches they lie: controls in two groups side by side are compared
// as their groups.
std::pair<const QWidget*, const QWidget*> branches(const QWidget* a, const QWidget* b);

}  // namespace testsupport::fit
