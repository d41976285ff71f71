#pragma once

// The live picture pull on a viewing socket's reading thread. Every datagram
// the socket reads is judged here by the main window's peer rule (the same
// judgement the window applies, ReplyPeers.h): a stranger's datagram goes no
// further. The fragments of the camera the user chose are collected into
// whole pictures, which are rebuilt, decoded, handed to the window in one
// queued call each, and answered by the next picture request. Everything
// else that passes reaches the window as before.
//
// The window decides; this only follows: what it may collect and whom it may
// answer is the view the window last published. The thread owns its reads
// and its collector; nothing else is shared.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/UdpSocket.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/ImageFragment.h"
#include "viewer/link/LivePictureLoop.h"
#include "viewer/mainwindow/ReplyPeers.h"

namespace viewer::mainwindow {

// A finished picture of the live view.
struct LivePicture {
    // The view it was collected under.
    uint64_t Generation = 0;
    link::CameraEndpoint From;
    char SizeCode = 0;
    uint32_t FrameId = 0;
    // The last stamp its fragments carried.
    std::optional<link::ImageStamp> Stamp;
    // The rebuilt JPEG; empty when its stored header could not be read, and
    // HeaderFailure says why.
    QByteArray Stream;
    QString HeaderFailure;
    // Null when the picture does not decode.
    QImage Decoded;
};

class LivePictureReader : public platform::UdpSocket::ReceiveFilter {
public:
    // What the window publishes.
    struct View {
        // Changes whenever pictures collected before must not be shown: a
        // picture carries the generation it was collected under.
        uint64_t Generation = 0;
        PeerSet Peers;
        link::StampDevice Device;
        // The window shows the chosen camera's plain live pictures, so they
        // are collected here; else every fragment goes to the window.
        bool Collect = false;
        // The next picture may be asked for when one is finished.
        bool MayRequest = true;
    };
    // Called on the reading thread for each finished picture.
    using Deliver = std::function<void(LivePicture&&)>;

    // `alarmListener`: the socket is the alarm listener, whose datagrams are
    // judged as such and whose pictures go to the window.
    LivePictureReader(std::filesystem::path programFolder, bool alarmListener, Deliver deliver);

    // From the window's thread; the next datagram read follows it.
    void Publish(View view);
    // The window sent `camera` a request through this socket. Whatever the
    // view published last, its answers reach the window, which judges them
    // by what it knows by then: a request may go out before the window
    // notes whom it asked.
    void Asked(const link::CameraEndpoint& camera);

    bool Take(platform::UdpSocket& socket, const platform::UdpSocket::Received& datagram) override;

    // From the window's thread, once for each picture handed to it, shown or
    // not. While the window is behind, the next request waits for it: the
    // camera sends no faster than the window shows, and pictures never pile
    // up in its queue. Returns the request that waited, if one did; the
    // window sends it if the picture's view is still its own.
    struct Owed {
        uint64_t Generation = 0;
        link::CameraEndpoint Camera;
    };
    std::optional<Owed> Handled();

private:
    void collect(platform::UdpSocket& socket, const View& view, const link::CameraEndpoint& sender,
                 std::span<const uint8_t> data, char sizeCode);
    const link::CameraEndpoint& endpointOf(const platform::UdpSocket::Received& datagram);

    const std::filesystem::path m_programFolder;
    const bool m_alarmListener;
    const Deliver m_deliver;

    bool wasAsked(const link::CameraEndpoint& camera);

    // Pictures handed to the window and not yet handled by it, and the
    // request held back meanwhile.
    std::mutex m_handOverLock;
    int m_handedOver = 0;
    std::optional<Owed> m_owed;

    std::mutex m_viewLock;
    std::shared_ptr<const View> m_view;
    // The latest endpoints asked, oldest first; a bounded few.
    std::vector<link::CameraEndpoint> m_asked;

    // The reading thread's own.
    uint64_t m_generation = 0;
    std::unique_ptr<link::LivePictureLoop> m_loop;
    std::optional<link::ImageStamp> m_stamp;
    // Pictures are decoded into these in turn: by the time one comes round
    // again the window has let go of it, and its pixels take the next
    // picture without a fresh buffer.
    std::array<QImage, 4> m_frames;
    size_t m_nextFrame = 0;
    uint32_t m_lastAddress = 0;
    uint16_t m_lastPort = 0;
    link::CameraEndpoint m_lastSender;
};

}  // namespace viewer::mainwindow
