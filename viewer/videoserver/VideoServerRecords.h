#pragma once

// The records that only the video servers carry (video settings, the names
// of the video inputs, the MAC address) and the dotted-quad conversions of
// their dialogs. Encoding writes the fields that hold a value into a
// zero-filled request; decoding fills a field only when the datagram reaches
// its last byte, so a short reply leaves the rest empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>

namespace viewer::videoserver {

// One video input's block of the video settings, 10 bytes.
struct ChannelBlock {
    std::optional<uint8_t> motion;       // +0: 1 on
    std::optional<uint8_t> sensitivity;  // +1: 4 high, 7 medium, 10 low
    std::optional<uint8_t> action;       // +2: 1 e-mail, 0 the trigger IP
    std::optional<uint8_t> before;       // +3: images before the alarm
    std::optional<uint8_t> after;        // +4: images after the alarm
    std::optional<uint8_t> format;       // +5: '@' 640x480, 'A' 320x240, 'B' 160x120
    std::optional<int32_t> scanIndex;    // +6: little-endian, -1 none
};

// SetupRequest 0x0D (write) and SetupReply 17 (data), 128 bytes.
struct VideoSettingsRecord {
    static constexpr size_t Size = 128;
    static constexpr size_t ChannelCount = 4;
    std::optional<uint8_t> standard;  // 12: 1 NTSC, 0 PAL
    std::array<ChannelBlock, ChannelCount> channels;  // 13 + 10 * n
    std::optional<uint8_t> dwellSeconds;  // 61

    void encode(std::span<uint8_t> datagram) const;
    static VideoSettingsRecord decode(std::span<const uint8_t> datagram);
};

// SetupRequest 0x19 (write) and SetupReply 29 (data): four 28-byte names.
struct VideoNamesRecord {
    static constexpr size_t SlotWidth = 28;
    std::array<std::optional<QString>, 4> names;  // 12 + 28 * n

    void encode(std::span<uint8_t> datagram) const;
    static VideoNamesRecord decode(std::span<const uint8_t> datagram);
};

// SetupRequest 0x13 (write) and SetupReply 23 (data).
struct MacAddressRecord {
    // The maker's prefix every write carries, whatever the dialog shows.
    static constexpr std::array<uint8_t, 3> Prefix{0x02, 0xA7, 0x5C};
    std::optional<std::array<uint8_t, 6>> mac;  // 12

    void encode(std::span<uint8_t> datagram) const;
    static MacAddressRecord decode(std::span<const uint8_t> datagram);
};

// A 32-bit address as the dialogs hold it: octet 1 in the lowest byte.
// The four decimal texts, octet 1 first.
void IpToStrings(uint32_t address, QStringList& list);
// Four parts split at the first three dots, each decimal and cut to its low
// 8 bits ("300" gives 44). Nothing for an empty part, a part that is not a
// number or fewer than three dots.
std::optional<uint32_t> StringToIp(const QString& text);
// Between the dialogs' 32-bit form and a record's four bytes.
uint32_t AddressFromBytes(const std::array<uint8_t, 4>& bytes);
std::array<uint8_t, 4> AddressToBytes(uint32_t address);

}  // namespace viewer::videoserver
