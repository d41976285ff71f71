/*
 * Decides whether a datagram may be acted on, by comparing its sender with the peers the main
 * window deals with. Judge takes the plan from PlanDispatch, drops a datagram of the wrong length
 * and applies the rules of the socket it came in on. What those rules refuse gets one more look,
 * so that a password request from a camera known only by its alarms can be told from the rest.
 * AskedCameras keeps a bounded list of cameras without duplicates.
 */
#include "viewer/mainwindow/ReplyPeers.h"

#include <algorithm>

#include "viewer/link/CameraDatagram.h"
#include "viewer/link/ImageFragment.h"
#include "viewer/mainwindow/PacketRoute.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {

constexpr uint8_t kThirdGenerationAlarm = 0xA5;
// The name block answer that opens the prompt without using its answer.
constexpr uint8_t kNameBlockPromptOnly = 10;

// An unset peer matches nobody; without the first test an empty sender would equal every peer that
// is not set.
bool is(const CameraEndpoint& peer, const CameraEndpoint& sender)
{
    return !peer.IsEmpty() && peer == sender;
}

bool isNameReply(uint8_t code)
{
    return code == CmdReply::CameraName || code == CmdReply::PublisherName ||
           code == CmdReply::CameraNameSecondKind || code == CmdReply::PublisherNameSecondKind;
}

bool namesAskedOf(const PeerSet& peers, const CameraEndpoint& sender)
{
    if (is(peers.Connected, sender))
        return true;
    // The connected camera may give its name unasked; with no list, nobody else may.
    if (!peers.NamesAsked)
        return false;
    const auto& asked = *peers.NamesAsked;
    return std::any_of(asked.begin(), asked.end(), [&](const CameraEndpoint& e) { return is(e, sender); });
}

bool commandReplyFromPeer(const PeerSet& peers, const CameraEndpoint& sender, uint8_t code)
{
    // A name fills only its own sender's rows, and only a camera asked for
    // its name may give one.
    if (isNameReply(code))
        return namesAskedOf(peers, sender);
    // A panel's replies are accepted from the panel's own camera or, through the check after the
    // switch, from the connected one.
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

// The judgement of a datagram of a peer the main window talks to, on
// either socket.
bool fromItsPeer(const PeerSet& peers, const CameraEndpoint& sender, std::span<const uint8_t> datagram,
                 const DispatchPlan& plan)
{
    // A name block's plan carries no handler, so it has to be judged before the switch, which
    // would refuse it as None.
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
        return is(peers.Connected, sender) || is(peers.AlarmCamera, sender);
    case ReplyHandler::None:
        break;
    }
    // A datagram without a handler belongs to no peer and is refused, whoever sent it.
    return false;
}

}  // namespace

void AskedCameras::Add(const CameraEndpoint& camera)
{
    if (camera.IsEmpty())
        return;
    // A camera added again keeps its old place, so asking it once more does not save it from being
    // the next to drop out.
    if (m_cameras && std::find(m_cameras->begin(), m_cameras->end(), camera) != m_cameras->end())
        return;
    // The list is copied, changed and then swapped in, so a holder of the earlier pointer goes on
    // reading an unchanged list.
    auto cameras = m_cameras ? std::make_shared<std::vector<CameraEndpoint>>(*m_cameras)
                             : std::make_shared<std::vector<CameraEndpoint>>();
    // At the limit the oldest entry makes room for the new one.
    if (cameras->size() >= Limit)
        cameras->erase(cameras->begin());
    cameras->push_back(camera);
    m_cameras = std::move(cameras);
}

bool IsAlarmPicture(std::span<const uint8_t> datagram)
{
    // A datagram that does not parse as an image fragment is no alarm picture.
    const auto header = ImageFragmentHeader::Parse(datagram);
    return header && (header->AlarmByte == 1 || header->AlarmByte == kThirdGenerationAlarm);
}

