/*
 * Converts camera settings datagrams to and from records of optional fields. A record's encode or
 * decode wraps the datagram in a RecordEncoder or RecordDecoder and passes it to the record's
 * layout, which calls methods of the same names on either one, giving an offset and a field. The
 * framing bytes are set apart from this by WriteFraming. In a datagram of the record's full size
 * no layout touches bytes 0 to 3 or the last byte, so framing and fields can be written in either
 * order.
 */
#include "viewer/link/SettingsRecords.h"

#include <algorithm>

#include "common/Bytes.h"
#include "platform/Latin1.h"

namespace viewer::link {

// Writes the fields that hold a value, each only when it fits the datagram.
class RecordEncoder {
public:
    explicit RecordEncoder(std::span<uint8_t> d) : m_d(d), m_w(d) {}

    // Layouts call this for fields that depend on the datagram's form, so encoder and decoder must
    // both offer it.
    bool reaches(size_t length) const { return m_d.size() >= length; }

    void byte(size_t at, const std::optional<uint8_t>& v)
    {
        if (v && fits(at, 1))
            m_w.u8(at, *v);
    }
    // Writers send 0 for off.
    void flag(size_t at, const std::optional<bool>& v)
    {
        if (v && fits(at, 1))
            m_w.u8(at, *v ? 1 : 0);
    }
    void bcd(size_t at, const std::optional<Bcd>& v)
    {
        if (v && fits(at, 1))
            m_w.u8(at, v->raw);
    }
    void u16(size_t at, const std::optional<uint16_t>& v)
    {
        if (v && fits(at, 2))
            m_w.be16(at, *v);
    }
    void u32(size_t at, const std::optional<uint32_t>& v)
    {
        if (v && fits(at, 4))
            m_w.be32(at, *v);
    }
    template <size_t N>
    void raw(size_t at, const std::optional<std::array<uint8_t, N>>& v)
    {
        if (v && fits(at, N))
            m_w.bytes(at, *v);
    }
    // The test covers the whole field width, not the text's length: a short text is still left out
    // when its field would run past the end.
    void text(size_t at, size_t width, const std::optional<QString>& v)
    {
        if (v && fits(at, width))
            m_w.text(at, width, platform::toLatin1(*v));
    }

private:
    // Subtracting instead of adding avoids overflow in at + width, and the first test keeps the
    // subtraction from wrapping. In 32 bytes, a 4-byte field fits at 28 but not at 29, where 3
    // remain.
    bool fits(size_t at, size_t width) const { return at <= m_d.size() && width <= m_d.size() - at; }

    std::span<uint8_t> m_d;
    common::ByteWriter m_w;
};

// Fills a field when the datagram reaches its last byte; leaves it empty
// otherwise.
class RecordDecoder {
public:
    explicit RecordDecoder(std::span<const uint8_t> d) : m_r(d) {}

    bool reaches(size_t length) const { return m_r.size() >= length; }

