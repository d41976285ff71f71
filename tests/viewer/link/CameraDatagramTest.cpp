/*
 * Checks the rule that decides whether a packet is made of whole blocks, the header accessors, the
 * fixed-width password field, and the bytes of the requests the builders make. For the requests, a
 * table pairs each built datagram with its expected length and a sparse map of offsets to values.
 * expectExactly then compares the full datagram, so a stray byte fails as surely as a missing one.
 * The helpers cmd and withPassword compose those maps from plain literals, which keeps the
 * expected side independent of the builders.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "viewer/link/CameraDatagram.h"

using namespace viewer::link;

namespace {

// Every byte a request names, as offset -> value; every other byte must be 0.
using Named = std::map<size_t, uint8_t>;

// Offsets in `named` must lie below `length`, because the loop visits only bytes the datagram has.
// A wrong size ends this helper alone: ASSERT_EQ returns from the function it stands in, so the
// caller goes on with its next row.
void expectExactly(const Datagram& d, size_t length, const Named& named, const std::string& what)
{
    ASSERT_EQ(d.size(), length) << what;
    for (size_t i = 0; i < d.size(); ++i) {
        const auto it = named.find(i);
        EXPECT_EQ(d[i], it == named.end() ? 0 : it->second) << what << " byte " << i;
    }
}

// Lays at most eight characters over the map, replacing entries already at those offsets.
// "secret12" at offset 7 names bytes 7 to 14, at 4 bytes 4 to 11, and at 21 bytes 21 to 28.
Named withPassword(Named named, size_t offset, std::string_view pw)
{
    for (size_t i = 0; i < pw.size() && i < 8; ++i)
        named[offset + i] = static_cast<uint8_t>(pw[i]);
    return named;
}

// Must stay the same text as the "secret12" literals in the expected maps. Its eight characters
// fill the whole field, so a builder that dropped the last one would be noticed.
const Password kPw = MakePassword("secret12");

// The frame shared by the 32-byte 0x92 requests: one block with the pad flag (0x21), the
// sub-command in byte 2 and 1 in the last byte. Entries in `extra` replace frame bytes at the same
// offset; the password goes on last and would replace anything in bytes 7 to 14, so arguments sit
// at 4, 5 or from 15 on.
Named cmd(uint8_t sub, Named extra = {}, bool pw = false)
{
    Named n{{0, 0x21}, {1, 0x92}, {2, sub}, {31, 1}};
    for (auto [k, v] : extra)
        n[k] = v;
    return pw ? withPassword(n, 7, "secret12") : n;
}

}  // namespace

// A packet passes when its length is 32 times the low five bits of byte 0, and that count is not
// zero. 0x3F gives 31 blocks, hence 992 bytes, the largest size that fits; 1024 would need a count
// of 32, which wraps to 0 in five bits.
TEST(CameraDatagram, WholeBlockRule)
{
    struct Case { size_t length; uint8_t byte0; bool ok; };
    const Case cases[] = {
        {32, 0x21, true},  {32, 0x01, true},  {64, 0x22, true},   {992, 0x3F, true},
        {64, 0x21, false},  // one block declared, two sent
        {33, 0x21, false}, {31, 0x21, false}, {0, 0, false},      {1024, 0x20, false},
        {32, 0x20, false},  // zero blocks
        {160, 0x25, true}, {256, 0x25, false}, {100, 0x23, false},
        {32, 0xE1, true},   // flags do not count
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> d(c.length, 0);
        // The zero-length row has no byte 0 to set, yet the empty packet must still reach the
        // check and be refused.
        if (!d.empty())
            d[0] = c.byte0;
        // The cast prints byte 0 as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(IsWholeBlockPacket(d), c.ok) << c.length << " bytes, byte 0 = " << int(c.byte0);
    }
}

TEST(CameraDatagram, PadCountIsNeverLookedAt)
{
    std::vector<uint8_t> d(32, 0);
    d[0] = 0x21;
    // The last byte is what padCount() returns. It holds 7 here where the builders write 1, and
    // the packet is still accepted.
    d[31] = 7;
    EXPECT_TRUE(IsWholeBlockPacket(d));
    DatagramHeader h(d);
    EXPECT_EQ(h.padCount(), 7);
    EXPECT_EQ(h.blockCount(), 1);
    EXPECT_TRUE(h.padFlag());
    EXPECT_FALSE(h.alarmChannel());
}

// Both samples have bit 0x40 set in byte 0, so that bit alone must not make a packet Y data. Four
// bytes are enough for these accessors; they need no whole block.
TEST(CameraDatagram, HeaderFlags)
{
    const uint8_t alarm[] = {0x61, 0xA0, 0, 0};
    const uint8_t ydata[] = {0xC1, 0x00, 0, 0};
    EXPECT_TRUE(DatagramHeader(alarm).alarmChannel());
    EXPECT_FALSE(DatagramHeader(alarm).isYData());
    EXPECT_TRUE(DatagramHeader(ydata).isYData());
    EXPECT_EQ(DatagramHeader(std::span<const uint8_t>{}).kind(), 0);  // never reads past the end
}

TEST(CameraDatagram, PasswordFieldsAreCutAndZeroPadded)
{
    const Password eight = MakePassword("abcdefgh");
    EXPECT_EQ(std::string(eight.begin(), eight.end()), "abcdefgh");
    const Password longer = MakePassword("abcdefghijk");
    EXPECT_EQ(longer, eight);
    const Password three = MakePassword("abc");
    // The explicit length 8 keeps the five zeros in the expected string; without it the literal
    // would end at its first zero and compare as three characters.
    EXPECT_EQ(std::string(three.begin(), three.end()), std::string("abc\0\0\0\0\0", 8));

    // Eight characters fill bytes 21-28 of the login with no zero after them.
    const Datagram login = BuildLoginRequest(PasswordKind::Public, eight);
    EXPECT_EQ(std::string(login.begin() + 21, login.begin() + 29), "abcdefgh");
    EXPECT_EQ(login[29], 0);
}

TEST(CameraDatagram, EveryRequestCarriesExactlyItsNamedBytes)
{
    // These land in bytes 15 to 18. The second is 0, so the expected map leaves out byte 16.
    const std::array<uint8_t, 4> states{1, 0, 1, 1};
    const std::array<uint8_t, 7> rz{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};
    // Each value differs from the others, so swapped or shifted arguments show up: 0xA0 belongs in
    // byte 15 and 0xAA in byte 25.
    std::array<uint8_t, 11> ptz{};
    for (int i = 0; i < 11; ++i)
        ptz[i] = static_cast<uint8_t>(0xA0 + i);

    struct Case { std::string what; Datagram d; size_t length; Named named; };
    // Byte 0 follows the length, as 0x24 for 128 bytes, 0x25 for 160 and 0x27 for 224, and the
    // last byte is 1 in every row. A new row needs both entries, or expectExactly expects zeros
    // there.
    const Case cases[] = {
        {"login, first", BuildLoginRequest(PasswordKind::Public, Password{}), 32,
         {{0, 0x21}, {1, 0x8A}, {31, 1}}},
        {"login, supervisor", BuildLoginRequest(PasswordKind::Supervisor, kPw), 32,
         withPassword({{0, 0x21}, {1, 0x8A}, {18, 1}, {31, 1}}, 21, "secret12")},
        {"logout", BuildLogoutRequest(), 32, {{0, 0x21}, {1, 0x4A}, {18, 2}, {31, 1}}},
        {"next picture", BuildNextPictureRequest(), 32, cmd(0)},
        {"next picture, alarm channel", BuildNextPictureRequest(true), 32,
         {{0, 0x61}, {1, 0x92}, {31, 1}}},
        {"picture size", BuildPictureSizeRequest('A', kPw), 32, cmd(1, {{4, 'A'}}, true)},
        {"motion on", BuildMotionDetectionRequest(true, kPw), 32, cmd(2, {{5, 1}}, true)},
        {"stop alarm pictures", BuildStopAlarmPicturesRequest(kPw), 32, cmd(3, {}, true)},
        {"trigger input off", BuildTriggerInputRequest(false, kPw), 32, cmd(4, {}, true)},
        {"stop alarm push", BuildStopAlarmPushRequest(), 32, {{0, 0x61}, {1, 0x92}, {2, 5}, {31, 1}}},
        {"trigger output on", BuildTriggerOutputRequest(true, kPw), 32, cmd(6, {{5, 1}}, true)},
        {"name query", BuildNameQuery(), 32, cmd(7, {{5, 7}})},
        {"status query", BuildStatusQuery(), 32, cmd(8)},
        {"output duration", BuildTriggerOutputDurationRequest(9, kPw), 32, cmd(31, {{5, 9}}, true)},
        {"sensitivity", BuildMotionSensitivityRequest('=', kPw), 32, cmd(34, {{5, '='}}, true)},
        {"flow", BuildFlowValueRequest(200, kPw), 32, cmd(37, {{5, 200}}, true)},
        {"device info, keep-alive", BuildDeviceInfoRequest(std::nullopt), 32, cmd(61)},
        {"device info, password", BuildDeviceInfoRequest(kPw), 32, cmd(61, {}, true)},
        {"read register", BuildReadRegisterRequest(0x17), 32, cmd(64, {{15, 0x17}})},
        {"write register", BuildWriteRegisterRequest(0x17, 0x80, kPw), 32,
         cmd(67, {{15, 0x17}, {16, 0x80}}, true)},
        {"trigger outputs", BuildTriggerOutputsRequest(5, states, kPw), 32,
         cmd(70, {{5, 5}, {15, 1}, {17, 1}, {18, 1}}, true)},
        {"rz62 frame", BuildRz62FrameRequest(rz, kPw), 32,
         cmd(81, {{15, 0x10}, {16, 0x20}, {17, 0x30}, {18, 0x40}, {19, 0x50}, {20, 0x60}, {21, 0x70}}, true)},
        {"channel select", BuildChannelSelectRequest(3, kPw), 32, cmd(85, {{15, 3}}, true)},
        {"channel query", BuildChannelQuery(), 32, cmd(89)},
        {"pan tilt zoom", BuildPanTiltZoomRequest(ptz, kPw), 32,
         cmd(92, {{15, 0xA0}, {16, 0xA1}, {17, 0xA2}, {18, 0xA3}, {19, 0xA4}, {20, 0xA5},
                  {21, 0xA6}, {22, 0xA7}, {23, 0xA8}, {24, 0xA9}, {25, 0xAA}}, true)},
        {"start y data", BuildStartYDataRequest(), 32, cmd(96)},
        {"stop y data", BuildStopYDataRequest(), 32, cmd(97)},
        {"output states query", BuildTriggerOutputStatesQuery(), 32, cmd(101)},
        {"looping stop", BuildVideoLoopingRequest(true, kPw), 32, cmd(103, {{15, 1}}, true)},
        {"looping query", BuildLoopingQuery(), 32, cmd(106)},
        {"motion upon trigger query", BuildMotionUponTriggerQuery(), 32, cmd(108)},
        {"security record", BuildRecordCommandRequest(Cmd::SecuritySettings, kPw), 32, cmd(52, {}, true)},
        {"setup read network", BuildSetupRequest(Setup::ReadNetwork, kPw), 128,
         withPassword({{0, 0x24}, {1, 0x86}, {12, 4}, {13, 1}, {127, 1}}, 4, "secret12")},
        {"setup read network, first generation", BuildSetupRequest(Setup::ReadNetwork, kPw, true), 128,
         withPassword({{0, 0x24}, {1, 0x86}, {127, 1}}, 4, "secret12")},
        {"setup apply", BuildSetupRequest(Setup::Apply, kPw), 128,
         withPassword({{0, 0x24}, {1, 0x86}, {2, 3}, {127, 1}}, 4, "secret12")},
        {"setup read names", BuildSetupRequest(Setup::ReadNames, kPw), 128,
         withPassword({{0, 0x24}, {1, 0x86}, {2, 28}, {12, 4}, {13, 1}, {127, 1}}, 4, "secret12")},
        {"mail read", BuildMailReadRequest(), 160, {{0, 0x25}, {1, 0xD0}, {2, 1}, {159, 1}}},
        {"mail read, long form", BuildMailReadRequest(256), 256, {{0, 0x25}, {1, 0xD0}, {2, 1}, {255, 1}}},
        {"mail write", BuildMailWriteRequest(kPw), 160,
         withPassword({{0, 0x25}, {1, 0xD0}, {159, 1}}, 4, "secret12")},
        {"gprs close", BuildGprsRequest(Gprs::CloseConnection, kPw), 128,
         withPassword({{0, 0x24}, {1, 0xC6}, {2, 6}, {127, 1}}, 4, "secret12")},
        {"name block read", BuildNameBlockRequest(NameBlock::Read, kPw, 2), 224,
         withPassword({{0, 0x27}, {1, 0xB2}, {214, 2}, {223, 1}}, 4, "secret12")},
        {"name block write", BuildNameBlockRequest(NameBlock::Write, kPw, 0), 224,
         withPassword({{0, 0x27}, {1, 0xB2}, {2, 3}, {223, 1}}, 4, "secret12")},
    };
    for (const auto& c : cases) {
        expectExactly(c.d, c.length, c.named, c.what);
        // 0x25 stands for 5 * 32 = 160 bytes, so the 256-byte form cannot pass the whole-block
        // rule; its bytes are still compared above.
        if (c.d.size() != 256) {  // the long mail form declares five blocks
            EXPECT_TRUE(IsWholeBlockPacket(c.d)) << c.what;
        }
    }
}
