/*
 * Looks up rows of the item table and converts between an item's bytes and the texts, numbers and
 * flags a form works with. Most decoders have an encoder that mirrors them, so a change to one
 * side of a format needs the same change on the other. Decoders answer data that is too short with
 * empty or default values, while the parsers of typed text return nothing for what they cannot
 * read. Nothing here keeps state between calls.
 */
#include "serialsetup/DeviceItems.h"

#include <algorithm>

#include "platform/Latin1.h"
#include "serialsetup/StringTable.h"

namespace serialsetup {

namespace {

// Transfer order; the names are what a failure text shows.
constexpr DeviceItem kItems[kItemRows] = {
    {'c', 4, 1432, nullptr},    {'Z', 4, 1403, nullptr},    {'l', 4, 1404, nullptr},
    {'m', 4, 1405, nullptr},    {'n', 4, 1406, nullptr},    {'o', 4, 1466, nullptr},
    {'r', 2, 1407, nullptr},    {'e', 8, 1409, nullptr},    {'f', 8, 1410, nullptr},
    {'q', 24, 1411, nullptr},   {'p', 24, 1412, nullptr},   {'s', 2, 1408, nullptr},
    {'v', 40, 0, "InfoServer"}, {'w', 4, 0, "InfoServer IP"}, {'t', 1, 1455, nullptr},
    {'W', 1, 1458, nullptr},    {'U', 16, 0, nullptr},      {'V', 16, 0, nullptr},
    {'P', 40, 1461, nullptr},   {'Q', 40, 1462, nullptr},   {'R', 40, 1463, nullptr},
    {'S', 40, 1464, nullptr},   {'T', 32, 1465, nullptr},   {'X', 1, 1456, nullptr},
    {'Y', 1, 1457, nullptr},    {0x80, 1, 0, nullptr},      {0x81, 20, 0, nullptr},
    {0x82, 20, 0, nullptr},     {0x80, 1, 0, nullptr},      {0x83, 1, 0, nullptr},
    {'\\', 1, 0, nullptr},      {'[', 1, 1447, nullptr},    {'g', 1, 1469, nullptr},
    {'h', 4, 1453, nullptr},    {'u', 1, 1468, nullptr},    {0x60, 1, 1448, nullptr},
    {'^', 2, 0, nullptr},       {'k', 6, 1433, nullptr},    {'x', 7, 1414, nullptr},
    {'y', 1, 1452, nullptr},    {'}', 1, 0, nullptr},       {']', 1, 1467, nullptr},
    {'{', 1, 1429, nullptr},
};

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The low four bits of a digit character are its value: '7' is 0x37 and gives 7. Nothing checks
// that the character is a digit.
uint8_t nibble(QChar c)
{
    return uint8_t(c.unicode() & 0x0F);
}

}  // namespace

const DeviceItem& deviceItem(int row)
{
    // Rows count from 1, and a row outside the table gives the nearest end: 0 gives the first
    // item.
    return kItems[std::clamp(row, 1, kItemRows) - 1];
}

QString itemName(int row)
{
    const DeviceItem& item = deviceItem(row);
    // The string table's name goes first; an item with neither an id nor a fixed text has an empty
    // name.
    if (item.nameId != 0)
        return LoadStr(item.nameId);
    return item.nameText ? QString::fromLatin1(item.nameText) : QString();
}

int ModelNumberOf(uint8_t byte0, uint8_t byte1)
{
    struct Pair {
        uint8_t b0, b1;
        int model;
    };
    // Both bytes must match: 3 and 38 give model 1, 3 and 21 give model 5. An unlisted pair gives
    // 0.
    static constexpr Pair pairs[] = {{3, 38, 1}, {1, 20, 2}, {4, 2, 3}, {2, 21, 4}, {3, 21, 5}, {4, 21, 6}};
    for (const Pair& p : pairs)
        if (p.b0 == byte0 && p.b1 == byte1)
            return p.model;
    return 0;
}

bool firmwareIs42x(const QString& a, const QString& b)
{
    // The parts are compared as text, so "04" does not count as "4".
    return a == u"4" && b == u"2";
}

bool firmwareIs425To429(const QString& a, const QString& b, const QString& c)
{
    static const QStringList late = {"5", "6", "7", "8", "9"};
    return firmwareIs42x(a, b) && late.contains(c);
}

QString decodeText(std::span<const uint8_t> data)
{
    // Text that fills the whole item has no closing zero; the end of the data then ends it.
    const auto end = std::find(data.begin(), data.end(), uint8_t(0));
    return platform::fromLatin1(std::string(data.begin(), end));
}

std::vector<uint8_t> encodeText(const QString& text, int length)
{
    // The rest of the item stays zero. Longer text is cut at the item's length and then carries no
    // closing zero, which decodeText accepts.
    std::vector<uint8_t> out(size_t(length), 0);
    const std::string bytes = platform::toLatin1(text);
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return out;
}

QString decodeMail(std::span<const uint8_t> data)
{
    if (data.empty() || data[0] == 0)
        return {};
    // Byte 0 is the '<' the camera was sent; the text ends at '>', else at
    // the first zero or the item's end.
    const auto end = std::find_if(data.begin() + 1, data.end(), [](uint8_t b) { return b == '>' || b == 0; });
    return platform::fromLatin1(std::string(data.begin() + 1, end));
}

std::vector<uint8_t> encodeMail(const QString& address, int length)
{
    if (address.isEmpty())
        return std::vector<uint8_t>(size_t(length), 0);
    // The brackets take two bytes, so a 40-byte item holds an address of 38 characters whole. A
    // longer one loses its '>' and decodeMail reads up to the item's end.
    return encodeText(u'<' + address + u'>', length);
}

int decodeWord(std::span<const uint8_t> data)
{
    // The high byte comes first: 0x01 0x2C gives 300.
    return data.size() < 2 ? 0 : (data[0] << 8) | data[1];
}

std::array<uint8_t, 2> encodeWord(int value)
{
    return {uint8_t((value >> 8) & 0xFF), uint8_t(value & 0xFF)};
}

QString decodeBcd(uint8_t byte)
{
    // Each half of the byte is one decimal digit, so 0x45 gives "45" and 0x07 keeps its leading
    // zero.
    return QString::number(byte >> 4) + QString::number(byte & 0x0F);
}

uint8_t encodeBcdText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // A lone digit belongs in the low half: "7" gives 0x07, where "45" gives 0x45.
    if (text.size() == 1)
        return nibble(text[0]);
    return uint8_t(nibble(text[0]) << 4 | nibble(text[1]));
}

