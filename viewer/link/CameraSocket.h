#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/UdpSocket.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraEndpoint.h"

namespace viewer::link {

// Which camera each password the user typed belongs to. A password comes
// from a prompt that a camera's refusal opened, or from a setup dialog that
// gave a camera new passwords; it is granted to that camera, and only a
// datagram to that camera may carry it.
namespace CameraPasswords {

void Grant(const CameraEndpoint& camera, const Password& password);
// An empty (all-zero) password belongs to every camera.
bool BelongsTo(const Password& password, const CameraEndpoint& camera);
// The same for a secret of any width (a mail password, a password field of a
// settings record). Secrets compare without their trailing zero bytes, so a
// text granted once covers it in a field of any width.
void Grant(const CameraEndpoint& camera, std::span<const uint8_t> secret);
bool BelongsTo(std::span<const uint8_t> secret, const CameraEndpoint& camera);
// Forgets every grant (for tests).
void ForgetAll();

// Where a request of `kind` carries its password, or nothing when it
// carries none.
std::optional<size_t> PasswordOffset(uint8_t kind);

// A field of an outgoing datagram that holds a secret: every request of
// `Kind` (and of sub-command `Sub` alone, when one is named) carries it at
// `Offset`, `Width` bytes wide, where the datagram is long enough.
struct SecretField {
    uint8_t Kind = 0;
    std::optional<uint8_t> Sub;
    size_t Offset = 0;
    size_t Width = 0;
};
// Every secret field of every request the viewer sends: the password in
// force, the new passwords of a network record, the mail server's login
// password, the ISP login password of a GPRS record and the RZ62 panel's
// password. Send() checks each of them.
std::span<const SecretField> SecretFields();

}  // namespace CameraPasswords

// The viewer's datagram socket. Every datagram the viewer sends leaves
// through Send(), which names its destination: where the socket sent last
// never decides where the next datagram goes. Send() is also the one place
// that keeps secrets at home: each secret field (SecretFields()) whose
// content does not belong to the destination goes out zeroed, so the camera
// asks for its own password instead and learns nobody else's.
class CameraSocket : public platform::UdpSocket {
    Q_OBJECT
public:
    using platform::UdpSocket::UdpSocket;

    // False when `to` has no known address or no usable port (nothing is
    // sent), or when the system refuses the datagram.
    bool Send(const CameraEndpoint& to, std::span<const uint8_t> datagram);
    // The same, to the endpoint that `host` (as a list or file wrote it) and
    // `port` name.
    bool Send(const QString& host, int port, std::span<const uint8_t> datagram)
    {
        return Send(CameraEndpoint(host, port), datagram);
    }

    // Runs before each datagram that the socket's own thread sends, with
    // its destination: the owner makes known there whom it now talks to,
    // before any answer can come. Sends from a receive filter's thread do
    // not run it.
    std::function<void(const CameraEndpoint&)> BeforeSend;
};

}  // namespace viewer::link
