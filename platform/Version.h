#pragma once

#include <string>

namespace platform {

// The program's own version, as the build stamps it ("1.0.0").
std::string programVersion();

}  // namespace platform
