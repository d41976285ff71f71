/*
 * Turns port text into a number: PortFromText accepts 0 and throws on anything unusable, while
 * UsablePort refuses 0 and returns nothing; 70000 fails in both.
 */
#include "viewer/panels/PanelEndpoint.h"

#include "common/Convert.h"

namespace viewer::panels {

uint16_t PortFromText(const QString& text)
{
    const int port = common::StrToInt(text);
    if (port < 0 || port > 65535)
        throw common::ConvertError(text);
    return static_cast<uint16_t>(port);
}

std::optional<uint16_t> UsablePort(const QString& text)
{
    const std::optional<int> port = common::TryStrToInt(text);
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(*port);
}

}  // namespace viewer::panels
