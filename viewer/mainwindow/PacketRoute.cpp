/*
 * Sorts received datagrams by their bytes alone and returns plans, changing nothing itself.
 * PlanReceive looks only at the first byte to choose between the sender's alarm slot and the
 * dispatcher. PlanDispatch checks the length first and then picks a handler by kind, and
 * ReadDirectoryEntryHead reads the fields of a directory entry.
 */
#include "viewer/mainwindow/PacketRoute.h"

#include "common/Bytes.h"
#include "viewer/link/CameraDatagram.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {
constexpr size_t kDirectoryTotalOffset = 3;
constexpr size_t kDirectoryAddressOffset = 55;
}  // namespace

bool IsAlarmPush(std::span<const uint8_t> datagram)
{
    return datagram.size() >= 2 && datagram[0] == Block::OneBlockAlarmChannel && datagram[1] == Kind::AlarmPush;
}

ReceivePlan PlanReceive(std::span<const uint8_t> datagram, int senderSlot)
{
    ReceivePlan plan;
    // An empty datagram counts as block byte 0, which has no alarm bit, so it is sent on to the
    // dispatcher and not to a slot.
    const uint8_t block = datagram.empty() ? 0 : datagram[0];
    if (block & Block::AlarmChannel)
        plan.Slot = senderSlot;
    else
        plan.ToDispatcher = true;
    plan.ToYData = block >= Block::YData;
    return plan;
}

DispatchPlan PlanDispatch(std::span<const uint8_t> datagram)
{
    DispatchPlan plan;
    // A datagram of the wrong length gets the default plan, with no handler; its header fields are
    // read only past this check.
    if (!IsWholeBlockPacket(datagram))
        return plan;
    plan.WholeBlocks = true;
    const DatagramHeader head(datagram);
    plan.DirectoryEntry = head.sub() == kDirectoryEntrySub;
    // Name blocks come as 224-byte replies, and also as command replies
    // whose sub-command is the block write's.
    if ((head.byte(0) == 0x27 && head.kind() == Kind::NameBlockReply && head.sub() == NameBlock::Read) ||
        head.sub() == NameBlock::Write) {
        plan.Rz62NameBlock = true;
        return plan;
    }
    const uint8_t kind = head.kind();
    if (kind == Kind::DirectoryReply)
        plan.Handler = ReplyHandler::InfoServer;
    else if (IsImageFragmentKind(kind))
        plan.Handler = ReplyHandler::ImageFragment;
    else if (kind == Kind::LoginReply || kind == Kind::LoginReplyAlt)
        plan.Handler = ReplyHandler::Login;
    else if (kind == Kind::CommandReply)
        plan.Handler = ReplyHandler::Command;
    else if (kind == Kind::GprsReply)
        plan.Handler = ReplyHandler::Gprs;
    return plan;
}

DirectoryEntryHead ReadDirectoryEntryHead(std::span<const uint8_t> datagram)
{
    const common::ByteReader entry(datagram);
    DirectoryEntryHead head;
    head.Total = entry.le16(kDirectoryTotalOffset);
    if (entry.has(kDirectoryAddressOffset, 4)) {
        const auto ip = entry.bytes(kDirectoryAddressOffset, 4);
        head.Address = QString("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
    }
    return head;
}

}  // namespace viewer::mainwindow
