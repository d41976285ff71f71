#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "serialsetup/CameraTime.h"

namespace serialsetup {

// Direction of a transfer: the camera's values into the window, or the
// window's values out to the camera.
enum Direction : int { kWrite = 0, kRead = 1 };

// One setting item of the camera: its code, data length and the name that a
// failure text gives it (a string-table number, a fixed text, or nothing).
struct DeviceItem {
    uint8_t code;
    int length;
    int nameId;            // 0: see nameText
    const char* nameText;  // nullptr: nothing between the failure text's halves
};

// The items in transfer order; row 1 is the firmware version, row 43 the
// baud rate.
constexpr int kItemRows = 43;
const DeviceItem& deviceItem(int row);
// The failure text's name of a row.
QString itemName(int row);

// Rows the window refers to by name.
enum ItemRow : int {
    kRowFirmware = 1, kRowDnsIp, kRowCameraIp, kRowSubnetMask, kRowGatewayIp, kRowTriggerIp,
    kRowCameraPort, kRowPublicPassword, kRowSupervisorPassword, kRowPublisherName, kRowCameraName,
    kRowCategory, kRowInfoServer, kRowInfoServerIp, kRowSendMail, kRowUseSmtpAuth, kRowSmtpAccount,
    kRowSmtpPassword, kRowSmtpServer, kRowMailFrom, kRowMailTo, kRowMailCc, kRowMailSubject,
    kRowImagesPerMail, kRowAttachedImageSize, kRowPppoeEnable, kRowPppoeLogin, kRowPppoePassword,
    kRowDhcpEnable, kRowVideoChannel, kRowTriggerInput0, kRowMotionDetection, kRowSecurityLag,
    kRowSecuritySchedule, kRowTriggerOutTime, kRowMotionSensitivity, kRowTriggerInputs, kRowMacAddress,
    kRowCameraTime, kRowSecurityAlways, kRowInformPc, kRowManualTriggerOut, kRowBaudRate,
};

constexpr uint8_t kIdentityCode = 'd';
constexpr int kIdentityLength = 2;
constexpr int kItemBufferSize = 48;

// 1 to 3: image-sensor models; 4 to 6: four-input decoder models; 0 others.
int ModelNumberOf(uint8_t byte0, uint8_t byte1);

// Firmware conditions on the texts of the firmware edits: compared as texts,
// so "05" or "10" in the third edit are neither 5 nor 10.
bool firmwareIs425To429(const QString& a, const QString& b, const QString& c);
bool firmwareIs42x(const QString& a, const QString& b);

// Texts: Latin-1 bytes up to the first zero; written zero-padded and cut to
// the item length.
QString decodeText(std::span<const uint8_t> data);
std::vector<uint8_t> encodeText(const QString& text, int length);

// Mail addresses (40 bytes): '<' address '>' on the line.
QString decodeMail(std::span<const uint8_t> data);
std::vector<uint8_t> encodeMail(const QString& address, int length);

// Big-endian words.
int decodeWord(std::span<const uint8_t> data);
std::array<uint8_t, 2> encodeWord(int value);

// Schedule fields: one BCD byte per field.
QString decodeBcd(uint8_t byte);
uint8_t encodeBcdText(const QString& text);

// Trigger inputs: byte 0 bit i set = input i+1 normally closed; byte 1 bit i
// set = input i+1 enabled.
struct TriggerInputs {
    std::array<bool, 8> closed{};
    std::array<bool, 8> enabled{};
};
TriggerInputs decodeTriggerInputs(std::span<const uint8_t> data);
std::array<uint8_t, 2> encodeTriggerInputs(const TriggerInputs& inputs);

// MAC address: two upper-case hexadecimal digits a byte.
std::array<QString, 6> decodeMac(std::span<const uint8_t> data);
// Nothing when a text is no hexadecimal number.
std::optional<std::array<uint8_t, 6>> encodeMac(const std::array<QString, 6>& texts);

// The camera clock's seven bytes: BCD year, month, day; weekday 1 (Monday) to
// 7; BCD hour, minute, second.
struct ClockFields {
    QString year, month, day, hour, minute, second;  // year with four digits
    int weekdayIndex = -1;                           // Monday 0
    std::optional<CameraTime> clock;                 // nothing for an impossible date
};
ClockFields decodeClock(std::span<const uint8_t> data);
std::array<uint8_t, 7> encodeClock(const CameraTime& clock);

// Decimal and hexadecimal texts as the write converts them; nothing when the
// text holds no such number.
std::optional<int> decimalNumber(const QString& text);
std::optional<int> hexNumber(const QString& text);
// A schedule text: empty, or one or two digits within 0..max.
bool isScheduleText(const QString& text, int max);

// The MAC counter over the texts of bytes D, E and F (F lowest), as decimal
// pairs: steps it by one. `overflow` is set when D was 99 too; D then stays.
struct MacStep {
    std::array<QString, 3> texts;
    bool overflow = false;
};
std::optional<MacStep> advanceMacCounter(const std::array<QString, 3>& texts);

}  // namespace serialsetup
