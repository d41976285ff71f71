/*
 * Moves the viewing socket to a new local port while markers tell other viewers which ports are
 * taken. Claim takes one given port and marks it; ClaimDrawn tries drawn ports and creates no
 * marker. When binding fails, both go through Rebind to get the old port back. The socket and the
 * current marker are held by reference and must outlive this object.
 */
#include "viewer/mainwindow/ViewingPortKeeper.h"

#include "platform/Marker.h"
#include "platform/UdpSocket.h"
#include "viewer/mainwindow/LocalPorts.h"

namespace viewer::mainwindow {

ViewingPortKeeper::ViewingPortKeeper(platform::UdpSocket& socket, std::unique_ptr<platform::Marker>& marker)
    : m_socket(socket), m_marker(marker)
{
}

ViewingPortKeeper::~ViewingPortKeeper() = default;

ViewingPortKeeper::Result ViewingPortKeeper::Claim(uint16_t port)
{
    Result result;
    if (platform::Marker::exists(PortMarkerName(port))) {
        result.Status = Outcome::HeldByAnother;
        return result;
    }
    std::string error;
    auto marker = platform::Marker::create(PortMarkerName(port), &error);
    if (!marker) {
        result.Status = Outcome::MarkerFailed;
        result.Reason = QString::fromStdString(error);
        return result;
    }
    // Read before setLocalPort, which closes the old port even when the new one cannot be bound.
    const bool wasBound = m_socket.isBound();
    const uint16_t oldPort = m_socket.localPort();
    if (!m_socket.setLocalPort(port)) {
        result.Status = Outcome::BindFailed;
        result.Reason = m_socket.bindError();
        // The new port's marker goes with `marker`.
        return Rebind(result, wasBound, oldPort);
    }
    // The old marker is not dropped but kept until ReleaseMarkers, so the port left behind stays
    // marked.
    if (m_marker)
        m_released.push_back(std::move(m_marker));
    m_marker = std::move(marker);
    return result;
}

ViewingPortKeeper::Result ViewingPortKeeper::ClaimDrawn(const std::function<uint16_t()>& draw, int maxDraws)
{
    const bool wasBound = m_socket.isBound();
    const uint16_t oldPort = m_socket.localPort();
    Result result;
    // Set in advance: if every draw hits a marked port, the result is still BindFailed, with an
    // empty reason.
    result.Status = Outcome::BindFailed;
    for (int i = 0; i < maxDraws; ++i) {
        const uint16_t port = draw();
        if (platform::Marker::exists(PortMarkerName(port)))
            continue;
        if (m_socket.setLocalPort(port))
            return {};
        result.Reason = m_socket.bindError();
    }
    return Rebind(result, wasBound, oldPort);
}

// Passes the first failure through and adds to it only when the old port cannot be bound again.
ViewingPortKeeper::Result ViewingPortKeeper::Rebind(Result failure, bool wasBound, uint16_t oldPort)
{
    // Binding a new port closed the old one: take it back.
    if (wasBound && !m_socket.isBound() && !m_socket.setLocalPort(oldPort)) {
        failure.OldPortLost = true;
        failure.OldPortReason = m_socket.bindError();
    }
    return failure;
}

void ViewingPortKeeper::ReleaseMarkers()
{
    m_marker.reset();
    m_released.clear();
}

}  // namespace viewer::mainwindow
