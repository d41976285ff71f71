#pragma once

// The camera settings records that the setup requests and replies carry.
// Each record is a set of optional fields at fixed offsets of the datagram:
// encoding writes the fields that hold a value and no other byte (the
// request's framing is the builder's), and decoding fills a field only when
// the datagram reaches its last byte, so a short reply leaves the fields
// beyond its end empty instead of reading past it.
//
// One layout function per record names every field once; the encoder and
// the decoder both walk it, so the two directions cannot disagree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <QString>

#include "viewer/link/CameraDatagram.h"

namespace viewer::link {

// An IPv4 address, first octet first (192.168.1.10 is C0 A8 01 0A).
using Address = std::array<uint8_t, 4>;

// A BCD byte: tens in the high nibble, units in the low one. Kept as the
// byte itself, since cameras may send nibbles above 9.
struct Bcd {
    uint8_t raw = 0;
    // The decimal value the two nibbles spell (0x59 gives 59).
    int value() const { return (raw >> 4) * 10 + (raw & 0x0F); }
    // Two digits, high nibble first ("05").
    QString text() const;
    // Packs a two-character text: the low nibble of each character's code
    // ("07" gives 0x07, "23" gives 0x23). Missing characters count as 0.
    static Bcd fromText(const QString& text);
    static Bcd fromValue(int value);
    bool operator==(const Bcd&) const = default;
};

// The writer and reader that walk a record's layout.
class RecordEncoder;
class RecordDecoder;

// SetupRequest sub-command 2 (write) and SetupReply code 4 (data), 128 bytes.
struct NetworkSettingsRecord {
    static constexpr size_t Size = 128;
    std::optional<Password> passwordInForce;  // 4: requests only
    std::optional<Address> cameraIp;          // 12
    std::optional<Address> subnetMask;        // 16
    std::optional<Address> gateway;           // 20
    // 24: the DNS server; the first-generation cameras keep the info
    // server's address here.
    std::optional<Address> dns;
    std::optional<Address> triggerIp;         // 28: 0.0.0.0 none
    std::optional<Password> publicPassword;   // 32: the new value
    std::optional<Password> supervisorPassword;  // 40: the new value
    std::optional<QString> publisherName;     // 48, 24 bytes
    std::optional<QString> cameraName;        // 72, 24 bytes
    std::optional<uint16_t> port;             // 96, big-endian
    std::optional<uint16_t> category;         // 98, big-endian
    std::optional<QString> infoServer;        // 101, 26 bytes; "0.0.0.0" none
    // 127: the pad count of requests; the DHCP cameras' replies carry their
    // DHCP flag here. Read only.
    std::optional<uint8_t> lastByte;

    void encode(std::span<uint8_t> datagram) const;
    static NetworkSettingsRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// MailRequest sub-command 0 (write) and MailReply code 2 (data). The short
// form ends at byte 159; the long form (256 bytes) adds the fields from 142
// on, which are written and read only when the datagram has 256 bytes.
struct MailSettingsRecord {
    static constexpr size_t ShortSize = 160;
    static constexpr size_t LongSize = 256;
    std::optional<Password> passwordInForce;  // 4: the write only
    std::optional<bool> mailOn;               // 12
    std::optional<Address> serverAddress;     // 13
    std::optional<QString> from;              // 17, 40 bytes
    std::optional<QString> to;                // 57, 40 bytes
    std::optional<QString> serverName;        // 97, 40 bytes
    // Long form.
    std::optional<uint8_t> pictureFormat;     // 142: '@' 640x480, 'A' 320x240, 'B' 160x120
    std::optional<uint8_t> attachments;       // 143: pictures per alarm mail
    std::optional<bool> authentication;       // 144
    std::optional<QString> loginName;         // 145, 16 bytes
    std::optional<QString> loginPassword;     // 161, 16 bytes
    std::optional<QString> subject;           // 177, 32 bytes
    std::optional<QString> cc;                // 209, 40 bytes

    void encode(std::span<uint8_t> datagram) const;
    static MailSettingsRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// CommandReply code 15, the answer to the status query; 32 bytes.
struct StatusRecord {
    static constexpr size_t Size = 32;
    std::optional<bool> motionDetection;   // 7
    std::optional<bool> triggerInput;      // 8: device #1
    std::optional<bool> triggerOutputOn;   // 9
    std::optional<uint8_t> triggerOutSeconds;  // 10
    std::optional<uint8_t> sensitivity;    // 11: '<' high, '=' medium, '>' low
    // 12-15: version digits as they lie: first, second, fourth, third.
    std::optional<std::array<uint8_t, 4>> versionBytes;
    std::optional<uint8_t> guardMode;      // 16: 1 always, else daily
    std::optional<Bcd> startHour, startMinute, endHour, endMinute;  // 17-20
    std::optional<uint8_t> timeLag;        // 21
    std::optional<Bcd> year;               // 22: 2000 + value
    std::optional<Bcd> month, day;         // 23, 24
    std::optional<uint8_t> weekday;        // 25: 1 Monday to 7 Sunday
    std::optional<Bcd> hour, minute, second;  // 26-28
    std::optional<uint8_t> polarityBits;   // 29: bit j is optional device j+1, 1 normally closed
    std::optional<uint8_t> enableBits;     // 30: bit j is optional device j+1 active

