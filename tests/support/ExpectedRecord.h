#pragma once

// The bytes a setup request should carry, written field by field at the
// offsets of the record layouts, so that a test compares the whole datagram
// a camera received without going through the program's own encoders.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <gtest/gtest.h>

#include "tests/support/FakeCamera.h"

namespace testsupport {

class ExpectedRecord {
public:
    // A request of `length` bytes: block byte, kind and sub-command, the pad
    // count 1 in the last byte, zeros elsewhere.
    ExpectedRecord(size_t length, uint8_t block, uint8_t kind, uint8_t sub) : m_bytes(length, 0)
    {
        m_bytes[0] = block;
        m_bytes[1] = kind;
        m_bytes[2] = sub;
        m_bytes[length - 1] = 1;
    }

    ExpectedRecord& byte(size_t at, uint8_t value)
    {
        m_bytes.at(at) = value;
        return *this;
    }
    ExpectedRecord& bytes(size_t at, std::initializer_list<uint8_t> values)
    {
        for (uint8_t v : values)
            m_bytes.at(at++) = v;
        return *this;
    }
    // Zero-padded to the field's width; a text of the full width has no zero.
    ExpectedRecord& text(size_t at, size_t width, std::string_view value)
    {
        EXPECT_LE(value.size(), width) << value;
        for (size_t i = 0; i < width; ++i)
            m_bytes.at(at + i) = i < value.size() ? static_cast<uint8_t>(value[i]) : 0;
        return *this;
    }
    ExpectedRecord& be16(size_t at, uint16_t value) { return bytes(at, {uint8_t(value >> 8), uint8_t(value)}); }
    ExpectedRecord& be32(size_t at, uint32_t value)
    {
        return bytes(at, {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
    }
    // Bytes `from`..`to` (inclusive) as `source` holds them.
    ExpectedRecord& same(size_t from, size_t to, const Bytes& source)
    {
        for (size_t i = from; i <= to; ++i)
            m_bytes.at(i) = source.at(i);
        return *this;
    }
    // The clock of a schedule-and-clock write (bytes 20 to 26): BCD, year
    // of two digits, weekday 1 Monday to 7 Sunday.
    ExpectedRecord& clock(const QDateTime& time)
    {
        const auto bcd = [](int n) { return static_cast<uint8_t>(((n / 10) << 4) | (n % 10)); };
        const QDate d = time.date();
        const QTime t = time.time();
        return bytes(20, {bcd(d.year() % 100), bcd(d.month()), bcd(d.day()), uint8_t(d.dayOfWeek()), bcd(t.hour()),
                          bcd(t.minute()), bcd(t.second())});
    }

    const Bytes& data() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The one datagram of `kind` and `sub` the camera received; empty when it
// received none or more than one.
inline Bytes OnlyOne(const FakeCamera& camera, uint8_t kind, uint8_t sub)
{
    const auto all = camera.received(kind, sub);
    return all.size() == 1 ? all[0].data : Bytes{};
}

// The network settings write (SetupRequest 2), field by field.
struct NetworkWrite {
    std::string passwordInForce;
    // IP, mask, gateway and the address at 24 (DNS, or the info server of
    // the first cameras), first octet first.
    std::array<uint8_t, 16> addresses{};
    std::array<uint8_t, 4> triggerIp{};
    std::string publicPassword;
    std::string supervisorPassword;
    std::string publisher;
    std::string camera;
    uint16_t port = 0;
    uint16_t category = 0;
    std::string infoServer;

    ExpectedRecord record() const
    {
        ExpectedRecord r(128, 0x24, 0x86, 2);
        r.text(4, 8, passwordInForce);
        for (size_t i = 0; i < addresses.size(); ++i)
            r.byte(12 + i, addresses[i]);
        r.bytes(28, {triggerIp[0], triggerIp[1], triggerIp[2], triggerIp[3]});
        return r.text(32, 8, publicPassword)
            .text(40, 8, supervisorPassword)
            .text(48, 24, publisher)
            .text(72, 24, camera)
            .be16(96, port)
            .be16(98, category)
            .text(101, 26, infoServer);
    }
};

// The apply request (SetupRequest 3) with the supervisor password in force.
inline ExpectedRecord ApplyRequest(std::string_view password)
{
    return ExpectedRecord(128, 0x24, 0x86, 3).text(4, 8, password);
}

// A 32-byte command with its supervisor password at 7.
inline ExpectedRecord Command(uint8_t sub, std::string_view password)
{
    return ExpectedRecord(32, 0x21, 0x92, sub).text(7, 8, password);
}

// The security settings write (0x34): motion detection, trigger input,
// trigger output, its seconds, the sensitivity code and guard always, bytes
// 15 to 20.
inline ExpectedRecord SecurityWrite(std::string_view password, std::initializer_list<uint8_t> switches)
{
    return Command(0x34, password).bytes(15, switches);
}

// The schedule-and-clock write (0x3A) but its clock: the guard window as
// BCD and the time lag at 15 to 19, the optional devices' normal states and
// enable bits at 27 and 28.
inline ExpectedRecord ScheduleWrite(std::string_view password, std::initializer_list<uint8_t> guardAndLag,
                                    uint8_t polarity, uint8_t enable)
{
    return Command(0x3A, password).bytes(15, guardAndLag).bytes(27, {polarity, enable});
}

// Whole datagrams compared; a difference names its offsets.
inline testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual)
{
    if (expected == actual)
        return testing::AssertionSuccess();
    std::ostringstream why;
    if (expected.size() != actual.size())
        why << "length " << actual.size() << ", expected " << expected.size() << "; ";
    why << std::hex;
    int shown = 0;
    for (size_t i = 0; i < std::min(expected.size(), actual.size()) && shown < 24; ++i) {
        if (expected[i] == actual[i])
            continue;
        why << "[" << std::dec << i << std::hex << "] " << int(actual[i]) << " not " << int(expected[i]) << "; ";
        ++shown;
    }
    return testing::AssertionFailure() << why.str();
}
inline testing::AssertionResult SameBytes(const ExpectedRecord& expected, const Bytes& actual)
{
    return SameBytes(expected.data(), actual);
}

// A record written at some second between `from` and `to`: one expected
// record for each second, `record` filling in its clock.
template <class Build>
testing::AssertionResult SameBytesAtSomeSecond(const QDateTime& from, const QDateTime& to, Build record,
                                               const Bytes& actual)
{
    testing::AssertionResult last = testing::AssertionFailure() << "no second to try";
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1)) {
        last = SameBytes(record().clock(t), actual);
        if (last)
            return last;
    }
    return last;
}

}  // namespace testsupport
