// Fuzz target for the main window's routing decisions over a received
// datagram: the first byte picks the sender's alarm slot and, with the
// sender among the peers, the peer check; the rest is the datagram (cut at
// the buffer's 992 bytes as the receive handler reads it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "viewer/mainwindow/AlarmSlots.h"
#include "viewer/mainwindow/PacketRoute.h"
#include "viewer/mainwindow/ReplyPeers.h"

using namespace viewer::mainwindow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int senderSlot = static_cast<int>(data[0] % 5) - 1;
    const std::span<const uint8_t> datagram(data + 1, std::min<size_t>(size - 1, 992));

    if (IsAlarmPush(datagram)) {
        TriggerSlotArray triggerSlots{};
        AlarmSlots alarm(triggerSlots);
        for (int i = 0; i < 6; ++i)
            alarm.ClaimFor("127.0.0.1", i % 3);
        return 0;
    }
    const ReceivePlan plan = PlanReceive(datagram, senderSlot);
    PeerSet peers;
    peers.Connected = viewer::link::CameraEndpoint("127.0.0.2", 80);
    peers.Login = peers.Connected;
    if (data[0] & 0x10)
        peers.AlarmCamera = viewer::link::CameraEndpoint("127.0.0.3", 80);
    const viewer::link::CameraEndpoint sender(data[0] & 0x20 ? "127.0.0.2" : "127.0.0.3", 80);
    if (data[0] & 0x08)
        peers.DirectoryServers[0] = sender;
    if (data[0] & 0x04)
        peers.AlarmSlots[1] = sender;
    if (plan.ToDispatcher) {
        const Admission admission = Judge(peers, sender, datagram, (data[0] & 0x40) != 0);
        if (admission == Admission::DirectoryEntry)
            (void)ReadDirectoryEntryHead(datagram);
        (void)AsksForPassword(datagram);
    }
    return 0;
}
