#pragma once

// The field rules of the third-generation camera's setup dialog that need no
// window: clock and schedule bytes, the mail address brackets, the seconds
// and interval texts, the sensitivity and picture-format codes.

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QString>

#include "viewer/link/SettingsRecords.h"

namespace viewer::setup {

// The decimal value of a BCD byte, or nothing when a nibble is above 9.
std::optional<int> BcdDecimal(link::Bcd bcd);
// The schedule box item a BCD byte selects: its value when it lies in
// 0..`last`, else nothing (the box then shows no item).
std::optional<int> ScheduleItem(const std::optional<link::Bcd>& bcd, int last);

// The camera clock of a status reply, or nothing when its bytes spell no
// real date and time (month 00, a nibble above 9, a missing byte).
std::optional<QDateTime> CameraClock(const link::StatusRecord& status);

// The weekday byte of a date: 1 Monday to 7 Sunday.
uint8_t WeekdayByte(const QDate& date);

// Mail addresses travel as "<" + address + ">" when not empty; one read with
// the brackets loses its first and last characters.
QString WrapAddress(const QString& address);
QString UnwrapAddress(const QString& field);
// The longest address that still fits its 40-byte field with the brackets.
inline constexpr int kMailAddressLimit = 38;

// The check of a seconds edit (trigger-out duration, time lag): 0 when it
// holds a whole number from 0 to 255, else the language text to show (343
// not a number, 341 out of range).
int SecondsEditMessage(const QString& text);

// A frame interval typed as seconds with an optional point ("1.5"), in whole
// milliseconds; nothing when the text is no such number or too large.
std::optional<uint32_t> IntervalMs(const QString& seconds);
// A received interval as seconds ("0.25" for 250 ms).
QString IntervalText(uint32_t ms);
// An unsigned 32-bit decimal number, nothing else around it.
std::optional<uint32_t> UnsignedNumber(const QString& text);

// Motion sensitivity: items H, M, L and the codes '<', '=', '>'.
std::optional<int> SensitivityItem(uint8_t code);
std::optional<uint8_t> SensitivityCode(int item);
// Picture format: items VGA, SVGA, SQVGA and the size codes '@', 'A', 'B'.
std::optional<int> PictureFormatItem(uint8_t code);
std::optional<uint8_t> PictureFormatCode(int item);

// Firmware 4.2 takes at most 10 attachments a mail.
bool LimitsAttachmentsToTen(const std::array<uint8_t, 4>& version);

}  // namespace viewer::setup
