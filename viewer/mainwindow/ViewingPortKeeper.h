#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

namespace platform {
class Marker;
class UdpSocket;
}

namespace viewer::mainwindow {

// The viewing socket's local port and the marker that reserves it for this
// viewer. A port changes only once the new port is marked and bound, so the
// viewer is never left without a viewing port because a new one failed.
class ViewingPortKeeper {
public:
    enum class Outcome {
        Bound,
        HeldByAnother,  // marked by another viewer, or by this one already
        MarkerFailed,   // the marker folder cannot be used
        BindFailed,
    };
    struct Result {
        Outcome Status = Outcome::Bound;
        // Why it failed (the marker's or the bind's reason).
        QString Reason;
        // The socket was bound before, and binding its old port again after
        // the failure did not work either: the viewer has no viewing port.
        bool OldPortLost = false;
        QString OldPortReason;

        bool ok() const { return Status == Outcome::Bound; }
    };

    // `marker` is where the held port's marker lives (the main window's
    // PortMutex).
    ViewingPortKeeper(platform::UdpSocket& socket, std::unique_ptr<platform::Marker>& marker);
    ~ViewingPortKeeper();
    ViewingPortKeeper(const ViewingPortKeeper&) = delete;
    ViewingPortKeeper& operator=(const ViewingPortKeeper&) = delete;

    // Marks `port` and binds the socket to it. The marker of the port held
    // before is kept until the viewer ends, so no other viewer takes a port
    // that this one has used.
    Result Claim(uint16_t port);

    // A second viewer's port: drawn again while the draw is marked by
    // another viewer or cannot be bound. Such ports carry no marker.
    Result ClaimDrawn(const std::function<uint16_t()>& draw, int maxDraws);

    // Gives up every marker this viewer holds.
    void ReleaseMarkers();

private:
    Result Rebind(Result failure, bool wasBound, uint16_t oldPort);

    platform::UdpSocket& m_socket;
    std::unique_ptr<platform::Marker>& m_marker;
    std::vector<std::unique_ptr<platform::Marker>> m_released;
};

}  // namespace viewer::mainwindow