    void byte(size_t at, std::optional<uint8_t>& v)
    {
        if (m_r.has(at, 1))
            v = m_r.u8(at);
    }
    // 1 is on; any other value is off.
    void flag(size_t at, std::optional<bool>& v)
    {
        // A byte beyond the end leaves the field empty, which is distinct from off.
        if (m_r.has(at, 1))
            v = m_r.u8(at) == 1;
    }
    void bcd(size_t at, std::optional<Bcd>& v)
    {
        if (m_r.has(at, 1))
            v = Bcd{m_r.u8(at)};
    }
    void u16(size_t at, std::optional<uint16_t>& v)
    {
        if (m_r.has(at, 2))
            v = m_r.be16(at);
    }
    void u32(size_t at, std::optional<uint32_t>& v)
    {
        if (m_r.has(at, 4))
            v = m_r.be32(at);
    }
    // N comes from the field's own type, so a layout gives only the offset; an Address takes 4
    // bytes.
    template <size_t N>
    void raw(size_t at, std::optional<std::array<uint8_t, N>>& v)
    {
        if (!m_r.has(at, N))
            return;
        std::array<uint8_t, N> out{};
        const auto bytes = m_r.bytes(at, N);
        std::copy(bytes.begin(), bytes.end(), out.begin());
        v = out;
    }
    void text(size_t at, size_t width, std::optional<QString>& v)
    {
        if (m_r.has(at, width))
            v = platform::fromLatin1(m_r.text(at, width));
    }

private:
    common::ByteReader m_r;
};

// R is the const record when encoding and the mutable one when decoding; V is the encoder or
// decoder. An offset changed here therefore moves the field in both directions. Byte 100 belongs
// to no field, and infoServer ends at 126, just before the pad byte.
template <class R, class V>
void NetworkSettingsRecord::layout(R& r, V& v)
{
    v.raw(4, r.passwordInForce);
    v.raw(12, r.cameraIp);
    v.raw(16, r.subnetMask);
    v.raw(20, r.gateway);
    v.raw(24, r.dns);
    v.raw(28, r.triggerIp);
    v.raw(32, r.publicPassword);
    v.raw(40, r.supervisorPassword);
    v.text(48, 24, r.publisherName);
    v.text(72, 24, r.cameraName);
    v.u16(96, r.port);
    v.u16(98, r.category);
    v.text(101, 26, r.infoServer);
}

template <class R, class V>
void MailSettingsRecord::layout(R& r, V& v)
{
    v.raw(4, r.passwordInForce);
    v.flag(12, r.mailOn);
    v.raw(13, r.serverAddress);
    v.text(17, 40, r.from);
    v.text(57, 40, r.to);
    v.text(97, 40, r.serverName);
    // Bytes 142 to 159 of the short form belong to no field.
    if (!v.reaches(LongSize))
        return;
    // Without the return above, a 160-byte datagram would still have room for the three fields at
    // 142 to 144, and they would be written or read there. A length between the two forms counts
    // as short.
    v.byte(142, r.pictureFormat);
    v.byte(143, r.attachments);
    v.flag(144, r.authentication);
    v.text(145, 16, r.loginName);
    v.text(161, 16, r.loginPassword);
    v.text(177, 32, r.subject);
    v.text(209, 40, r.cc);
}

template <class R, class V>
void StatusRecord::layout(R& r, V& v)
{
    v.flag(7, r.motionDetection);
    v.flag(8, r.triggerInput);
    v.flag(9, r.triggerOutputOn);
    v.byte(10, r.triggerOutSeconds);
    v.byte(11, r.sensitivity);
    v.raw(12, r.versionBytes);
    v.byte(16, r.guardMode);
    v.bcd(17, r.startHour);
    v.bcd(18, r.startMinute);
    v.bcd(19, r.endHour);
    v.bcd(20, r.endMinute);
    v.byte(21, r.timeLag);
    v.bcd(22, r.year);
    v.bcd(23, r.month);
    v.bcd(24, r.day);
    v.byte(25, r.weekday);
    v.bcd(26, r.hour);
    v.bcd(27, r.minute);
    v.bcd(28, r.second);
    v.byte(29, r.polarityBits);
    v.byte(30, r.enableBits);
}

// Bytes 15 to 19 carry the five fields that StatusRecord has at 7 to 11, moved up by 8 behind the
// password.
template <class R, class V>
void SecuritySettingsRecord::layout(R& r, V& v)
{
    v.raw(7, r.password);
    v.flag(15, r.motionDetection);
    v.flag(16, r.triggerInput);
    v.flag(17, r.triggerOutputOn);
    v.byte(18, r.triggerOutSeconds);
    v.byte(19, r.sensitivity);
    v.flag(20, r.guardAlways);
}

// From startHour to enableBits the order is that of StatusRecord, but each offset is 2 lower: 15
// to 28 here, 17 to 30 there.
template <class R, class V>
void ScheduleClockRecord::layout(R& r, V& v)
{
    v.raw(7, r.password);
    v.bcd(15, r.startHour);
    v.bcd(16, r.startMinute);
    v.bcd(17, r.endHour);
    v.bcd(18, r.endMinute);
    v.byte(19, r.timeLag);
    v.bcd(20, r.year);
    v.bcd(21, r.month);
    v.bcd(22, r.day);
    v.byte(23, r.weekday);
    v.bcd(24, r.hour);
    v.bcd(25, r.minute);
    v.bcd(26, r.second);
    v.byte(27, r.polarityBits);
    v.byte(28, r.enableBits);
}

// The three four-byte fields lie back to back from 15 to 26. A 24-byte datagram therefore yields
// leadSeconds and durationSeconds but leaves frameIntervalMs, which needs byte 26, empty.
template <class R, class V>
void MotionUponTriggerRecord::layout(R& r, V& v)
{
    v.raw(7, r.password);
    v.u32(15, r.leadSeconds);
    v.u32(19, r.durationSeconds);
    v.u32(23, r.frameIntervalMs);
    v.byte(27, r.mode);
    v.byte(28, r.detectionOn);
}

// From ispPhone on, each field starts where the one before it ends (12 + 24 = 36, 36 + 16 = 52),
// so a wider field would overwrite its neighbour.
template <class R, class V>
void GprsSettingsRecord::layout(R& r, V& v)
{
    v.raw(4, r.passwordInForce);
    v.text(12, 24, r.ispPhone);
    v.text(36, 16, r.ispLoginName);
    v.text(52, 16, r.ispLoginPassword);
    v.flag(68, r.callerIdCheck);
    v.text(69, 24, r.callerId);
    v.flag(93, r.smsOnTrigger);
    v.text(94, 24, r.smsPhone);
    v.flag(118, r.autoClose);
    v.byte(119, r.autoCloseMinutes);
}

namespace {

// A byte whose field is empty keeps whatever the caller's buffer held.
template <class Record>
void encodeRecord(const Record& record, std::span<uint8_t> datagram)
{
    RecordEncoder encoder(datagram);
    Record::layout(record, encoder);
}

// Starting from a fresh record matters: the decoder leaves a field it cannot reach as it was, and
// here that means empty.
template <class Record>
Record decodeRecord(std::span<const uint8_t> datagram)
{
    Record record;
    RecordDecoder decoder(datagram);
    Record::layout(record, decoder);
    return record;
}

}  // namespace

void NetworkSettingsRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }
void MailSettingsRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }
void StatusRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }
void SecuritySettingsRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }
void ScheduleClockRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }
void MotionUponTriggerRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }
void GprsSettingsRecord::encode(std::span<uint8_t> d) const { encodeRecord(*this, d); }