TriggerInputs decodeTriggerInputs(std::span<const uint8_t> data)
{
    TriggerInputs inputs;
    if (data.size() < 2)
        return inputs;
    for (int i = 0; i < 8; ++i) {
        // Bit i stands for input i, the lowest bit for input 0. Inputs 0 and 2 closed make the
        // first byte 0x05.
        inputs.closed[i] = (data[0] >> i) & 1;
        inputs.enabled[i] = (data[1] >> i) & 1;
    }
    return inputs;
}

std::array<uint8_t, 2> encodeTriggerInputs(const TriggerInputs& inputs)
{
    std::array<uint8_t, 2> out{};
    for (int i = 0; i < 8; ++i) {
        if (inputs.closed[i])
            out[0] |= uint8_t(1 << i);
        if (inputs.enabled[i])
            out[1] |= uint8_t(1 << i);
    }
    return out;
}

std::array<QString, 6> decodeMac(std::span<const uint8_t> data)
{
    std::array<QString, 6> texts;
    // Data shorter than six bytes leaves the remaining texts empty.
    for (size_t i = 0; i < texts.size() && i < data.size(); ++i)
        texts[i] = QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
    return texts;
}

std::optional<std::array<uint8_t, 6>> encodeMac(const std::array<QString, 6>& texts)
{
    std::array<uint8_t, 6> out{};
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto n = hexNumber(texts[i]);
        // One unreadable field rejects the whole address, so a caller never gets a partly filled
        // one.
        if (!n)
            return std::nullopt;
        out[i] = uint8_t(*n & 0xFF);
    }
    return out;
}

