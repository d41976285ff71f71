#pragma once

#include <cstdint>

#include <QString>

namespace viewer::panels {

// The port of a panel's camera, kept as text. A text that is no port number
// fails the conversion (ConvertError) and nothing is sent.
uint16_t PortFromText(const QString& text);

}  // namespace viewer::panels
