/*
 * Speaks the camera's request and reply protocol over the port: reads and writes go out as a
 * four-character kind, a three-byte command field, any data and a CR. A read waits for the
 * acknowledgement, then takes a length byte, the data and a closing CR. Nothing is flushed here,
 * so the rest of a failed reply stays ahead of the next exchange unless the caller clears it.
 */
#include "serialsetup/SerialLink.h"

#include <chrono>
#include <thread>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/StringTable.h"

namespace serialsetup {

namespace {

constexpr int kItemByteWaitMs = 1000;
constexpr int kRegisterByteWaitMs = 2000;
constexpr int kRegisterWritePauseMs = 50;

void sendRequest(platform::ComPort& port, const char* kind, const CommandField& command)
{
    port.PutString(QByteArray(kind, 4));
    port.PutBlock(command);
}

// A port that closes (its device lost) or whose waits are cancelled ends the
// wait at once, short of the bytes.
bool waitForBytes(platform::ComPort& port, int count, int ms)
{
    // The value is noted before waiting, so a cancellation from before this call does not end the
    // wait.
    const unsigned cancelled = port.waitsCancelled();
    platform::pumpUntil(
        [&] { return port.InBuffUsed() >= count || !port.isOpen() || port.waitsCancelled() != cancelled; }, ms);
    // Counted again because a timeout, a closed port or a cancel also ends the wait.
    return port.InBuffUsed() >= count;
}

}  // namespace

bool ReadItem(platform::ComPort& port, const CommandField& command, std::span<uint8_t> out)
{
    sendRequest(port, "AT+R", command);
    port.PutChar(kCr);
    if (!port.WaitForString(ReplyToken, kReplyTicks, true))
        return false;
    if (!waitForBytes(port, 1, kItemByteWaitMs))
        return false;
    // The length travels in one byte, so an `out` of more than 255 bytes can never match.
    if (port.GetChar() != out.size())
        return false;
    // One more than the data, for the closing CR: a 4-byte `out` waits for 5 bytes.
    if (!waitForBytes(port, int(out.size()) + 1, kItemByteWaitMs))
        return false;
    port.GetBlock(out);
    return port.GetChar() == kCr;
}

bool WriteItem(platform::ComPort& port, const CommandField& command, std::span<const uint8_t> data)
{
    sendRequest(port, "AT+W", command);
    port.PutBlock(data);
    port.PutChar(kCr);
    return port.WaitForString(ReplyToken + char(kCr), kReplyTicks, true);
}

bool ReadRegister(platform::ComPort& port, uint8_t reg, uint8_t& value)
{
    sendRequest(port, "AT+R", {kRegisterCode, reg, value});
    port.PutChar(kCr);
    if (!port.WaitForString(ReplyToken, kReplyTicks, true))
        return false;
    if (!waitForBytes(port, 1, kRegisterByteWaitMs) || port.GetChar() != 2)
        return false;
    if (!waitForBytes(port, 3, kRegisterByteWaitMs))
        return false;
    port.GetChar();  // the camera's echo of the register; not checked
    value = port.GetChar();
    return port.GetChar() == kCr;
}

void WriteRegister(platform::ComPort& port, uint8_t reg, uint8_t value)
{
    sendRequest(port, "AT+W", {kRegisterCode, reg, value});
    const uint8_t payload[] = {reg, value, kCr};
    port.PutBlock(payload);
    // Events run during this pause, so a handler may start another exchange before the function
    // returns.
    platform::pumpFor(kRegisterWritePauseMs);
}

void ImageModeCommand(platform::ComPort& port, bool on)
{
    sendRequest(port, "AT+W", {kImageModeCode, 0, 0});
    const uint8_t payload[] = {uint8_t(on ? 1 : 0), kCr};
    port.PutBlock(payload);
}

void StopRequest(platform::ComPort& port, bool withCr)
{
    port.PutString(withCr ? QByteArrayLiteral("AT+S\r") : QByteArrayLiteral("AT+S"));
}

void plainSleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RebootCommand(platform::ComPort& port, const std::function<void(const QString&)>& show,
                   const std::function<void(int ms)>& sleep)
{
    sendRequest(port, "AT+W", {kRebootCode, 0, 0});
    const uint8_t payload[] = {'Y', kCr};
    port.PutBlock(payload);
    // Shows 3, 2 and 1 with a second after each; plainSleep blocks the calling thread for those
    // three seconds.
    for (int n = 3; n >= 1; --n) {
        show(LoadStr(1483) + QString::number(n) + LoadStr(1484));
        sleep(1000);
    }
    show(LoadStr(1485));
}

bool BaudProbe(platform::ComPort& port)
{
    sendRequest(port, "AT+R", {kProbeCode, 0, 0});
    port.PutChar(kCr);
    return port.WaitForString(ReplyToken, kReplyTicks, true);
}

}  // namespace serialsetup