bool CommandAsksForPassword(uint8_t code)
{
    switch (code) {
    case CmdReply::PictureSizePassword:
    case CmdReply::TriggerOutputPassword:
    case CmdReply::RegisterWritePassword:
    case CmdReply::RegisterWritePasswordAlt:
    case CmdReply::TriggerOutputsPassword:
    case CmdReply::Rz62Password:
    case CmdReply::ChannelPassword:
    case CmdReply::PanTiltZoomPassword:
    case CmdReply::LoopingPassword:
        return true;
    default:
        return false;
    }
}

bool AsksForPassword(std::span<const uint8_t> datagram)
{
    const DispatchPlan plan = PlanDispatch(datagram);
    if (!plan.WholeBlocks)
        return false;
    const DatagramHeader head(datagram);
    if (plan.Rz62NameBlock)
        return head.code() == NameBlock::PasswordCode || head.code() == kNameBlockPromptOnly;
    switch (plan.Handler) {
    case ReplyHandler::Login: {
        // Login replies carry their code in byte 18, not where head.code() finds that of the other
        // replies.
        const uint8_t code = head.byte(18);
        return code == LoginCode::SupervisorWanted || code == LoginCode::SupervisorWantedAlt ||
               code == LoginCode::PublicWanted;
    }
    case ReplyHandler::Command:
        return CommandAsksForPassword(head.code());
    case ReplyHandler::Gprs:
        return head.code() == Gprs::ClosePasswordCode;
    default:
        return false;
    }
}

bool KnownOnlyByAlarm(const PeerSet& peers, const CameraEndpoint& camera)
{
    // A camera that is also connected or being logged in to is known by more than its alarm, so
    // this test must come before the alarm ones.
    if (camera.IsEmpty() || is(peers.Connected, camera) || is(peers.Login, camera))
        return false;
    return is(peers.AlarmCamera, camera) ||
           std::any_of(peers.AlarmSlots.begin(), peers.AlarmSlots.end(),
                       [&](const CameraEndpoint& slot) { return is(slot, camera); });
}

Admission Judge(const PeerSet& peers, const CameraEndpoint& sender, std::span<const uint8_t> datagram,
                bool onAlarmListener)
{
    const DispatchPlan plan = PlanDispatch(datagram);
    if (!plan.WholeBlocks)
        return Admission::Drop;
    bool admitted = false;
    // Being the alarm camera lets only image fragments through by itself, and those need no alarm
    // mark. A login or command reply from it passes only if it is also the peer that fromItsPeer
    // wants for that handler.
    if (onAlarmListener) {
        // Any camera may raise an alarm here; beyond that, only the alarm
        // camera followed now is heard, and only as the peer it is.
        if (plan.Handler == ReplyHandler::ImageFragment && peers.AlarmCamera.IsEmpty())
            admitted = IsAlarmPicture(datagram);
        else if (is(peers.AlarmCamera, sender))
            admitted = !plan.DirectoryEntry && fromItsPeer(peers, sender, datagram, plan);
    } else if (plan.DirectoryEntry && (is(peers.DirectoryServers[0], sender) || is(peers.DirectoryServers[1], sender))) {
        // A directory server's message is an entry of its list and nothing
        // else, whatever kind it claims.
        return Admission::DirectoryEntry;
    } else {
        // An entry from a sender that is no directory server is judged here by its kind, like any
        // other datagram.
        admitted = fromItsPeer(peers, sender, datagram, plan);
    }
    if (admitted)
        return Admission::Dispatch;
    // Asked only after a refusal, on either socket, so a password request from a rightful peer is
    // dispatched and never reported as alarm-only.
    if (KnownOnlyByAlarm(peers, sender) && AsksForPassword(datagram))
        return Admission::AlarmOnlyAsksForPassword;
    return Admission::Drop;
}

bool MayDispatch(const PeerSet& peers, const CameraEndpoint& sender, std::span<const uint8_t> datagram,
                 bool onAlarmListener)
{
    // A directory entry and an alarm-only password request both give false here; a caller that
    // must tell them apart needs Judge.
    return Judge(peers, sender, datagram, onAlarmListener) == Admission::Dispatch;
}

bool MayTakeYData(const PeerSet& peers, const CameraEndpoint& sender)
{
    return is(peers.Connected, sender);
}

}  // namespace viewer::mainwindow
