#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include <QByteArray>
#include <QString>

namespace platform {
class ComPort;
}

namespace serialsetup {

// The camera's line rates; its baud item holds an index into this table.
constexpr std::array<int, 15> BaudRateTable = {300,   600,   1200,  2400,   4800,   9600,   14400, 19200,
                                               28800, 38400, 57600, 115200, 230400, 460800, 921600};
// Where the rate search starts: 115200.
constexpr int kFirstProbedRate = 11;

// Opens every acknowledgement; compared without regard to case.
inline const QByteArray ReplyToken = QByteArrayLiteral("DUNEL_OK");
// How long an acknowledgement may take, in port ticks (about 2 s).
constexpr int kReplyTicks = 36;

// Code, parameter 1, parameter 2 of a request.
using CommandField = std::array<uint8_t, 3>;

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kRegisterCode = 0x7A;
constexpr uint8_t kImageModeCode = '_';
constexpr uint8_t kRebootCode = 'j';
constexpr uint8_t kProbeCode = 'c';

// Item read: true only when the whole reply came in the expected form; the
// data then fill `out` (its size is the item's length). A reply of another
// length fails at once and its bytes stay queued; a reply whose last byte is
// not CR fails with its data already in `out`. Nothing is retried or flushed.
bool ReadItem(platform::ComPort& port, const CommandField& command, std::span<uint8_t> out);
// Item write: true when the acknowledgement and its CR came.
bool WriteItem(platform::ComPort& port, const CommandField& command, std::span<const uint8_t> data);

// Register read: the caller's value goes out as parameter 2 and, once the
// reply's value came, holds the camera's value (even when its CR is missing).
bool ReadRegister(platform::ComPort& port, uint8_t reg, uint8_t& value);
// Register write; its acknowledgement is left for whoever owns the data event.
void WriteRegister(platform::ComPort& port, uint8_t reg, uint8_t value);

// Unacknowledged commands.
void ImageModeCommand(platform::ComPort& port, bool on);
void StopRequest(platform::ComPort& port, bool withCr);

// The reboot and its count-down: each text goes to `show`; the pauses between
// them hold the caller (plainSleep unless a test passes a shorter one).
void plainSleep(int ms);
void RebootCommand(platform::ComPort& port, const std::function<void(const QString&)>& show,
                   const std::function<void(int ms)>& sleep = plainSleep);

// True when the camera answers at the port's rate. The rest of the reply
// stays queued.
bool BaudProbe(platform::ComPort& port);

}  // namespace serialsetup
