#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace viewer::panels {

// The port of a panel's camera, kept as text. A text that is no port number
// fails the conversion (ConvertError) and nothing is sent.
uint16_t PortFromText(const QString& text);

// The same for panels that send nothing, silently, to an endpoint that is
// not usable: a port of 1 to 65535, nothing else.
std::optional<uint16_t> UsablePort(const QString& text);

}  // namespace viewer::panels
