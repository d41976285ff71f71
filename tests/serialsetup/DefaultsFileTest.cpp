/*
 * Checks how integer texts are parsed and how settings are looked up in a defaults file. One test
 * feeds texts straight to the parser; the other writes a small file to a temporary directory,
 * loads it and reads it through getters that take a fallback.
 */
#include <gtest/gtest.h>

#include "serialsetup/DefaultsFile.h"
#include "tests/support/TempDir.h"

using namespace serialsetup;
using testsupport::TempDir;

TEST(FactoryIntegers, DecimalAndHexadecimalOnly)
{
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"11", 11},         {"0", 0},           {"-3", -3},        {"0x5", 5},
        {"0X1f", 31},       {"0xFFFFFFFF", {}}, {"2147483647", 2147483647},
        {"2147483648", {}}, {"", {}},           {"0x", {}},        {"5a", {}},
        {"abc", {}},        {" 5", {}},         {"--1", {}},       {"0x-1", {}},
    };
    // 0xFFFFFFFF must give no value instead of wrapping to -1, just as 2147483648 is one past the
    // int maximum.
    for (const auto& c : cases)
        EXPECT_EQ(parseFactoryInteger(c.text), c.value) << c.text;
}

TEST(DefaultsFile, ReadsSectionLoadDefaultWithKeysInAnyCase)
{
    TempDir dir;
    // The same key stands in [Other] first with 3, so getting 5 below proves the section is
    // respected.
    dir.write("Default.inf",
              "[Other]\r\nBaud Rate=3\r\n"
              "[load default]\r\nbaud rate=0x5\r\nCAMERA NAME=Gate\r\nInform PC Enable=junk\r\n"
              "SMTP Authorized=2\r\n");
    const DefaultsFile file(dir / "Default.inf");
    EXPECT_EQ(file.integer("Baud Rate", 11), 5);
    EXPECT_EQ(file.text("Camera Name", "x"), "Gate");
    EXPECT_EQ(file.text("Publish Name", "dflt"), "dflt");
    EXPECT_TRUE(file.flag("Inform PC Enable", true));  // not a number: the default
    EXPECT_FALSE(file.flag("Inform PC Enable", false));
    EXPECT_TRUE(file.flag("SMTP Authorized", false));
}
