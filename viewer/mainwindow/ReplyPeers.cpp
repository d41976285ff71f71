#include "viewer/mainwindow/ReplyPeers.h"

#include "viewer/link/CameraDatagram.h"
#include "viewer/link/ImageFragment.h"
#include "viewer/mainwindow/PacketRoute.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {

constexpr uint8_t kThirdGenerationAlarm = 0xA5;

bool is(const CameraEndpoint& peer, const CameraEndpoint& sender)
{
    return !peer.IsEmpty() && peer == sender;
}

bool isNameReply(uint8_t code)
{
    return code == CmdReply::CameraName || code == CmdReply::PublisherName ||
           code == CmdReply::CameraNameSecondKind || code == CmdReply::PublisherNameSecondKind;
}

bool commandReplyFromPeer(const PeerSet& peers, const CameraEndpoint& sender, uint8_t code)
{
    if (isNameReply(code))
        return true;
    switch (code) {
    case CmdReply::RegisterValue:
    case CmdReply::RegisterWritePassword:
    case CmdReply::RegisterWritten:
    case CmdReply::RegisterWritePasswordAlt:
        if (is(peers.DecoderPanel, sender))
            return true;
        break;
    case CmdReply::Rz62Accepted:
    case CmdReply::Rz62AcceptedAlt:
    case CmdReply::Rz62Password:
        if (is(peers.SwitchPanel, sender))
            return true;
        break;
    default:
        break;
    }
    return is(peers.Connected, sender);
}

}  // namespace

bool IsAlarmPicture(std::span<const uint8_t> datagram)
{
    const auto header = ImageFragmentHeader::Parse(datagram);
    return header && (header->AlarmByte == 1 || header->AlarmByte == kThirdGenerationAlarm);
}

bool MayDispatch(const PeerSet& peers, const CameraEndpoint& sender, std::span<const uint8_t> datagram,
                 bool onAlarmListener)
{
    const DispatchPlan plan = PlanDispatch(datagram);
    if (!plan.WholeBlocks)
        return false;
    if (plan.Handler == ReplyHandler::ImageFragment) {
        if (is(peers.AlarmCamera, sender))
            return true;
        if (onAlarmListener)
            return peers.AlarmCamera.IsEmpty() && IsAlarmPicture(datagram);
        return is(peers.Connected, sender);
    }
    // Nothing else is asked for through the alarm listener but by the
    // alarm camera's own pictures.
    if (onAlarmListener && !is(peers.AlarmCamera, sender))
        return false;
    if (plan.DirectoryEntry)
        return is(peers.DirectoryServers[0], sender) || is(peers.DirectoryServers[1], sender);
    if (plan.Rz62NameBlock)
        return is(peers.SwitchPanel, sender);
    const DatagramHeader head(datagram);
    switch (plan.Handler) {
    case ReplyHandler::InfoServer:
        return is(peers.SearchServer, sender);
    case ReplyHandler::Login:
        return is(peers.Login, sender);
    case ReplyHandler::Command:
        return commandReplyFromPeer(peers, sender, head.code());
    case ReplyHandler::Gprs:
        return is(peers.Connected, sender);
    case ReplyHandler::ImageFragment:
    case ReplyHandler::None:
        break;
    }
    return false;
}

}  // namespace viewer::mainwindow
