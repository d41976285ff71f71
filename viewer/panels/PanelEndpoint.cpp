#include "viewer/panels/PanelEndpoint.h"

#include "viewer/link/Convert.h"

namespace viewer {

uint16_t PortFromText(const QString& text)
{
    const int port = StrToInt(text);
    if (port < 0 || port > 65535)
        throw ConvertError(text);
    return static_cast<uint16_t>(port);
}

}  // namespace viewer
