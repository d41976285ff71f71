/*
 * Pins the byte layouts exchanged with the device: texts, mail addresses, words, BCD fields,
 * trigger bits, MAC addresses and the clock. Most tests compare an encoder with literal bytes and
 * then decode such bytes, so a matching mistake in both directions still shows. The rest cover
 * model lookup, firmware conditions, the MAC counter and the item table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialsetup/DeviceItems.h"
#include "tests/serialsetup/ItemBytes.h"

using namespace serialsetup;
using Bytes = std::vector<uint8_t>;

TEST(ModelNumber, ComesFromTheIdentityPairAndIsZeroForAnyOtherPair)
{
    // Order matters: 3, 38 is model 1, but the swapped 38, 3 yields 0.
    const struct {
        uint8_t b0, b1;
        int model;
    } rows[] = {{3, 38, 1}, {1, 20, 2}, {4, 2, 3}, {2, 21, 4}, {3, 21, 5}, {4, 21, 6},
                {38, 3, 0}, {0, 0, 0},  {2, 20, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(ModelNumberOf(r.b0, r.b1), r.model) << int(r.b0) << "," << int(r.b1);
}

TEST(FirmwareConditions, CompareTheEditTextsNotNumbers)
{
    EXPECT_TRUE(firmwareIs425To429("4", "2", "7"));
    EXPECT_TRUE(firmwareIs425To429("4", "2", "5"));
    // The last part must match as text, so "05" fails below although it equals 5 as a number.
    EXPECT_FALSE(firmwareIs425To429("4", "2", "10"));
    EXPECT_FALSE(firmwareIs425To429("4", "2", "05"));
    EXPECT_FALSE(firmwareIs425To429("4", "3", "7"));
    EXPECT_TRUE(firmwareIs42x("4", "2"));
    EXPECT_FALSE(firmwareIs42x("04", "2"));
    EXPECT_FALSE(firmwareIs42x("4", "3"));
}

TEST(TextItems, AreZeroPaddedCutAndReadUpToTheFirstZero)
{
    EXPECT_EQ(encodeText(QString(23, u'n'), 24), itemBytes(std::string(23, 'n'), 24));
    EXPECT_EQ(encodeText("12345678", 8), itemBytes("12345678", 8));  // no zero behind it
    EXPECT_EQ(encodeText("123456789", 8), itemBytes("12345678", 8));
    // The accented letter takes one Latin-1 byte, 0xE9, where UTF-8 would need two.
    EXPECT_EQ(encodeText(QString::fromUtf8("caf\u00e9"), 8), (Bytes{'c', 'a', 'f', 0xE9, 0, 0, 0, 0}));
    const Bytes read = {'a', 'b', 0, 'x', 'y'};
    EXPECT_EQ(decodeText(read), "ab");
    const Bytes full = itemBytes("12345678", 8);
    EXPECT_EQ(decodeText(full), "12345678");
    const Bytes latin = {'c', 'a', 'f', 0xE9};
    EXPECT_EQ(decodeText(latin), QString::fromUtf8("caf\u00e9"));
}

TEST(MailAddresses, AreBracketedAndEndAtTheBracketAZeroOrTheItemsEnd)
{
    const QString a38(38, u'a'), a39(39, u'a');
    // Both brackets count towards the 40 bytes: 1 + 38 + 1 fits exactly, while 39 characters push
    // out the closing bracket.
    EXPECT_EQ(encodeMail(a38, 40), itemBytes("<" + std::string(38, 'a') + ">", 40));
    EXPECT_EQ(encodeMail(a39, 40), itemBytes("<" + std::string(39, 'a'), 40));
    // An empty address becomes all zeros, not an empty bracket pair.
    EXPECT_EQ(encodeMail("", 40), Bytes(40, 0));
    EXPECT_EQ(decodeMail(Bytes(40, 0)), "");
    EXPECT_EQ(decodeMail(itemBytes("<me@x.invalid>junk", 40)), "me@x.invalid");
    // Without a closing bracket the text stops at its first zero ...
    EXPECT_EQ(decodeMail(itemBytes("<me@x", 40)), "me@x");
    // ... or at the item's end, never past it.
    const Bytes full = itemBytes("<" + std::string(39, 'b'), 40);
    EXPECT_EQ(decodeMail(full), QString(39, u'b'));
}

TEST(NumericItems, WordsAreBigEndianAndScheduleFieldsAreBcd)
{
    // 0x1F * 256 + 0x90 = 7936 + 144 = 8080, high byte first.
    EXPECT_EQ(encodeWord(8080), (std::array<uint8_t, 2>{0x1F, 0x90}));
    const Bytes word = {0xFF, 0xFE};
    EXPECT_EQ(decodeWord(word), 65534);
    const struct {
        const char* text;
        uint8_t byte;
    } bcd[] = {{"9", 0x09}, {"18", 0x18}, {"", 0x00}, {"07", 0x07}, {"235", 0x23}};
    // A lone digit lands in the low half of the byte, and of "235" only the first two digits are
    // kept.
    for (const auto& r : bcd)
        EXPECT_EQ(encodeBcdText(r.text), r.byte) << r.text;
    EXPECT_EQ(decodeBcd(0x18), "18");
    EXPECT_EQ(decodeBcd(0x05), "05");
}

TEST(TriggerInputs, BitIOfByteZeroIsClosedAndOfByteOneEnabled)
{
    TriggerInputs in;
    // Inputs 0 and 7 give 0x01 + 0x80 = 0x81 in byte zero; enabled input 2 gives 0x04 in byte one.
    in.closed[0] = in.closed[7] = true;
    in.enabled[2] = true;
    const auto b = encodeTriggerInputs(in);
    EXPECT_EQ(b, (std::array<uint8_t, 2>{0x81, 0x04}));
    const TriggerInputs back = decodeTriggerInputs(b);
    EXPECT_EQ(back.closed, in.closed);
    EXPECT_EQ(back.enabled, in.enabled);
}

TEST(MacAddress, IsShownAsUpperCaseHexAndWrittenFromHex)
{
    const Bytes mac = {0x02, 0xA7, 0x5C, 0x00, 0x0F, 0xFF};
    const auto texts = decodeMac(mac);
    EXPECT_EQ(texts, (std::array<QString, 6>{"02", "A7", "5C", "00", "0F", "FF"}));
    // Lower case and single digits are accepted, so "f" becomes 0x0F, but a non-hex or empty field
    // rejects the whole address.
    EXPECT_EQ(encodeMac({"02", "a7", "5C", "0", "f", "FF"}), (std::array<uint8_t, 6>{2, 0xA7, 0x5C, 0, 0x0F, 0xFF}));
    EXPECT_FALSE(encodeMac({"02", "G7", "5C", "00", "01", "02"}));
    EXPECT_FALSE(encodeMac({"02", "", "5C", "00", "01", "02"}));
}

TEST(CameraClock, BytesAreBcdWithAPlainWeekdayAndAnImpossibleDateKeepsNoClock)
{
    const auto clock = *CameraTime::fromFields(2024, 2, 29, 23, 5, 9);  // a Thursday
    const auto b = encodeClock(clock);
    EXPECT_EQ(b, (std::array<uint8_t, 7>{0x24, 0x02, 0x29, 4, 0x23, 0x05, 0x09}));
    const ClockFields f = decodeClock(b);
    EXPECT_EQ(f.year, "2024");
    EXPECT_EQ(f.month, "02");
    EXPECT_EQ(f.second, "09");
    // The weekday byte counts from 1 and the index from 0, so Thursday is 4 in the bytes and 3
    // here.
    EXPECT_EQ(f.weekdayIndex, 3);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(f.clock);
    EXPECT_EQ(*f.clock, clock);
    // Month 00 cannot form a date, yet the field texts are still filled in for display.
    const Bytes monthZero = {0x24, 0x00, 0x10, 1, 0x10, 0x00, 0x00};
    const ClockFields bad = decodeClock(monthZero);
    EXPECT_EQ(bad.month, "00");
    EXPECT_FALSE(bad.clock);
}

TEST(MacCounter, StepsTheLowPairAndCarriesAndOverflowsAtTheTop)
{
    // The pairs count in decimal, so 99 carries into the pair before it. At 99 99 99 the top pair
    // stays at 99 while the lower two return to 00, and overflow is reported.
    const struct {
        std::array<QString, 3> from, to;
        bool overflow;
    } rows[] = {
        {{"00", "00", "98"}, {"00", "00", "99"}, false},
        {{"00", "00", "99"}, {"00", "01", "00"}, false},
        {{"12", "99", "99"}, {"13", "00", "00"}, false},
        {{"99", "99", "99"}, {"99", "00", "00"}, true},
    };
    for (const auto& r : rows) {
        const auto step = advanceMacCounter(r.from);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->texts, r.to) << r.from[2].toStdString();
        EXPECT_EQ(step->overflow, r.overflow);
    }
    // "AB" would be a valid hex pair but is no decimal number, so there is no next value.
    EXPECT_FALSE(advanceMacCounter({"00", "00", "AB"}));
}

TEST(ItemTable, NamesTheFailedItemAndKeepsTheTransferOrder)
{
    EXPECT_EQ(deviceItem(kRowFirmware).code, 'c');
    EXPECT_EQ(deviceItem(kRowBaudRate).code, '{');
    // The code has to compare as 128; held in a signed 8-bit char it would be -128 and fail.
    EXPECT_EQ(deviceItem(kRowDhcpEnable).code, 0x80);
    EXPECT_EQ(itemName(kRowCameraIp), "Camera IP Address");
    EXPECT_EQ(itemName(kRowInfoServer), "InfoServer");
    EXPECT_EQ(itemName(kRowSmtpAccount), "");
}
