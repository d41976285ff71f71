#pragma once

#include <array>

#include <QString>
#include <QStringList>

namespace common {

// The categories of the camera directory, in their fixed order. Cameras and
// directory servers keep only the index, so the order is part of the
// protocol: entry 0 is empty, entry 1 the maker's own category, and one name
// stands twice.
inline constexpr int kCategoryCount = 344;

const std::array<const char*, kCategoryCount>& CategoryList();
// The name at `index`; empty outside the list.
QString CategoryName(int index);
// Every name in order, for a combo box.
QStringList CategoryNames();

}  // namespace common
