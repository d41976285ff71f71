#include "viewer/link/InfoServerHello.h"

#include <cstdlib>

#include "common/Convert.h"

namespace viewer::link {

uint16_t InfoServerPort()
{
    // Tests run their own info servers side by side, each on a port of its
    // own.
    if (const char* text = std::getenv("KESTRO_INFO_SERVER_PORT")) {
        const auto port = common::TryStrToInt(QString::fromLatin1(text));
        if (port && *port > 0 && *port <= 65535)
            return static_cast<uint16_t>(*port);
    }
    return 80;
}

Datagram BuildInfoServerHello()
{
    Datagram d(64, 0);
    d[0] = static_cast<uint8_t>(Block::PadFlag | 2);
    d[1] = Kind::DirectoryRequest;
    d[2] = kHelloSub;
    return d;
}

bool IsHelloAcknowledgement(std::span<const uint8_t> datagram)
{
    return IsWholeBlockPacket(datagram) && datagram[1] == Kind::DirectoryReply && datagram[2] == kHelloSub;
}

}  // namespace viewer::link
