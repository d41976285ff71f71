#pragma once

// Where a datagram received by the main window goes. Plain decisions over
// the datagram's bytes; the main window carries them out.

#include <cstdint>
#include <span>

#include <QString>

namespace viewer::mainwindow {

// An unasked alarm push: block byte 0x61, kind 0xA0.
bool IsAlarmPush(std::span<const uint8_t> datagram);

// Where a datagram that is no alarm push goes, given the alarm slot that its
// sender holds (-1 for none).
struct ReceivePlan {
    // Alarm-channel traffic goes to the sender's recording, and never to
    // the dispatcher, even from a camera that records nothing.
    int Slot = -1;
    bool ToDispatcher = false;
    // The luma test stream also goes to its window.
    bool ToYData = false;
};
ReceivePlan PlanReceive(std::span<const uint8_t> datagram, int senderSlot);

// The handler that a datagram reaches by its kind.
enum class ReplyHandler { None, InfoServer, ImageFragment, Login, Command, Gprs };

struct DispatchPlan {
    // The length agrees with the block count; nothing else happens otherwise.
    bool WholeBlocks = false;
    // A directory entry: counted and listed, then routed on like any other.
    bool DirectoryEntry = false;
    // An RZ62 name block: handled as one and routed no further.
    bool Rz62NameBlock = false;
    ReplyHandler Handler = ReplyHandler::None;
};
DispatchPlan PlanDispatch(std::span<const uint8_t> datagram);

// The parts of a directory entry that the dispatcher itself reads: the
// list's total (bytes 3-4, little-endian) and the listed address (bytes
// 55-58, network order) as dotted text, empty when the entry is too short
// to hold one.
struct DirectoryEntryHead {
    int Total = 0;
    QString Address;
};
DirectoryEntryHead ReadDirectoryEntryHead(std::span<const uint8_t> datagram);

}  // namespace viewer::mainwindow