// The last byte is read here and not in the layout, because the layout would also make encode
// write it, over the pad count from WriteFraming.
NetworkSettingsRecord NetworkSettingsRecord::decode(std::span<const uint8_t> d)
{
    auto record = decodeRecord<NetworkSettingsRecord>(d);
    // The pad byte of a full record only; never a byte of a shorter one.
    if (d.size() >= Size)
        record.lastByte = d[Size - 1];
    return record;
}
MailSettingsRecord MailSettingsRecord::decode(std::span<const uint8_t> d)
{
    return decodeRecord<MailSettingsRecord>(d);
}
StatusRecord StatusRecord::decode(std::span<const uint8_t> d)
{
    return decodeRecord<StatusRecord>(d);
}
SecuritySettingsRecord SecuritySettingsRecord::decode(std::span<const uint8_t> d)
{
    return decodeRecord<SecuritySettingsRecord>(d);
}
ScheduleClockRecord ScheduleClockRecord::decode(std::span<const uint8_t> d)
{
    return decodeRecord<ScheduleClockRecord>(d);
}
MotionUponTriggerRecord MotionUponTriggerRecord::decode(std::span<const uint8_t> d)
{
    return decodeRecord<MotionUponTriggerRecord>(d);
}
GprsSettingsRecord GprsSettingsRecord::decode(std::span<const uint8_t> d)
{
    return decodeRecord<GprsSettingsRecord>(d);
}

// Swaps the last two bytes into order: 1, 2, 4, 3 in the datagram becomes 1, 2, 3, 4. Empty when
// the reply ended before byte 15.
std::optional<std::array<uint8_t, 4>> StatusRecord::version() const
{
    if (!versionBytes)
        return std::nullopt;
    const auto& b = *versionBytes;
    return std::array<uint8_t, 4>{b[0], b[1], b[3], b[2]};
}

QString Bcd::text() const
{
    return QString("%1%2").arg(raw >> 4).arg(raw & 0x0F);
}

// The codes of '0' to '9' are 0x30 to 0x39, so the low nibble is the digit itself. Characters fill
// from the tens down, so callers need the leading zero: "7" alone gives 0x70. Other characters are
// not rejected; their low nibble is used as it is.
Bcd Bcd::fromText(const QString& text)
{
    const auto nibble = [&](qsizetype i) {
        return i < text.size() ? static_cast<uint8_t>(text[i].unicode() & 0x0F) : uint8_t{0};
    };
    return Bcd{static_cast<uint8_t>((nibble(0) << 4) | nibble(1))};
}

// 37 becomes 3 in the high nibble and 7 in the low one, 0x37. The clamp keeps both digits within a
// nibble: -5 packs as 0x00 and 120 as 0x99.
Bcd Bcd::fromValue(int value)
{
    value = std::clamp(value, 0, 99);
    return Bcd{static_cast<uint8_t>(((value / 10) << 4) | (value % 10))};
}

// A password that fills the field has no zero byte; the search then stops at the array's end and
// the explicit length keeps the conversion inside it.
QString PasswordText(const Password& password)
{
    const auto end = std::find(password.begin(), password.end(), uint8_t{0});
    return QString::fromLatin1(reinterpret_cast<const char*>(password.data()),
                               static_cast<qsizetype>(end - password.begin()));
}

// A datagram shorter than kBlockSize is left untouched, and the caller is not told. Without a
// code, byte 3 keeps its value.
void WriteFraming(std::span<uint8_t> datagram, uint8_t blockByte, uint8_t kind, uint8_t sub,
                  std::optional<uint8_t> code)
{
    if (datagram.size() < kBlockSize)
        return;
    datagram[0] = blockByte;
    datagram[1] = kind;
    datagram[2] = sub;
    if (code)
        datagram[3] = *code;
    // The position follows the span's length, byte 127 of 128 or 159 of 160, so callers must pass
    // exactly the datagram to be sent, not a larger buffer around it.
    datagram[datagram.size() - 1] = 1;
}

}  // namespace viewer::link
