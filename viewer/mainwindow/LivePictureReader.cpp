/*
 * Filters each datagram on the reading thread and assembles the chosen camera's live pictures
 * there. Take judges a datagram against a snapshot of the published view and drops it, leaves it
 * to the window, or passes it to collect. Collect files fragments until a picture is complete,
 * then rebuilds it, asks for the next one, decodes and delivers. The window's thread steers this
 * through Publish and Asked and must answer each delivered picture with Handled, which paces the
 * requests. Two mutexes guard what the threads share: one the view and the asked list, the other
 * the hand-over count.
 */
#include "viewer/mainwindow/LivePictureReader.h"

#include <algorithm>
#include <utility>

#include "common/JpegDecode.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/mainwindow/PacketRoute.h"

namespace viewer::mainwindow {

using namespace viewer::link;

LivePictureReader::LivePictureReader(std::filesystem::path programFolder, bool alarmListener, Deliver deliver)
    : m_programFolder(std::move(programFolder)), m_alarmListener(alarmListener), m_deliver(std::move(deliver)),
      m_view(std::make_shared<View>())
{
}

void LivePictureReader::Publish(View view)
{
    // Built before the lock is taken, so the lock covers little more than a pointer change. The
    // view is never altered afterwards: a Take already running keeps its own snapshot to the end.
    auto published = std::make_shared<const View>(std::move(view));
    const std::lock_guard<std::mutex> hold(m_viewLock);
    m_view = std::move(published);
}

namespace {
// More than the window ever talks to at once.
constexpr size_t kAskedKept = 64;
}  // namespace

void LivePictureReader::Asked(const CameraEndpoint& camera)
{
    const std::lock_guard<std::mutex> hold(m_viewLock);
    const auto known = std::find(m_asked.begin(), m_asked.end(), camera);
    // A camera asked again moves to the back, so the one dropped at the limit of 64 is the one
    // asked longest ago.
    if (known != m_asked.end())
        m_asked.erase(known);
    else if (m_asked.size() >= kAskedKept)
        m_asked.erase(m_asked.begin());
    m_asked.push_back(camera);
}

std::optional<LivePictureReader::Owed> LivePictureReader::Handled()
{
    const std::lock_guard<std::mutex> hold(m_handOverLock);
    if (m_handedOver > 0)
        --m_handedOver;
    // Taken out as it is returned, so a held-back request is handed over once only.
    return std::exchange(m_owed, std::nullopt);
}

bool LivePictureReader::wasAsked(const CameraEndpoint& camera)
{
    const std::lock_guard<std::mutex> hold(m_viewLock);
    // An answer does not remove the entry; a camera counts as asked until newer ones push it out.
    return std::find(m_asked.begin(), m_asked.end(), camera) != m_asked.end();
}

const CameraEndpoint& LivePictureReader::endpointOf(const platform::UdpSocket::Received& datagram)
{
    // A picture's fragments come from one sender: its endpoint is parsed once.
    if (m_lastSender.IsEmpty() || datagram.Address != m_lastAddress || datagram.Port != m_lastPort) {
        m_lastAddress = datagram.Address;
        m_lastPort = datagram.Port;
        m_lastSender = CameraEndpoint(datagram.FromIp, datagram.Port);
    }
    return m_lastSender;
}

// Returns true when the datagram is finished with here, dropped or collected, and false when the
// window is to have it. The tests run from the broadest to the narrowest, and whatever is not
// plainly a live picture fragment of the connected camera is left to the window.
bool LivePictureReader::Take(platform::UdpSocket& socket, const platform::UdpSocket::Received& datagram)
{
    const std::span<const uint8_t> data = datagram.Data;
    // Longer than any camera datagram: the window would drop it unread.
    if (data.size() > MainWindowServices::IoBufferSize)
        return true;
    std::shared_ptr<const View> view;
    {
        const std::lock_guard<std::mutex> hold(m_viewLock);
        view = m_view;
    }
    // Any camera may push an alarm; the window decides what comes of it.
    if (IsAlarmPush(data))
        return false;
    const CameraEndpoint& sender = endpointOf(datagram);
    const PeerSet& peers = view->Peers;
    const auto slot = std::find(peers.AlarmSlots.begin(), peers.AlarmSlots.end(), sender);
    // An empty sender gets no slot, as it could otherwise match an alarm slot that is itself
    // empty.
    const int senderSlot =
        sender.IsEmpty() || slot == peers.AlarmSlots.end() ? -1 : int(slot - peers.AlarmSlots.begin());
    const ReceivePlan plan = PlanReceive(data, senderSlot);
    if (plan.Slot >= 0 || (plan.ToYData && MayTakeYData(peers, sender)))
        return false;
    if (!plan.ToDispatcher)
        return true;
    const Admission admission = Judge(peers, sender, data, m_alarmListener);
    // The snapshot may be older than the window's latest request, so a sender it would drop still
    // goes to the window if it was asked.
    if (admission == Admission::Drop)
        return !wasAsked(sender);
    if (admission != Admission::Dispatch || m_alarmListener || !view->Collect || sender != peers.Connected)
        return false;
    const DispatchPlan dispatch = PlanDispatch(data);
    if (dispatch.Rz62NameBlock || dispatch.Handler != ReplyHandler::ImageFragment)
        return false;
    const auto header = ImageFragmentHeader::Parse(data);
    // Alarm pictures start the window's alarm steps: they stay its own.
    if (!header || header->AlarmByte != 0)
        return false;
    collect(socket, *view, sender, data, header->SizeCode);
    return true;
}

void LivePictureReader::collect(platform::UdpSocket& socket, const View& view, const CameraEndpoint& sender,
                                std::span<const uint8_t> data, char sizeCode)
{
    // A new generation starts with a fresh collector, so fragments and a stamp gathered under the
    // old view cannot end up in a picture of the new one.
    if (!m_loop || view.Generation != m_generation) {
        m_loop = std::make_unique<LivePictureLoop>(m_programFolder);
        m_stamp.reset();
        m_generation = view.Generation;
    }
    const LivePictureLoop::Filed filed = m_loop->File(data, view.Device);
    if (filed.Stamp)
        m_stamp = filed.Stamp;
    if (!filed.Completed)
        return;
    LivePicture picture;
    picture.Generation = view.Generation;
    picture.From = sender;
    picture.SizeCode = sizeCode;
    picture.FrameId = filed.Completed->FrameId();
    picture.Stamp = std::exchange(m_stamp, std::nullopt);
    // A header failure costs this picture alone: it is still delivered, with the reason and an
    // empty Stream, and the next request still goes out.
    try {
        picture.Stream = m_loop->Rebuild(sizeCode, *filed.Completed);
    } catch (const JpegHeaderFileError& e) {
        picture.HeaderFailure = QString::fromStdString(e.what());
    }
    // Given back only now, because FrameId and Rebuild above read the completed picture.
    m_loop->Release(filed.Completed);
    // Asked for before this one is decoded, so the camera sends while the
    // viewer decodes and paints, unless the window has yet to show the one
    // before.
    bool askNow = false;
    {
        // With nothing waiting, a first picture asks at once and raises the count to 1. If a
        // second finishes before Handled is called, its request is stored in m_owed and the count
        // becomes 2; the next Handled returns that request. The count goes up before m_deliver
        // runs, so Handled cannot come ahead of it.
        const std::lock_guard<std::mutex> hold(m_handOverLock);
        // Nothing is owed while nothing waits: each picture handled takes
        // what was held back.
        if (view.MayRequest) {
            askNow = m_handedOver == 0;
            if (!askNow)
                m_owed = Owed{view.Generation, sender};
        }
        ++m_handedOver;
    }
    if (askNow)
        if (auto* camera = dynamic_cast<CameraSocket*>(&socket))
            camera->Send(sender, BuildNextPictureRequest());
    if (!picture.Stream.isEmpty()) {
        // Decoded shares the frame's pixels through QImage's implicit sharing. With four frames in
        // turn, three more pictures can be decoded before this one is written again.
        QImage& frame = m_frames[m_nextFrame];
        m_nextFrame = (m_nextFrame + 1) % m_frames.size();
        if (common::DecodeJpegInto(
                {reinterpret_cast<const uint8_t*>(picture.Stream.constData()), size_t(picture.Stream.size())}, frame))
            picture.Decoded = frame;
    }
    // Delivered even when nothing could be rebuilt or decoded, since the picture is already
    // counted and Handled must balance it.
    m_deliver(std::move(picture));
}

}  // namespace viewer::mainwindow
