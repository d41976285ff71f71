#pragma once

#include <cstdint>
#include <span>

#include "viewer/link/CameraDatagram.h"

namespace viewer::link {

// The UDP port on which info servers take the directory messages: 80, or
// KESTRO_INFO_SERVER_PORT in tests.
uint16_t InfoServerPort();

// Sub-command 7 of DirectoryRequest and DirectoryReply: the hello and its
// acknowledgement.
inline constexpr uint8_t kHelloSub = 7;

// The hello a camera's registration and a search open with: 64 bytes, 22 06
// 07 and nothing else. Built zeroed, so that no byte of an earlier datagram
// (a password) goes to a server on the Internet.
Datagram BuildInfoServerHello();

// Whether `datagram` is an info server's acknowledgement of a hello.
bool IsHelloAcknowledgement(std::span<const uint8_t> datagram);

}  // namespace viewer::link