    // The version as the dialogs keep it, most significant first: bytes 12,
    // 13, 15, 14.
    std::optional<std::array<uint8_t, 4>> version() const;

    void encode(std::span<uint8_t> datagram) const;
    static StatusRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// CommandRequest sub-command 0x34, 32 bytes; acknowledged by code 53.
struct SecuritySettingsRecord {
    static constexpr size_t Size = 32;
    std::optional<Password> password;      // 7
    std::optional<bool> motionDetection;   // 15
    std::optional<bool> triggerInput;      // 16
    std::optional<bool> triggerOutputOn;   // 17
    std::optional<uint8_t> triggerOutSeconds;  // 18
    std::optional<uint8_t> sensitivity;    // 19: left out when no level is chosen
    std::optional<bool> guardAlways;       // 20

    void encode(std::span<uint8_t> datagram) const;
    static SecuritySettingsRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// CommandRequest sub-command 0x3A, 32 bytes; acknowledged by code 59.
struct ScheduleClockRecord {
    static constexpr size_t Size = 32;
    std::optional<Password> password;      // 7
    std::optional<Bcd> startHour, startMinute, endHour, endMinute;  // 15-18
    std::optional<uint8_t> timeLag;        // 19
    std::optional<Bcd> year;               // 20: last two digits
    std::optional<Bcd> month, day;         // 21, 22
    std::optional<uint8_t> weekday;        // 23: 1 Monday to 7 Sunday
    std::optional<Bcd> hour, minute, second;  // 24-26
    std::optional<uint8_t> polarityBits;   // 27
    std::optional<uint8_t> enableBits;     // 28

    void encode(std::span<uint8_t> datagram) const;
    static ScheduleClockRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// CommandRequest sub-command 0x6F (write) and the answer 109 to the query
// 0x6C, 32 bytes, the same fields at the same offsets.
struct MotionUponTriggerRecord {
    static constexpr size_t Size = 32;
    static constexpr uint8_t ModeUponTrigger = 2;
    static constexpr uint8_t ModeOrdinary = 1;
    std::optional<Password> password;      // 7: the write only
    std::optional<uint32_t> leadSeconds;   // 15
    std::optional<uint32_t> durationSeconds;  // 19
    std::optional<uint32_t> frameIntervalMs;  // 23: 0 full speed
    std::optional<uint8_t> mode;           // 27
    // 28: 1 on, 0 off; kept as the byte, since readers leave the boxes alone
    // for any other value.
    std::optional<uint8_t> detectionOn;

    void encode(std::span<uint8_t> datagram) const;
    static MotionUponTriggerRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// GprsRequest sub-command 1 (write) and GprsReply code 2 (data), 128 bytes.
struct GprsSettingsRecord {
    static constexpr size_t Size = 128;
    std::optional<Password> passwordInForce;  // 4: requests only
    std::optional<QString> ispPhone;          // 12, 24 bytes
    std::optional<QString> ispLoginName;      // 36, 16 bytes
    std::optional<QString> ispLoginPassword;  // 52, 16 bytes
    std::optional<bool> callerIdCheck;        // 68
    std::optional<QString> callerId;          // 69, 24 bytes
    std::optional<bool> smsOnTrigger;         // 93
    std::optional<QString> smsPhone;          // 94, 24 bytes
    std::optional<bool> autoClose;            // 118
    std::optional<uint8_t> autoCloseMinutes;  // 119

    void encode(std::span<uint8_t> datagram) const;
    static GprsSettingsRecord decode(std::span<const uint8_t> datagram);
    template <class R, class V>
    static void layout(R& r, V& v);
};

// A password field as text: its bytes up to the first zero.
QString PasswordText(const Password& password);

// Writes a request's or reply's framing into `datagram`: block byte, kind,
// sub-command, the reply code when given, and the pad count 1 in the last
// byte.
void WriteFraming(std::span<uint8_t> datagram, uint8_t blockByte, uint8_t kind, uint8_t sub,
                  std::optional<uint8_t> code = {});

}  // namespace viewer::link
