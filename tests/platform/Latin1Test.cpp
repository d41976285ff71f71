/*
 * Checks the conversions between Latin-1 bytes and QString, the removal of control characters, and
 * the choice of encoding for a whole text file.
 */
#include <gtest/gtest.h>

#include "platform/Latin1.h"

TEST(Latin1, RoundTripsEveryByte)
{
    std::string all;
    // Zero is left out; the other 255 byte values must survive both directions.
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(platform::toLatin1(platform::fromLatin1(all)), all);
    EXPECT_EQ(platform::fromLatin1("\xe9t\xe9"), QString::fromUtf8("été"));
}

TEST(Latin1, StripsControlCharacters)
{
    // Control characters, 0x7f among them, are removed without a blank in their place, while 0xe9
    // stays.
    EXPECT_EQ(platform::stripControlChars("Cam\r\n[x]\x01\x7f\xe9"), "Cam[x]\xe9");
}

// Text files are UTF-8 only when the whole file is; one stray byte makes
// the whole file Latin-1.
TEST(TextFiles, AreUtf8WhenWhollyValidElseLatin1)
{
    // In a file that is not valid UTF-8 even good sequences are taken byte by byte: c3 a9 beside a
    // stray e9 becomes c3 83 c2 a9.
    const struct {
        const char* bytes;
        bool valid;
        const char* utf8;
    } cases[] = {
        {"plain", true, "plain"},
        {"\xc3\xa9t\xc3\xa9", true, "\xc3\xa9t\xc3\xa9"},
        {"\xe9t\xe9", false, "\xc3\xa9t\xc3\xa9"},
        {"\xc3\xa9 and \xe9", false, "\xc3\x83\xc2\xa9 and \xc3\xa9"},
        {"\xc0\xaf", false, "\xc3\x80\xc2\xaf"},        // overlong
        {"\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80"},  // surrogate
        {"\xf0\x9f\x98\x80", true, "\xf0\x9f\x98\x80"},
        {"cut \xe2\x82", false, "cut \xc3\xa2\xc2\x82"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(platform::textFileToUtf8(c.bytes), c.utf8) << c.bytes;
    }
}
