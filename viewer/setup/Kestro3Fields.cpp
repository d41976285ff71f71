/*
 * Converts between a camera's setup values and what the dialogs show or accept: packed decimal
 * bytes, clock fields, mail addresses, intervals and list positions. The functions keep no state.
 * Those that can refuse their input return an empty optional, so callers must test the result
 * before use; SecondsEditMessage returns a message number instead, with 0 for good input.
 */
#include "viewer/setup/Kestro3Fields.h"

#include <cmath>
#include <limits>

#include "common/Convert.h"

namespace viewer::setup {

std::optional<int> BcdDecimal(link::Bcd bcd)
{
    // Each half of the byte must be a decimal digit: 0x59 passes, 0x5A has a low half of 10 and is
    // refused.
    if ((bcd.raw >> 4) > 9 || (bcd.raw & 0x0F) > 9)
        return std::nullopt;
    return bcd.value();
}

std::optional<int> ScheduleItem(const std::optional<link::Bcd>& bcd, int last)
{
    if (!bcd)
        return std::nullopt;
    const auto value = BcdDecimal(*bcd);
    if (!value || *value > last)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> CameraClock(const link::StatusRecord& s)
{
    if (!s.year || !s.month || !s.day || !s.hour || !s.minute || !s.second)
        return std::nullopt;
    const auto year = BcdDecimal(*s.year), month = BcdDecimal(*s.month), day = BcdDecimal(*s.day);
    const auto hour = BcdDecimal(*s.hour), minute = BcdDecimal(*s.minute), second = BcdDecimal(*s.second);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // The year has two digits, so the range is 2000 to 2099. QDate and QTime then refuse what the
    // digit test lets through, such as 30 February or hour 25.
    const QDate date(2000 + *year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

uint8_t WeekdayByte(const QDate& date)
{
    // Qt counts Monday as 1 to Sunday as 7, and gives 0 for an invalid date.
    return static_cast<uint8_t>(date.dayOfWeek());
}

QString WrapAddress(const QString& address)
{
    return address.isEmpty() ? address : "<" + address + ">";
}

QString UnwrapAddress(const QString& field)
{
    if (!field.startsWith('<'))
        return field;
    // "<a@b>" has 5 characters, so 3 are taken from position 1: "a@b".
    return field.mid(1, field.size() - 2);
}

int SecondsEditMessage(const QString& text)
{
    const auto n = common::TryStrToInt(text);
    // 343 answers text that is no integer, 341 a number outside 0 to 255.
    if (!n)
        return 343;
    if (*n < 0 || *n > 255)
        return 341;
    return 0;
}

std::optional<uint32_t> UnsignedNumber(const QString& text)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. Leading zeros count
    // towards the length.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (QChar c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<uint32_t> IntervalMs(const QString& seconds)
{
    const qsizetype point = seconds.indexOf('.');
    const QString whole = point < 0 ? seconds : seconds.left(point);
    const QString fraction = point < 0 ? QString() : seconds.mid(point + 1);
    // One side of the point may be missing: ".5" is 500 ms and "5." is 5000 ms, but a lone "." is
    // refused.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    const auto w = whole.isEmpty() ? std::optional<uint32_t>(0) : UnsignedNumber(whole);
    if (!w)
        return std::nullopt;
    // Cut to whole milliseconds: digits after the third are dropped.
    QString ms = fraction.left(3);
    // Checks the dropped digits too, so "1.2345x" or a second point is refused.
    for (QChar c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    while (ms.size() < 3)
        ms += '0';
    // "1.25" is padded to "250" and gives 1 * 1000 + 250 = 1250. The 64-bit sum lets the limit be
    // tested: "4294967.295" is the largest value accepted.
    const uint64_t total = uint64_t{*w} * 1000 + *UnsignedNumber(ms);
    if (total > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(total);
}

QString IntervalText(uint32_t ms)
{
    QString text = QString::number(ms / 1000);
    if (const uint32_t rest = ms % 1000) {
        // Padding to three digits keeps the place value: 1005 gives "1.005", 1250 gives "1.25",
        // and 2000 has no rest and stays "2".
        QString digits = QString("%1").arg(rest, 3, 10, QChar('0'));
        while (digits.endsWith('0'))
            digits.chop(1);
        text += "." + digits;
    }
    return text;
}

namespace {

// Three items and three consecutive codes from `first`.
std::optional<int> itemOf(uint8_t code, char first)
{
    if (code < first || code > first + 2)
        return std::nullopt;
    return code - first;
}

std::optional<uint8_t> codeOf(int item, char first)
{
    if (item < 0 || item > 2)
        return std::nullopt;
    return static_cast<uint8_t>(first + item);
}

}  // namespace

// Codes '<', '=' and '>' are items 0, 1 and 2; picture formats use '@', 'A' and 'B' the same way.
std::optional<int> SensitivityItem(uint8_t code) { return itemOf(code, '<'); }
std::optional<uint8_t> SensitivityCode(int item) { return codeOf(item, '<'); }
std::optional<int> PictureFormatItem(uint8_t code) { return itemOf(code, '@'); }
std::optional<uint8_t> PictureFormatCode(int item) { return codeOf(item, '@'); }

bool LimitsAttachmentsToTen(const std::array<uint8_t, 4>& version)
{
    // Just the first two bytes decide, compared as numbers, not as digit characters.
    return version[0] == 4 && version[1] == 2;
}

}  // namespace viewer::setup
