#pragma once

// The cameras' datagram format: a multiple of 32 bytes, at most 992. Byte 0
// holds the block count and two flags, byte 1 the message kind, byte 2 a
// sub-command, byte 3 a reply code, the last byte the pad count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/Bytes.h"

namespace viewer::link {

inline constexpr size_t kBlockSize = 32;
inline constexpr size_t kMaxDatagram = 992;  // 31 blocks

// Byte 0.
namespace Block {
inline constexpr uint8_t CountMask = 0x1F;
// The block bytes of the 32-byte requests: one block, padded; on the alarm
// channel for the traffic of a camera that pushed an alarm.
inline constexpr uint8_t OneBlock = 0x21;
inline constexpr uint8_t OneBlockAlarmChannel = 0x61;
inline constexpr uint8_t PadFlag = 0x20;       // set in every datagram the viewer builds
inline constexpr uint8_t AlarmChannel = 0x40;  // traffic of a camera that pushed an alarm
inline constexpr uint8_t YData = 0xC0;         // both top bits: the luma test stream
}  // namespace Block

// Byte 1.
namespace Kind {
inline constexpr uint8_t LoginRequest = 0x8A;
inline constexpr uint8_t LoginReply = 0x89;
inline constexpr uint8_t LoginReplyAlt = 0x49;  // some firmware answers the login with this
inline constexpr uint8_t LogoutRequest = 0x4A;
inline constexpr uint8_t CommandRequest = 0x92;
inline constexpr uint8_t CommandReply = 0x91;
inline constexpr uint8_t SetupRequest = 0x86;
inline constexpr uint8_t SetupReply = 0x85;
inline constexpr uint8_t MailRequest = 0xD0;
inline constexpr uint8_t MailReply = 0xD1;  // not request minus one, unlike the others
inline constexpr uint8_t GprsRequest = 0xC6;
inline constexpr uint8_t GprsReply = 0xC5;
inline constexpr uint8_t NameBlockRequest = 0xB2;
inline constexpr uint8_t NameBlockReply = 0xB1;
inline constexpr uint8_t DirectoryRequest = 0x06;
inline constexpr uint8_t DirectoryReply = 0x05;
inline constexpr uint8_t AlarmPush = 0xA0;  // with block byte 0x61
}  // namespace Kind

// Picture fragments carry one of four kinds of their own.
constexpr bool IsImageFragmentKind(uint8_t kind)
{
    return kind == 0x20 || kind == 0x60 || kind == 0xA0 || kind == 0xE0;
}

// Byte 2 of a reply that is a directory entry.
inline constexpr uint8_t kDirectoryEntrySub = 9;

// Sub-commands of CommandRequest (byte 2).
namespace Cmd {
inline constexpr uint8_t NextPicture = 0;
inline constexpr uint8_t PictureSize = 1;
inline constexpr uint8_t MotionDetection = 2;
inline constexpr uint8_t StopAlarmPictures = 3;
inline constexpr uint8_t TriggerInput = 4;
inline constexpr uint8_t StopAlarmPush = 5;
inline constexpr uint8_t TriggerOutput = 6;
inline constexpr uint8_t NameQuery = 7;
inline constexpr uint8_t StatusQuery = 8;
inline constexpr uint8_t TriggerOutputDuration = 31;
inline constexpr uint8_t MotionSensitivity = 34;
inline constexpr uint8_t FlowValue = 37;
inline constexpr uint8_t SecuritySettings = 52;
inline constexpr uint8_t ScheduleClock = 58;
inline constexpr uint8_t DeviceInfo = 61;  // also the main window's keep-alive
inline constexpr uint8_t ReadRegister = 64;
inline constexpr uint8_t WriteRegister = 67;
inline constexpr uint8_t TriggerOutputs = 70;
inline constexpr uint8_t Rz62Frame = 81;
inline constexpr uint8_t ChannelSelect = 85;
inline constexpr uint8_t ChannelQuery = 89;
inline constexpr uint8_t PanTiltZoom = 92;
inline constexpr uint8_t StartYData = 96;
inline constexpr uint8_t StopYData = 97;
inline constexpr uint8_t TriggerOutputStates = 101;
inline constexpr uint8_t VideoLooping = 103;
inline constexpr uint8_t LoopingQuery = 106;
inline constexpr uint8_t MotionUponTriggerQuery = 108;
inline constexpr uint8_t MotionUponTriggerSettings = 111;
}  // namespace Cmd

// Reply codes of CommandReply (byte 3).
namespace CmdReply {
inline constexpr uint8_t CameraName = 9;
inline constexpr uint8_t PublisherName = 13;
inline constexpr uint8_t Status = 15;
inline constexpr uint8_t PictureSizeAccepted = 19;
inline constexpr uint8_t PictureSizePassword = 20;
inline constexpr uint8_t MotionState = 21;
inline constexpr uint8_t TriggerInputState = 25;
inline constexpr uint8_t AlarmRecordingEnd = 27;  // on the alarm channel
inline constexpr uint8_t TriggerOutputState = 29;
inline constexpr uint8_t TriggerOutputPassword = 30;
inline constexpr uint8_t TriggerOutputDuration = 32;
inline constexpr uint8_t MotionSensitivity = 35;
inline constexpr uint8_t FlowAccepted = 38;
inline constexpr uint8_t FlowPassword = 39;
inline constexpr uint8_t SecuritySettings = 53;
inline constexpr uint8_t ScheduleClock = 59;
inline constexpr uint8_t DeviceInfo = 62;
inline constexpr uint8_t RegisterValue = 65;
// 66 and 69 both ask for the supervisor password for a register write;
// firmware versions differ in which one they send.
inline constexpr uint8_t RegisterWritePassword = 66;
inline constexpr uint8_t RegisterWritten = 68;
inline constexpr uint8_t RegisterWritePasswordAlt = 69;
inline constexpr uint8_t TriggerOutputsAccepted = 71;
inline constexpr uint8_t TriggerOutputsPassword = 72;
// The same names as 9 and 13 from cameras of the second kind; the lists
// record which kind answered.
inline constexpr uint8_t CameraNameSecondKind = 73;
inline constexpr uint8_t PublisherNameSecondKind = 74;
// The controller took the switch frame; the two codes differ only in the
// status text the main window shows.
inline constexpr uint8_t Rz62Accepted = 82;
inline constexpr uint8_t Rz62AcceptedAlt = 83;
inline constexpr uint8_t Rz62Password = 84;
inline constexpr uint8_t ChannelLive = 86;
inline constexpr uint8_t ChannelPassword = 87;
inline constexpr uint8_t ChannelNoSignal = 88;
inline constexpr uint8_t Channel = 90;
inline constexpr uint8_t PanTiltZoomPassword = 95;
inline constexpr uint8_t TriggerOutputStates = 102;
inline constexpr uint8_t Looping = 104;
inline constexpr uint8_t LoopingPassword = 105;
inline constexpr uint8_t LoopingState = 107;
inline constexpr uint8_t MotionUponTrigger = 109;
}  // namespace CmdReply

// Result codes of a login reply (byte 18).
namespace LoginCode {
inline constexpr uint8_t Accepted = 3;
// 4 and 6 both ask for the supervisor password; firmware versions differ in
// which one they send.
inline constexpr uint8_t SupervisorWanted = 4;
inline constexpr uint8_t PublicWanted = 5;
inline constexpr uint8_t SupervisorWantedAlt = 6;
inline constexpr uint8_t LogInAgain = 7;
inline constexpr uint8_t TooManyViewers = 8;
inline constexpr uint8_t Refused = 9;
inline constexpr uint8_t Ended = 10;
inline constexpr uint8_t BusyWithAnotherViewer = 11;
}  // namespace LoginCode

// SetupRequest sub-commands and SetupReply codes.
namespace Setup {
inline constexpr uint8_t ReadNetwork = 0;
inline constexpr uint8_t WriteNetwork = 2;
inline constexpr uint8_t Apply = 3;
inline constexpr uint8_t WriteVideo = 13;
inline constexpr uint8_t ReadVideo = 16;
inline constexpr uint8_t WriteMac = 19;
inline constexpr uint8_t ReadMac = 22;
inline constexpr uint8_t WriteNames = 25;
inline constexpr uint8_t ReadNames = 28;
}  // namespace Setup
namespace SetupReplyCode {
inline constexpr uint8_t Network = 4;
inline constexpr uint8_t NetworkPassword = 5;
inline constexpr uint8_t NetworkWritten = 8;
inline constexpr uint8_t VideoWritten = 14;
inline constexpr uint8_t Failure = 15;
inline constexpr uint8_t Video = 17;
inline constexpr uint8_t VideoPassword = 18;
inline constexpr uint8_t MacWritten = 20;
inline constexpr uint8_t Mac = 23;
inline constexpr uint8_t NamesWritten = 26;
inline constexpr uint8_t Names = 29;
}  // namespace SetupReplyCode

namespace Mail {
inline constexpr uint8_t Write = 0;
inline constexpr uint8_t Read = 1;
inline constexpr uint8_t WrittenCode = 0;
inline constexpr uint8_t DataCode = 2;
}  // namespace Mail

namespace Gprs {
inline constexpr uint8_t Read = 0;
inline constexpr uint8_t Write = 1;
inline constexpr uint8_t CloseConnection = 6;
inline constexpr uint8_t DataCode = 2;
inline constexpr uint8_t ReadPasswordCode = 3;
inline constexpr uint8_t WrittenCode = 4;
inline constexpr uint8_t ClosedCode = 7;
inline constexpr uint8_t ClosePasswordCode = 8;
}  // namespace Gprs

namespace NameBlock {
inline constexpr uint8_t Read = 0;
inline constexpr uint8_t Write = 3;
inline constexpr uint8_t DataCode = 1;
inline constexpr uint8_t PasswordCode = 2;
// 4 and 5 both say the block was written; the main window shows a status
// text of its own for each.
inline constexpr uint8_t WrittenCode = 4;
inline constexpr uint8_t WrittenCodeAlt = 5;
inline constexpr size_t BlockNumberOffset = 214;
}  // namespace NameBlock

// A camera password field: the text's bytes, zero-padded, cut at 8, no
// terminator when the text fills the field.
using Password = std::array<uint8_t, 8>;
Password MakePassword(std::string_view text);

enum class PasswordKind : uint8_t { Public = 0, Supervisor = 1 };

using Datagram = std::vector<uint8_t>;

// The length rule every receiver applies: L is a multiple of 32 from 32 to
// 992 and equals 32 times the block count of byte 0. The pad count is never
// looked at.
bool IsWholeBlockPacket(std::span<const uint8_t> datagram);

// Read-only view of a received datagram's framing. Only meaningful on a
// datagram that passed IsWholeBlockPacket (it never reads past the end).
struct DatagramHeader {
    explicit DatagramHeader(std::span<const uint8_t> d) : reader(d) {}
    uint8_t byte(size_t offset) const { return reader.u8(offset); }
    int blockCount() const { return byte(0) & Block::CountMask; }
    bool padFlag() const { return (byte(0) & Block::PadFlag) != 0; }
    bool alarmChannel() const { return (byte(0) & Block::AlarmChannel) != 0; }
    bool isYData() const { return byte(0) >= Block::YData; }
    uint8_t kind() const { return byte(1); }
    uint8_t sub() const { return byte(2); }
    uint8_t code() const { return byte(3); }
    uint8_t padCount() const { return reader.size() == 0 ? 0 : byte(reader.size() - 1); }
    common::ByteReader reader;
};

// Every builder returns a zeroed datagram of the request's own length with
// only the bytes its layout names written, so nothing of an earlier datagram
// (a password) travels to another host.

Datagram BuildLoginRequest(PasswordKind kind, const Password& password);
Datagram BuildLogoutRequest();

// Operands of a CommandRequest: bytes 4 and 5, the supervisor password at
// 7-14 and an operand block at 15-28.
struct CommandOperands {
    uint8_t a = 0;  // byte 4
    uint8_t b = 0;  // byte 5
    std::optional<Password> password;
    std::span<const uint8_t> block;  // up to 14 bytes from byte 15
    bool alarmChannel = false;       // block byte 0x61 in place of 0x21
};
Datagram BuildCommandRequest(uint8_t sub, const CommandOperands& operands = {});

// The CommandRequest sub-commands, named.
Datagram BuildNextPictureRequest(bool alarmChannel = false);
Datagram BuildPictureSizeRequest(char sizeCode, const Password& pw);
Datagram BuildMotionDetectionRequest(bool on, const Password& pw);
Datagram BuildStopAlarmPicturesRequest(const Password& pw);
Datagram BuildTriggerInputRequest(bool on, const Password& pw);
Datagram BuildStopAlarmPushRequest();
Datagram BuildTriggerOutputRequest(bool on, const Password& pw);
Datagram BuildNameQuery();
Datagram BuildStatusQuery();
Datagram BuildTriggerOutputDurationRequest(uint8_t seconds, const Password& pw);
Datagram BuildMotionSensitivityRequest(char level, const Password& pw);  // '<' high, '=' middle, '>' low
Datagram BuildFlowValueRequest(uint8_t value, const Password& pw);
// The main window sends it with the supervisor password, the RZ62 panel's,
// or none (zeros).
Datagram BuildDeviceInfoRequest(const std::optional<Password>& pw);
Datagram BuildReadRegisterRequest(uint8_t reg);
Datagram BuildWriteRegisterRequest(uint8_t reg, uint8_t value, const Password& pw);
// States of outputs 1, 2B, 3B, 4B (1 on); single-output cameras read byte 15 only.
Datagram BuildTriggerOutputsRequest(uint8_t seconds, const std::array<uint8_t, 4>& states,
                                    const Password& pw);
Datagram BuildRz62FrameRequest(const std::array<uint8_t, 7>& frame, const Password& panelPassword);
Datagram BuildChannelSelectRequest(uint8_t channelCode, const Password& pw);
Datagram BuildChannelQuery();
Datagram BuildPanTiltZoomRequest(const std::array<uint8_t, 11>& command, const Password& pw);
Datagram BuildStartYDataRequest();
Datagram BuildStopYDataRequest();
Datagram BuildTriggerOutputStatesQuery();
Datagram BuildVideoLoopingRequest(bool stopped, const Password& pw);
Datagram BuildLoopingQuery();
Datagram BuildMotionUponTriggerQuery();
// Requests that carry a whole record (security, schedule and clock,
// motion upon trigger): the header and password; the record fills the rest.
Datagram BuildRecordCommandRequest(uint8_t sub, const Password& pw);

// SetupRequest (128 bytes): supervisor password at 4-11. The network and
// names reads carry 4 and 1 at bytes 12 and 13 unless `plainRead` (the
// first-generation cameras' read leaves them out).
Datagram BuildSetupRequest(uint8_t sub, const Password& pw, bool plainRead = false);

// MailRequest: 160 bytes, or 256 in the dialogs that use the long form. The
// read carries no password.
Datagram BuildMailReadRequest(size_t length = 160);
Datagram BuildMailWriteRequest(const Password& pw, size_t length = 160);

// GprsRequest (128 bytes).
Datagram BuildGprsRequest(uint8_t sub, const Password& pw);

// NameBlockRequest (224 bytes): the RZ62 panel's password at 4-11, the block
// number 0 to 2 at 214.
Datagram BuildNameBlockRequest(uint8_t sub, const Password& panelPassword, uint8_t block);

}  // namespace viewer::link
