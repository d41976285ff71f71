/*
 * Builds the request datagrams the viewer sends to cameras and checks the length of a received
 * one. Each builder starts from frame(), which lays the header and pad count over zeros, and adds
 * its own bytes; the 32-byte commands share BuildCommandRequest() for their operands. Nothing is
 * kept between calls, so the caller gets a fresh datagram each time. The password offsets have to
 * agree with the secret field table that CameraSocket::Send() goes through, or a password would
 * leave unchecked.
 */
#include "viewer/link/CameraDatagram.h"

#include <algorithm>

#include "common/Bytes.h"

namespace viewer::link {

namespace {

// A zeroed datagram of `length` bytes with its block byte, kind, sub-command
// and the pad count 1 in its last byte.
Datagram frame(size_t length, uint8_t blockByte, uint8_t kind, uint8_t sub)
{
    Datagram d(length, 0);
    d[0] = blockByte;
    d[1] = kind;
    d[2] = sub;
    d[length - 1] = 1;
    return d;
}

// Meant for multiples of 32 up to 992: 128 gives 4 blocks and 0x24, while 1024 would give 32,
// which no longer fits the count bits.
constexpr uint8_t blockByteFor(size_t length)
{
    return static_cast<uint8_t>(Block::PadFlag | (length / kBlockSize));
}

void putPassword(Datagram& d, size_t offset, const Password& pw)
{
    common::ByteWriter(d).bytes(offset, pw);
}

}  // namespace

Password MakePassword(std::string_view text)
{
    // The braces zero the field first, so a short text leaves zeros behind it; "supervisor" keeps
    // only "supervis".
    Password pw{};
    std::copy_n(text.begin(), std::min(text.size(), pw.size()), pw.begin());
    return pw;
}

bool IsWholeBlockPacket(std::span<const uint8_t> datagram)
{
    const size_t length = datagram.size();
    // Checking the length first also keeps the read of byte 0 below off an empty datagram.
    if (length < kBlockSize || length > kMaxDatagram || length % kBlockSize != 0)
        return false;
    // The flag bits are masked off, so 0x24 and 0x64 both declare 4 blocks and fit 128 bytes only.
    return length == kBlockSize * (datagram[0] & Block::CountMask);
}

Datagram BuildLoginRequest(PasswordKind kind, const Password& password)
{
    Datagram d = frame(32, Block::OneBlock, Kind::LoginRequest, 0);
    d[18] = static_cast<uint8_t>(kind);
    putPassword(d, 21, password);
    return d;
}

Datagram BuildLogoutRequest()
{
    Datagram d = frame(32, Block::OneBlock, Kind::LogoutRequest, 0);
    d[18] = 2;
    return d;
}

Datagram BuildCommandRequest(uint8_t sub, const CommandOperands& op)
{
    Datagram d = frame(32, op.alarmChannel ? Block::OneBlockAlarmChannel : Block::OneBlock, Kind::CommandRequest, sub);
    d[4] = op.a;
    d[5] = op.b;
    if (op.password)
        putPassword(d, 7, *op.password);
    // The operand block runs from byte 15 to byte 28; anything longer is cut.
    const size_t n = std::min<size_t>(op.block.size(), 14);
    // The cut at 14 keeps the copy off the pad count in byte 31; an empty block copies nothing.
    std::copy_n(op.block.begin(), n, d.begin() + 15);
    return d;
}

Datagram BuildNextPictureRequest(bool alarmChannel)
{
    // Fields left out of the braces keep their defaults, so here only byte 0 varies, 0x21 or 0x61.
    return BuildCommandRequest(Cmd::NextPicture, {.alarmChannel = alarmChannel});
}

Datagram BuildPictureSizeRequest(char sizeCode, const Password& pw)
{
    return BuildCommandRequest(Cmd::PictureSize, {.a = static_cast<uint8_t>(sizeCode), .password = pw});
}

Datagram BuildMotionDetectionRequest(bool on, const Password& pw)
{
    return BuildCommandRequest(Cmd::MotionDetection, {.b = uint8_t(on ? 1 : 0), .password = pw});
}

Datagram BuildStopAlarmPicturesRequest(const Password& pw)
{
    return BuildCommandRequest(Cmd::StopAlarmPictures, {.password = pw});
}

Datagram BuildTriggerInputRequest(bool on, const Password& pw)
{
    return BuildCommandRequest(Cmd::TriggerInput, {.b = uint8_t(on ? 1 : 0), .password = pw});
}

Datagram BuildStopAlarmPushRequest()
{
    return BuildCommandRequest(Cmd::StopAlarmPush, {.alarmChannel = true});
}

Datagram BuildTriggerOutputRequest(bool on, const Password& pw)
{
    return BuildCommandRequest(Cmd::TriggerOutput, {.b = uint8_t(on ? 1 : 0), .password = pw});
}

Datagram BuildNameQuery()
{
    return BuildCommandRequest(Cmd::NameQuery, {.b = 7});
}

Datagram BuildStatusQuery()
{
    return BuildCommandRequest(Cmd::StatusQuery);
}

Datagram BuildTriggerOutputDurationRequest(uint8_t seconds, const Password& pw)
{
    return BuildCommandRequest(Cmd::TriggerOutputDuration, {.b = seconds, .password = pw});
}

Datagram BuildMotionSensitivityRequest(char level, const Password& pw)
{
    return BuildCommandRequest(Cmd::MotionSensitivity, {.b = static_cast<uint8_t>(level), .password = pw});
}

Datagram BuildFlowValueRequest(uint8_t value, const Password& pw)
{
    return BuildCommandRequest(Cmd::FlowValue, {.b = value, .password = pw});
}

Datagram BuildDeviceInfoRequest(const std::optional<Password>& pw)
{
    return BuildCommandRequest(Cmd::DeviceInfo, {.password = pw});
}

Datagram BuildReadRegisterRequest(uint8_t reg)
{
    // The span only points at this local array, which is enough because BuildCommandRequest()
    // copies the bytes before it returns.
    const uint8_t block[] = {reg};
    return BuildCommandRequest(Cmd::ReadRegister, {.block = block});
}

Datagram BuildWriteRegisterRequest(uint8_t reg, uint8_t value, const Password& pw)
{
    const uint8_t block[] = {reg, value};
    return BuildCommandRequest(Cmd::WriteRegister, {.password = pw, .block = block});
}

Datagram BuildTriggerOutputsRequest(uint8_t seconds, const std::array<uint8_t, 4>& states,
                                    const Password& pw)
{
    return BuildCommandRequest(Cmd::TriggerOutputs, {.b = seconds, .password = pw, .block = states});
}

Datagram BuildRz62FrameRequest(const std::array<uint8_t, 7>& frameBytes, const Password& panelPassword)
{
    return BuildCommandRequest(Cmd::Rz62Frame, {.password = panelPassword, .block = frameBytes});
}

Datagram BuildChannelSelectRequest(uint8_t channelCode, const Password& pw)
{
    const uint8_t block[] = {channelCode};
    return BuildCommandRequest(Cmd::ChannelSelect, {.password = pw, .block = block});
}

Datagram BuildChannelQuery()
{
    return BuildCommandRequest(Cmd::ChannelQuery);
}

Datagram BuildPanTiltZoomRequest(const std::array<uint8_t, 11>& command, const Password& pw)
{
    // The command fills bytes 15-25, within the 14-byte operand limit, so none of it is cut.
    return BuildCommandRequest(Cmd::PanTiltZoom, {.password = pw, .block = command});
}

Datagram BuildStartYDataRequest()
{
    return BuildCommandRequest(Cmd::StartYData);
}

Datagram BuildStopYDataRequest()
{
    return BuildCommandRequest(Cmd::StopYData);
}

Datagram BuildTriggerOutputStatesQuery()
{
    return BuildCommandRequest(Cmd::TriggerOutputStates);
}

Datagram BuildVideoLoopingRequest(bool stopped, const Password& pw)
{
    // The flag is 1 for stopped, the reverse of the on/off requests above, and sits in byte 15
    // rather than byte 5.
    const uint8_t block[] = {uint8_t(stopped ? 1 : 0)};
    return BuildCommandRequest(Cmd::VideoLooping, {.password = pw, .block = block});
}

Datagram BuildLoopingQuery()
{
    return BuildCommandRequest(Cmd::LoopingQuery);
}

Datagram BuildMotionUponTriggerQuery()
{
    return BuildCommandRequest(Cmd::MotionUponTriggerQuery);
}

Datagram BuildRecordCommandRequest(uint8_t sub, const Password& pw)
{
    // The operand bytes stay zero here; the caller writes the record into the returned datagram
    // before sending it.
    return BuildCommandRequest(sub, {.password = pw});
}

Datagram BuildSetupRequest(uint8_t sub, const Password& pw, bool plainRead)
{
    Datagram d = frame(128, blockByteFor(128), Kind::SetupRequest, sub);
    putPassword(d, 4, pw);
    // `plainRead` matters for these two reads alone; with another sub-command bytes 12 and 13 stay
    // zero either way.
    if (!plainRead && (sub == Setup::ReadNetwork || sub == Setup::ReadNames)) {
        d[12] = 4;
        d[13] = 1;
    }
    return d;
}

// The long mail form still declares five blocks: the cameras that take it
// read past the declared length.
Datagram BuildMailReadRequest(size_t length)
{
    // A length other than 256 becomes 160. The long form carries 0x25 like the short one, so it
    // would fail IsWholeBlockPacket(): 5 blocks make 160 bytes, not 256.
    return frame(length == 256 ? 256 : 160, blockByteFor(160), Kind::MailRequest, Mail::Read);
}

Datagram BuildMailWriteRequest(const Password& pw, size_t length)
{
    // Only the long form has room for the SMTP password that CameraSocket looks for at byte 161.
    Datagram d = frame(length == 256 ? 256 : 160, blockByteFor(160), Kind::MailRequest, Mail::Write);
    putPassword(d, 4, pw);
    return d;
}

Datagram BuildGprsRequest(uint8_t sub, const Password& pw)
{
    Datagram d = frame(128, blockByteFor(128), Kind::GprsRequest, sub);
    putPassword(d, 4, pw);
    return d;
}

Datagram BuildNameBlockRequest(uint8_t sub, const Password& panelPassword, uint8_t block)
{
    Datagram d = frame(224, blockByteFor(224), Kind::NameBlockRequest, sub);
    putPassword(d, 4, panelPassword);
    // Offset 214 lies before the pad count, which is byte 223 here.
    d[NameBlock::BlockNumberOffset] = block;
    return d;
}

}  // namespace viewer::link
