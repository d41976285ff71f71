#pragma once

#include <QString>

namespace serialsetup {

// The utility's texts by number; an unknown number gives the empty text.
QString LoadStr(int id);

}  // namespace serialsetup
