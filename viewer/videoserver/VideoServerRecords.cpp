/*
 * Converts the video-server records to and from datagram bytes at fixed offsets, and IPv4
 * addresses between text, four bytes and a 32-bit value. Each encoder writes just the fields that
 * hold a value and that fit the buffer, leaving other bytes as the caller prepared them. Each
 * decoder starts from an empty record and fills what the datagram covers, so neither direction
 * reports a short buffer. The address helpers share one byte order, octet 1 lowest, and must
 * change together.
 */
#include "viewer/videoserver/VideoServerRecords.h"

#include "common/Bytes.h"
#include "common/Convert.h"
#include "platform/Latin1.h"

namespace viewer::videoserver {

namespace {

constexpr size_t kStandard = 12;
constexpr size_t kFirstChannel = 13;
constexpr size_t kChannelWidth = 10;
constexpr size_t kDwell = 61;
constexpr size_t kFirstName = 12;
constexpr size_t kMac = 12;

void put(common::ByteWriter& w, size_t at, const std::optional<uint8_t>& v)
{
    // An empty field leaves its byte alone; in a zero-filled request it therefore looks the same
    // as a field set to 0, and decoding gives 0, not empty.
    if (v && at < w.size())
        w.u8(at, *v);
}

void get(const common::ByteReader& r, size_t at, std::optional<uint8_t>& v)
{
    if (r.has(at, 1))
        v = r.u8(at);
}

}  // namespace

void VideoSettingsRecord::encode(std::span<uint8_t> d) const
{
    common::ByteWriter w(d);
    put(w, kStandard, standard);
    for (size_t n = 0; n < ChannelCount; ++n) {
        const size_t at = kFirstChannel + kChannelWidth * n;
        const ChannelBlock& c = channels[n];
        put(w, at + 0, c.motion);
        put(w, at + 1, c.sensitivity);
        put(w, at + 2, c.action);
        put(w, at + 3, c.before);
        put(w, at + 4, c.after);
        put(w, at + 5, c.format);
        // The index takes four bytes, at + 6 to at + 9, and is written whole or not at all: for
        // input 0 that is bytes 19 to 22, so the buffer needs at least 23.
        if (c.scanIndex && w.size() >= at + 10)
            w.le32(at + 6, static_cast<uint32_t>(*c.scanIndex));
    }
    // The four channel blocks end at byte 52; bytes 53 to 60 are left untouched.
    put(w, kDwell, dwellSeconds);
}

VideoSettingsRecord VideoSettingsRecord::decode(std::span<const uint8_t> d)
{
    const common::ByteReader r(d);
    VideoSettingsRecord record;
    get(r, kStandard, record.standard);
    for (size_t n = 0; n < ChannelCount; ++n) {
        const size_t at = kFirstChannel + kChannelWidth * n;
        ChannelBlock& c = record.channels[n];
        get(r, at + 0, c.motion);
        get(r, at + 1, c.sensitivity);
        get(r, at + 2, c.action);
        get(r, at + 3, c.before);
        get(r, at + 4, c.after);
        get(r, at + 5, c.format);
        // The cast back to signed restores -1 from FF FF FF FF.
        if (r.has(at + 6, 4))
            c.scanIndex = static_cast<int32_t>(r.le32(at + 6));
    }
    get(r, kDwell, record.dwellSeconds);
    return record;
}

void VideoNamesRecord::encode(std::span<uint8_t> d) const
{
    common::ByteWriter w(d);
    for (size_t n = 0; n < names.size(); ++n) {
        const size_t at = kFirstName + SlotWidth * n;
        if (names[n] && w.size() >= at + SlotWidth)
            w.text(at, SlotWidth, platform::toLatin1(*names[n]));
    }
}

VideoNamesRecord VideoNamesRecord::decode(std::span<const uint8_t> d)
{
    const common::ByteReader r(d);
    VideoNamesRecord record;
    for (size_t n = 0; n < record.names.size(); ++n) {
        const size_t at = kFirstName + SlotWidth * n;
        if (r.has(at, SlotWidth))
            record.names[n] = platform::fromLatin1(r.text(at, SlotWidth));
    }
    return record;
}

void MacAddressRecord::encode(std::span<uint8_t> d) const
{
    common::ByteWriter w(d);
    if (mac && w.size() >= kMac + 6)
        w.bytes(kMac, *mac);
}

MacAddressRecord MacAddressRecord::decode(std::span<const uint8_t> d)
{
    const common::ByteReader r(d);
    MacAddressRecord record;
    if (r.has(kMac, 6)) {
        std::array<uint8_t, 6> mac{};
        for (size_t i = 0; i < 6; ++i)
            mac[i] = r.u8(kMac + i);
        record.mac = mac;
    }
    return record;
}

void IpToStrings(uint32_t address, QStringList& list)
{
    list.clear();
    for (int shift = 0; shift < 32; shift += 8)
        list.append(QString::number((address >> shift) & 0xFF));
}

std::optional<uint32_t> StringToIp(const QString& text)
{
    // Split at the first three dots only: a fourth dot stays in part 4,
    // which then is no number.
    QStringList parts;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = text.indexOf('.', from);
        if (dot < 0)
            return std::nullopt;
        parts.append(text.mid(from, dot - from));
        from = dot + 1;
    }
    parts.append(text.mid(from));
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        const auto value = common::TryStrToInt(parts[i]);
        if (!value)
            return std::nullopt;
        address |= static_cast<uint32_t>(*value & 0xFF) << (8 * i);
    }
    return address;
}

uint32_t AddressFromBytes(const std::array<uint8_t, 4>& b)
{
    // The top byte is widened to unsigned first, since as a promoted int an octet of 128 or more
    // would be shifted into the sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

std::array<uint8_t, 4> AddressToBytes(uint32_t a)
{
    // Each cast keeps the low 8 bits of its shift, making this the exact inverse of
    // AddressFromBytes.
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16),
            static_cast<uint8_t>(a >> 24)};
}

}  // namespace viewer::videoserver
