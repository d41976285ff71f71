/*
 * Checks, without any socket, how alarm slots are handed to cameras and where a received datagram
 * is sent. The slot tests wrap a plain array in AlarmSlots, which works on that same array, so
 * they can set up or read its state directly. The route tests build zero-filled datagrams with a
 * few bytes set and compare the returned plan with a table of cases. Routing has two stages:
 * PlanReceive weighs the first byte and the sender's slot, and PlanDispatch then picks a handler
 * for what goes to the dispatcher.
 */
#include <map>
#include <vector>

#include <QDateTime>
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "viewer/mainwindow/AlarmSlots.h"
#include "viewer/mainwindow/PacketRoute.h"

using namespace viewer::mainwindow;

namespace {

// Bytes that are not listed stay zero. Offsets are not checked against the length, so each must be
// below it.
std::vector<uint8_t> datagram(size_t length, std::map<size_t, uint8_t> bytes)
{
    std::vector<uint8_t> d(length, 0);
    for (auto [offset, value] : bytes)
        d[offset] = value;
    return d;
}

// Fills a slot without going through ClaimFor, which makes patterns possible that claims in order
// would not give, such as 0, 1 and 3 busy with 2 free.
void occupy(TriggerSlotArray& triggerSlots, size_t i, const char* host, int port)
{
    triggerSlots[i].InUse = true;
    triggerSlots[i].CameraAddress = host;
    triggerSlots[i].Port = port;
}

// ------------------------------------------------------------ alarm triggerSlots

TEST(AlarmSlots, APushTakesTheFirstFreeSlotAndACameraHoldsAtMostOne)
{
    TriggerSlotArray triggerSlots{};
    AlarmSlots alarm(triggerSlots);
    EXPECT_EQ(alarm.ClaimFor("127.0.0.2", 80).Slot, 0);
    EXPECT_EQ(alarm.ClaimFor("127.0.0.3", 80).Slot, 1);
    // The same address at another port is another camera.
    EXPECT_EQ(alarm.ClaimFor("127.0.0.2", 81).Slot, 2);

    // Slot is -1 here as it is for a full table; AlreadyHeld is what tells the two apart.
    const AlarmSlots::Claim again = alarm.ClaimFor("127.0.0.2", 80);
    EXPECT_EQ(again.Slot, -1);
    EXPECT_TRUE(again.AlreadyHeld);
    EXPECT_FALSE(again.MaxReached);
    EXPECT_EQ(alarm.Find("127.0.0.3", 80), 1);
    EXPECT_EQ(alarm.Find("127.0.0.3", 81), -1);

    alarm.Release(1);
    EXPECT_FALSE(triggerSlots[1].InUse);
    EXPECT_TRUE(triggerSlots[1].CameraAddress.isEmpty());
    // Slot 3 is free as well, but the lowest free index wins, and after Release it can be taken at
    // once.
    EXPECT_EQ(alarm.ClaimFor("127.0.0.4", 90).Slot, 1);
}

TEST(AlarmSlots, TheMaxWarningComesWhenTheScanPassesThreeBusySlots)
{
    struct Case {
        std::vector<size_t> busy;
        int slot;
        bool max;
    };
    // What counts is the busy slots passed before the free one, not how many are busy in all. With
    // 0, 1 and 3 busy the scan stops at 2 after passing two, so no warning comes. With 0, 1 and 2
    // busy it passes three and still gets slot 3, with the warning. With 1, 2 and 3 busy it stops
    // at 0 and passes none.
    for (const Case& c : {Case{{0, 1}, 2, false}, Case{{0, 1, 3}, 2, false}, Case{{0, 1, 2}, 3, true},
                          Case{{0, 1, 2, 3}, -1, true}, Case{{1, 2, 3}, 0, false}}) {
        TriggerSlotArray triggerSlots{};
        for (size_t i : c.busy)
            occupy(triggerSlots, i, "10.0.0.1", static_cast<int>(100 + i));
        // The occupants have another address than the claimant, so no case can end as already
        // held.
        const AlarmSlots::Claim claim = AlarmSlots(triggerSlots).ClaimFor("10.0.0.9", 80);
        EXPECT_EQ(claim.Slot, c.slot) << c.busy.size();
        EXPECT_EQ(claim.MaxReached, c.max) << c.busy.size();
    }
}

TEST(AlarmSlots, AFreedSlotRestsBeforeItTakesAnotherCamera)
{
    using namespace std::chrono;
    // All times are derived from this one point and passed in, so the rest period is tested
    // without sleeping.
    const steady_clock::time_point now = steady_clock::now();
    TriggerSlotArray triggerSlots{};
    AlarmSlots alarm(triggerSlots);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(alarm.ClaimFor(QString("10.0.0.%1").arg(i), 80, now).Slot, i);
    // Free clears InUse straight away but starts the rest, while Release starts none.
    alarm.Free(1, now);
    EXPECT_FALSE(triggerSlots[1].InUse);
    // Resting, it is as busy as the others.
    const AlarmSlots::Claim resting = alarm.ClaimFor("10.0.0.9", 80, now + milliseconds(AlarmSlots::RestMs - 1));
    EXPECT_EQ(resting.Slot, -1);
    EXPECT_TRUE(resting.MaxReached);
    // The rest is over at exactly RestMs; one millisecond earlier the claim was still refused.
    EXPECT_EQ(alarm.ClaimFor("10.0.0.9", 80, now + milliseconds(AlarmSlots::RestMs)).Slot, 1);
    // A claim that could not start recording frees its slot at once.
    alarm.Release(1);
    // The time goes back to the start, before the first rest would have ended, so this also needs
    // that earlier rest to be forgotten.
    EXPECT_EQ(alarm.ClaimFor("10.0.0.8", 80, now).Slot, 1);
}

// ----------------------------------------------------------------- routes

TEST(PacketRoute, AlarmChannelTrafficGoesToTheSendersSlotAndNeverToTheDispatcher)
{
    struct Case {
        uint8_t block;
        int senderSlot;
        int slot;
        bool dispatcher;
        bool yData;
    };
    // Blocks 0x21 and 0xA1 go to the dispatcher even when the sender holds a slot. Block 0x61 goes
    // to the sender's slot or nowhere. Block 0xE1 goes to the Y data in either case, and to the
    // slot too if there is one.
    for (const Case& c : {Case{0x21, 2, -1, true, false}, Case{0x61, 2, 2, false, false},
                          Case{0x61, -1, -1, false, false}, Case{0xE1, 1, 1, false, true},
                          Case{0xE1, -1, -1, false, true}, Case{0xA1, 3, -1, true, false}}) {
        const ReceivePlan plan = PlanReceive(datagram(32, {{0, c.block}, {1, 0x91}}), c.senderSlot);
        EXPECT_EQ(plan.Slot, c.slot) << int(c.block);
        EXPECT_EQ(plan.ToDispatcher, c.dispatcher) << int(c.block);
        EXPECT_EQ(plan.ToYData, c.yData) << int(c.block);
    }
    EXPECT_TRUE(IsAlarmPush(datagram(32, {{0, 0x61}, {1, 0xA0}})));
    EXPECT_FALSE(IsAlarmPush(datagram(32, {{0, 0x21}, {1, 0xA0}})));  // a picture fragment kind
}

TEST(PacketRoute, TheDispatcherAppliesTheLengthRuleThenRoutesByKind)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> d;
        bool whole;
        bool directory;
        bool nameBlock;
        ReplyHandler handler;
    };
    // In the whole cases the low digit of the first byte times 32 gives the length: 0x27 means 7 *
    // 32 = 224 bytes. A 64-byte datagram starting with 0x21 claims 32 and is refused, so it gets
    // no handler even though its kind is a login.
    const Case cases[] = {
        {"login", datagram(32, {{0, 0x21}, {1, 0x89}}), true, false, false, ReplyHandler::Login},
        {"login, second kind", datagram(32, {{0, 0x21}, {1, 0x49}}), true, false, false, ReplyHandler::Login},
        {"command reply", datagram(32, {{0, 0x21}, {1, 0x91}, {2, 8}}), true, false, false, ReplyHandler::Command},
        {"gprs", datagram(128, {{0, 0x24}, {1, 0xC5}}), true, false, false, ReplyHandler::Gprs},
        {"fragment", datagram(64, {{0, 0x22}, {1, 0x60}}), true, false, false, ReplyHandler::ImageFragment},
        {"directory entry", datagram(64, {{0, 0x22}, {1, 0x05}, {2, 9}}), true, true, false,
         ReplyHandler::InfoServer},
        {"name block", datagram(224, {{0, 0x27}, {1, 0xB1}, {2, 0}, {3, 1}}), true, false, true,
         ReplyHandler::None},
        {"command reply with the block write's sub-command", datagram(32, {{0, 0x21}, {1, 0x91}, {2, 3}}), true,
         false, true, ReplyHandler::None},
        {"unknown kind", datagram(32, {{0, 0x21}, {1, 0x77}}), true, false, false, ReplyHandler::None},
        {"64 bytes saying one block", datagram(64, {{0, 0x21}, {1, 0x89}}), false, false, false,
         ReplyHandler::None},
        {"33 bytes", datagram(33, {{0, 0x21}, {1, 0x89}}), false, false, false, ReplyHandler::None},
        {"no pad count", datagram(32, {{0, 0x21}, {1, 0x89}, {31, 0}}), true, false, false, ReplyHandler::Login},
    };
    for (const Case& c : cases) {
        const DispatchPlan plan = PlanDispatch(c.d);
        EXPECT_EQ(plan.WholeBlocks, c.whole) << c.what;
        EXPECT_EQ(plan.DirectoryEntry, c.directory) << c.what;
        EXPECT_EQ(plan.Rz62NameBlock, c.nameBlock) << c.what;
        EXPECT_EQ(plan.Handler, c.handler) << c.what;
    }
}

TEST(PacketRoute, ADirectoryEntryGivesItsTotalAndAddressOnlyWhereItHoldsThem)
{
    // The total is stored low byte first: 0x2C + 0x01 * 256 = 300. The address takes one byte per
    // part, from offset 55 to 58.
    const auto entry = datagram(64, {{3, 0x2C}, {4, 0x01}, {55, 192}, {56, 168}, {57, 0}, {58, 7}});
    const DirectoryEntryHead head = ReadDirectoryEntryHead(entry);
    EXPECT_EQ(head.Total, 300);
    EXPECT_EQ(head.Address, "192.168.0.7");
    // A 32-byte datagram ends before offset 55, so the address must come back empty instead of
    // being read past the end.
    EXPECT_EQ(ReadDirectoryEntryHead(datagram(32, {{3, 2}})).Address, "");
}

}  // namespace
