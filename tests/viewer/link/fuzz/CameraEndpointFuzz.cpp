// Fuzz target for the one address parser: host texts as site.ini, the
// settings and the add-site dialog hand them over (Latin-1 and UTF-8). A
// parsed address must print and parse back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "viewer/link/CameraEndpoint.h"

using namespace viewer::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const qsizetype length = static_cast<qsizetype>(size);
    for (const QString& host : {QString::fromLatin1(text, length), QString::fromUtf8(text, length)}) {
        const std::optional<uint32_t> address = ParseIpv4(host);
        if (address && ParseIpv4(Ipv4Text(*address)) != address)
            std::abort();
        const CameraEndpoint endpoint(host, 80);
        if (!(endpoint == CameraEndpoint(endpoint.AddressText(), 80)) && address)
            std::abort();
    }
    return 0;
}