ClockFields decodeClock(std::span<const uint8_t> data)
{
    ClockFields f;
    if (data.size() < 7)
        return f;
    f.year = QStringLiteral("20") + decodeBcd(data[0]);
    f.month = decodeBcd(data[1]);
    f.day = decodeBcd(data[2]);
    // The item counts weekdays from Monday as 1, the index from 0; any other value gives -1.
    f.weekdayIndex = data[3] >= 1 && data[3] <= 7 ? data[3] - 1 : -1;
    f.hour = decodeBcd(data[4]);
    f.minute = decodeBcd(data[5]);
    f.second = decodeBcd(data[6]);
    const auto n = [](const QString& t) { return decimalNumber(t).value_or(-1); };
    // The texts stay filled even when they form no real date: a month byte of 0x13 shows as "13"
    // and leaves the clock empty.
    f.clock = CameraTime::fromFields(n(f.year), n(f.month), n(f.day), n(f.hour), n(f.minute), n(f.second));
    return f;
}

std::array<uint8_t, 7> encodeClock(const CameraTime& clock)
{
    const QString year = QStringLiteral("%1").arg(clock.date().year(), 4, 10, QLatin1Char('0'));
    const auto pair = [](const QString& digits) { return uint8_t(nibble(digits[0]) << 4 | nibble(digits[1])); };
    // Only the last two digits of the year go out, 2024 as 0x24; decodeClock puts the "20" back.
    return {pair(year.mid(2, 2)),
            pair(twoDigits(clock.date().month())),
            pair(twoDigits(clock.date().day())),
            uint8_t(clock.weekdayIndex() + 1),
            pair(twoDigits(clock.time().hour())),
            pair(twoDigits(clock.time().minute())),
            pair(twoDigits(clock.time().second()))};
}

std::optional<int> decimalNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return n;
}

std::optional<int> hexNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Eight hex digits are the most that fit 32 bits. Signs are refused here, unlike in
    // decimalNumber.
    if (t.isEmpty() || t.size() > 8 || t.startsWith(u'-') || t.startsWith(u'+'))
        return std::nullopt;
    bool ok = false;
    const uint n = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Clearing the top bit keeps the result from turning negative: "FFFFFFFF" gives 0x7FFFFFFF.
    return int(n & 0x7FFFFFFF);
}

bool isScheduleText(const QString& text, int max)
{
    if (text.isEmpty())
        return true;  // goes out as 0
    if (text.size() > 2)
        return false;
    // Checking each character first refuses signs and blanks that toInt would accept, such as
    // "+5".
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return text.toInt() <= max;
}

std::optional<MacStep> advanceMacCounter(const std::array<QString, 3>& texts)
{
    MacStep step;
    step.texts = texts;
    // Counts up from the last field and carries to the left: "00", "12", "99" becomes "00", "13",
    // "00". The loop ends at the first field below 99, and fields left of it keep their text as
    // typed.
    for (int i = 2; i >= 0; --i) {
        const auto n = decimalNumber(texts[size_t(i)]);
        if (!n)
            return std::nullopt;
        if (*n < 99) {
            step.texts[size_t(i)] = twoDigits(*n + 1);
            return step;
        }
        // The carry has run out of fields, so the first text stays unchanged and the flag tells
        // the caller.
        if (i == 0) {
            step.overflow = true;
            return step;
        }
        step.texts[size_t(i)] = QStringLiteral("00");
    }
    return step;
}

}  // namespace serialsetup
