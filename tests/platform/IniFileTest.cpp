#include <filesystem>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

using platform::IniFile;
using testsupport::TempDir;

TEST(IniFile, NamesMatchWithoutCaseAndKeepFileOrder)
{
    TempDir dir;
    dir.write("a.ini", "[Zeta]\nKey=1\n[alpha]\nName=Cam\n[Middle]\nB=2\nA=3\n");
    IniFile ini(dir / "a.ini");
    EXPECT_EQ(ini.readString("ALPHA", "name"), "Cam");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Zeta", "alpha", "Middle"}));
    EXPECT_EQ(ini.keys("middle"), (std::vector<std::string>{"B", "A"}));
}

TEST(IniFile, IntegersFallBackToDefaultWhenNotWholeNumbers)
{
    TempDir dir;
    dir.write("n.ini", "[S]\nok=81\nneg=-5\nplus=+7\nspaced= 12 \nword=abc\nmixed=12x\nhuge=99999999999\nempty=\n");
    IniFile ini(dir / "n.ini");
    struct Case { const char* key; int expected; } cases[] = {
        {"ok", 81}, {"neg", -5}, {"plus", 7}, {"spaced", 12}, {"word", 4},
        {"mixed", 4}, {"huge", 4}, {"empty", 4}, {"missing", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInteger("S", c.key, 4), c.expected) << c.key;
}

TEST(IniFile, SaveWritesThroughRenameAndKeepsOtherKeys)
{
    TempDir dir;
    dir.write("k.ini", "[Setup]\nPort=81\nOther=keep me\n[Info Server Setup]\nX=1\n");
    {
        IniFile ini(dir / "k.ini");
        ini.writeInteger("SETUP", "Port", 90);
        ini.writeString("New", "Key", "value with spaces");
        ASSERT_TRUE(ini.save());
    }
    IniFile again(dir / "k.ini");
    EXPECT_EQ(again.readInteger("Setup", "Port", 0), 90);
    EXPECT_EQ(again.readString("Setup", "Other"), "keep me");
    EXPECT_EQ(again.readString("new", "key"), "value with spaces");
    EXPECT_EQ(again.sections(), (std::vector<std::string>{"Setup", "Info Server Setup", "New"}));
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniFile, MalformedFileKeepsWhatIsReadable)
{
    TempDir dir;
    std::string data = "[Good]\nA=1\ngarbage line without equals\n[Broken\nB=2\n";
    data += std::string("\0\xff\xfe junk", 9);
    data += "\n[Later]\nC=3\n";
    dir.write("m.ini", data);
    IniFile ini(dir / "m.ini");
    EXPECT_EQ(ini.readInteger("Good", "A", 0), 1);
    EXPECT_EQ(ini.readInteger("Missing", "A", 42), 42);
}

TEST(IniFile, MissingFileGivesDefaultsAndSaveFailureIsReported)
{
    TempDir dir;
    IniFile ini(dir / "nope" / "x.ini");
    EXPECT_EQ(ini.readString("A", "B", "def"), "def");
    ini.writeString("A", "B", "C");
    std::string error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_NE(error.find("x.ini"), std::string::npos);
}

TEST(IniFile, BlanksAtTheEndsSurviveOnlyInsideQuotes)
{
    TempDir dir;
    dir.write("q.ini", "[S]\nplain=  text  \nquoted=\" text \"\n");
    IniFile ini(dir / "q.ini");
    EXPECT_EQ(ini.readString("S", "plain"), "text");
    EXPECT_EQ(ini.readString("S", "quoted"), " text ");
    ini.writeString("S", "written", "Port : ");
    ini.writeString("S", "quotes", "\"a\"");
    ASSERT_TRUE(ini.save());
    IniFile again(dir / "q.ini");
    EXPECT_EQ(again.readString("S", "written"), "Port : ");
    EXPECT_EQ(again.readString("S", "quotes"), "\"a\"");
}
