/*
 * Puts small files into a temporary folder, loads them through IniFile and checks what its
 * accessors return, what save leaves on disk and what a second object reads back. The file has to
 * be in place before its object is built, and written values reach the disk when save runs. Whole
 * objects are flattened by snapshot, so a saved file can be compared with its source in one step.
 * The later tests push awkward names and values through writeString, from tables and from a seeded
 * generator, to pin how text is cleaned.
 */
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

using platform::IniFile;
using testsupport::TempDir;

namespace {

using Snapshot = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// Keeps sections and keys in the order and spelling the object reports, so two snapshots are equal
// when order, case and values all agree. A section without keys still gets an entry, with an empty
// list.
Snapshot snapshot(const IniFile& ini)
{
    Snapshot s;
    for (const auto& section : ini.sections()) {
        s.push_back({section, {}});
        for (const auto& key : ini.keys(section))
            s.back().second.push_back({key, ini.readString(section, key)});
    }
    return s;
}

}  // namespace

TEST(IniFile, NamesMatchWithoutCaseAndKeepFileOrder)
{
    TempDir dir;
    dir.write("a.ini", "[Zeta]\nKey=1\n[alpha]\nName=Cam\n[Middle]\nB=2\nA=3\n");
    IniFile ini(dir / "a.ini");
    // Lookup ignores case, but the listing below must return the file's own spelling and order:
    // Zeta stays first and B stays ahead of A, so neither list may be sorted.
    EXPECT_EQ(ini.readString("ALPHA", "name"), "Cam");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Zeta", "alpha", "Middle"}));
    EXPECT_EQ(ini.keys("middle"), (std::vector<std::string>{"B", "A"}));
}

TEST(IniFile, IntegersFallBackToDefaultWhenNotWholeNumbers)
{
    TempDir dir;
    dir.write("n.ini", "[S]\nok=81\nneg=-5\nplus=+7\nspaced= 12 \nword=abc\nmixed=12x\nhuge=99999999999\nempty=\n"
                       "signs=+-5\nplusonly=+\n");
    IniFile ini(dir / "n.ini");
    // The default 4 differs from every number in the file, so a fallback can't be mistaken for a
    // parse. "12x" must not yield 12, 99999999999 does not fit a 32-bit int, and one leading plus
    // is accepted while "+-5" and a bare "+" are not.
    struct Case { const char* key; int expected; } cases[] = {
        {"ok", 81}, {"neg", -5}, {"plus", 7}, {"spaced", 12}, {"word", 4},
        {"mixed", 4}, {"huge", 4}, {"empty", 4}, {"missing", 4}, {"signs", 4}, {"plusonly", 4},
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
        // The other case must find the existing [Setup]. If it made a section of its own, the list
        // checked at the end would have a fourth name.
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
    // The folder held k.ini alone before the save, so a count of one means that any helper file
    // has been renamed or removed by now.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniFile, MalformedFileKeepsWhatIsReadable)
{
    TempDir dir;
    std::string data = "[Good]\nA=1\ngarbage line without equals\n[Broken\nB=2\n";
    // The length is passed because the text begins with a zero byte, which would end a plain C
    // string at once. Nine takes the eight characters and the literal's closing zero, so the file
    // holds zero bytes on both sides of the junk.
    data += std::string("\0\xff\xfe junk", 9);
    data += "\n[Later]\nC=3\n";
    dir.write("m.ini", data);
    IniFile ini(dir / "m.ini");
    // Just the entry ahead of the damage is pinned, along with the default for an absent section.
    // What becomes of B and C is left open here.
    EXPECT_EQ(ini.readInteger("Good", "A", 0), 1);
    EXPECT_EQ(ini.readInteger("Missing", "A", 42), 42);
}

TEST(IniFile, MissingFileGivesDefaultsAndSaveFailureIsReported)
{
    TempDir dir;
    // The folder "nope" does not exist. Reading then acts as on an empty file, while save has
    // nowhere to write and must return false with the file's name in the message.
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
    // Reading takes one pair of quotes off, as the line above the writes shows, so a value with
    // quotes of its own has to be saved in a form that loses just the added pair.
    ini.writeString("S", "quotes", "\"a\"");
    ASSERT_TRUE(ini.save());
    IniFile again(dir / "q.ini");
    EXPECT_EQ(again.readString("S", "written"), "Port : ");
    EXPECT_EQ(again.readString("S", "quotes"), "\"a\"");
}

// Whatever a caller writes stays one value of one key: a camera name or a
// path can never add a section or a key to the file.
TEST(IniFile, HostileNamesAndValuesStayOneValueOfOneKey)
{
    TempDir dir;
    {
        IniFile ini(dir / "h.ini");
        ini.writeString("Setup", "Port", "81");
        // Line breaks inside a value turn into blanks, so the text stays on one line and its
        // "[Setup]" and "Port=80" are plain characters of Name.
        ini.writeString("Site", "Name", "abc\n[Setup]\nPort=80");
        // Each control character becomes one blank: CR and LF give the two in the middle, the tab
        // and \x01 the two at the end. The trailing pair must also survive the reading back.
        ini.writeString("Site", "Path", "C:\\x\r\nEvil=1\t\x01");
        // In a section name the brackets are blanked too, so "]", the line break and "[" become
        // the three blanks of "Bad   Setup". In the key, "=" and the line break become one blank
        // each.
        ini.writeString("Bad]\n[Setup", "Key=Port\nX", "1");
        ASSERT_TRUE(ini.save());
    }
    IniFile again(dir / "h.ini");
    const Snapshot expected{
        {"Setup", {{"Port", "81"}}},
        {"Site", {{"Name", "abc [Setup] Port=80"}, {"Path", "C:\\x  Evil=1  "}}},
        {"Bad   Setup", {{"Key Port X", "1"}}},
    };
    EXPECT_EQ(snapshot(again), expected);
    EXPECT_EQ(again.readString("Setup", "Port"), "81");
}

// Inputs the fuzzer found, each at its smallest: what is read, saved and read
// again is what was read first.
TEST(IniFile, ReadingASavedFileGivesWhatWasRead)
{
    // Section "" stands for keys ahead of any header, and it comes first in a snapshot even when
    // its keys sat under a later []. The length 15 keeps the two leading zero bytes and takes in
    // the literal's closing zero. In that row "[S=62" is skipped as a broken header although it
    // contains "=".
    const struct {
        const char* what;
        std::string data;
        Snapshot read;
    } cases[] = {
        {"a header that never closes is skipped", "[Broken\nA=1\n[Good]\nB=2\n", {{"", {{"A", "1"}}}, {"Good", {{"B", "2"}}}}},
        {"blanked control characters before a broken header", std::string("\0\0[S=62\nNe=e%\n", 15), {{"", {{"Ne", "e%"}}}}},
        {"a signature at the start", "\xEF\xBB\xBF[S]\nA=1\n", {{"S", {{"A", "1"}}}}},
        {"signature bytes inside the file are a key's", "[Gone\n\xEF\xBB\xBFKey=1\n", {{"", {{"\xEF\xBB\xBFKey", "1"}}}}},
        {"keys under [] join those before the first header", "[X]\nA=1\n[]\nB=2\n", {{"", {{"B", "2"}}}, {"X", {{"A", "1"}}}}},
        {"an empty [] alone is no section", "[]]___\nA\n", {}},
        {"line ends of either kind", "A=1\r\n[S]\r\nB=2\r\n", {{"", {{"A", "1"}}}, {"S", {{"B", "2"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("f.ini", c.data);
        IniFile first(dir / "f.ini");
        // Checked before saving as well, so a wrong first read is told apart from a loss during
        // save.
        EXPECT_EQ(snapshot(first), c.read);
        ASSERT_TRUE(first.save());
        IniFile second(dir / "f.ini");
        EXPECT_EQ(snapshot(second), c.read);
    }
}

// The second save of a file writes the bytes of the first, comments
// included; a comment stays above the entry it was written over.
TEST(IniFile, SavingASavedFileChangesNothing)
{
    const struct {
        const char* what;
        std::string data;
        std::string comment;  // still in the file after both saves
    } cases[] = {
        {"a comment above the first section", "\n;\n[A]\n", ";"},
        {"a comment at the top, apart from the first section", "; settings\n\n[Setup]\nPort=81\n", "; settings\n[Setup]"},
        {"comments above keys and sections", "A=1\n# one\nB=2\n[S]\n; two\n\n; three\nC=3\n", "; two\n\n; three\nC=3"},
        {"a comment above an empty [] is dropped", ";\n[]\n", ""},
        {"an empty [] after a section", "[a]\n[]\n", "[a]"},
        {"a line that is no entry between a comment and a key", "[S]\n; note\ngarbage\n=x\nK=1\n", "; note\nK=1"},
        {"a comment above an empty [] with keys is dropped", "K=1\n; gone\n[]\nL=2\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("f.ini", c.data);
        IniFile first(dir / "f.ini");
        ASSERT_TRUE(first.save());
        // The bytes have to be taken here, since the second save overwrites the same file.
        const std::string saved = dir.read("f.ini");
        IniFile second(dir / "f.ini");
        EXPECT_EQ(snapshot(second), snapshot(first));
        ASSERT_TRUE(second.save());
        EXPECT_EQ(dir.read("f.ini"), saved);
        EXPECT_NE(saved.find(c.comment), std::string::npos) << saved;
        // An empty comment marks rows whose comment must vanish. Searching for an empty string
        // succeeds at position 0, so the check above proves nothing for them and the absence of
        // ";" is tested instead.
        if (c.comment.empty()) {
            EXPECT_EQ(saved.find(';'), std::string::npos) << saved;
        }
    }
}

namespace {

// A name or value made of the characters that cleaning and reading treat
// apart: blanks, comment characters, brackets, "=", quotes, control
// characters, letters of either case and a signature's bytes.
std::string generatedText(std::mt19937& random)
{
    // The three signature bytes form one piece, so they appear whole. Having a and b in both cases
    // makes names that differ in case alone likely to meet.
    static const std::vector<std::string> pieces = {";", "#", " ", "\t", "[", "]", "=", "\"", "\x01", "\n",
                                                    "a", "A", "b", "B", "\xEF\xBB\xBF"};
    std::string text;
    // Zero pieces is a wanted result: it gives empty section names, keys and values.
    const int length = std::uniform_int_distribution<>(0, 6)(random);
    for (int i = 0; i < length; ++i)
        text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
    return text;
}

}  // namespace

// Whatever names and values a caller writes, the file read back holds the
// same sections, keys and values as the object that saved it, and names
// already clean are kept as they are (so cleaning stops at its first pass).
TEST(IniFile, WhatIsWrittenReadsBackAsTheSameSectionsAndValues)
{
    // A fixed seed repeats the same draws on the next run, so a failing round can be reproduced
    // with the same standard library.
    std::mt19937 random(48);
    TempDir dir;
    for (int round = 0; round < 400; ++round) {
        IniFile written(dir / "w.ini");
        // From the second round on, w.ini still holds the previous round's data, which would
        // otherwise mix with the new writes.
        written.clear();
        std::vector<std::string> writes;
        for (int n = std::uniform_int_distribution<>(1, 8)(random); n > 0; --n) {
            // Separate declarators are evaluated from left to right, which fixes the order of the
            // draws. As arguments of one call their order would be unspecified.
            const std::string section = generatedText(random), key = generatedText(random),
                              value = generatedText(random);
            written.writeString(section, key, value);
            writes.push_back("[" + section + "] " + key + " = " + value);
        }
        SCOPED_TRACE(::testing::PrintToString(writes));
        // The expectation comes from the object in memory, after cleaning and after later writes
        // have replaced earlier ones under the same name. The test therefore needs no copy of the
        // cleaning rules.
        const Snapshot expected = snapshot(written);
        ASSERT_TRUE(written.save());
        IniFile read(dir / "w.ini");
        ASSERT_EQ(snapshot(read), expected);

        IniFile again(dir / "again.ini");
        again.clear();
        for (const auto& [section, entries] : expected) {
            // Cleaning a clean name must change nothing. Otherwise a name could move to another
            // section each time it is read and written again.
            EXPECT_EQ(IniFile::sectionName(section), section);
            for (const auto& [key, value] : entries)
                again.writeString(section, key, value);
        }
        ASSERT_EQ(snapshot(again), expected);
    }
}

// The names the fuzzer met: each stays the section or key it was written as,
// apart from names that differ in no more than case.
TEST(IniFile, NamesWithCommentCharactersAndBlanksKeepTheirOwnSections)
{
    TempDir dir;
    {
        IniFile ini(dir / "n.ini");
        ini.writeString("; cam:80", "IP", "; cam");
        ini.writeString("# cam:80", "IP", "# cam");
        ini.writeString("cam:80", "IP", "cam");
        // Blanks at the ends go, but the leading ";#" stays part of the section name, which keeps
        // this apart from "cam:80". The next write differs from "cam:80" in case alone and joins
        // it.
        ini.writeString(" ;#cam:80 ", "IP", "spaced");
        ini.writeString("CAM:80", "Name", "upper");
        // Keys do lose leading comment characters and blanks. Both of these become "key", so the
        // second value, 2, wins, and " ;" has nothing left and is dropped.
        ini.writeString("S", "; #key", "1");
        ini.writeString("S", "#; key", "2");
        ini.writeString("S", " ;", "dropped");
        ASSERT_TRUE(ini.save());
    }
    IniFile again(dir / "n.ini");
    const Snapshot expected{
        {"; cam:80", {{"IP", "; cam"}}},
        {"# cam:80", {{"IP", "# cam"}}},
        {"cam:80", {{"IP", "cam"}, {"Name", "upper"}}},
        {";#cam:80", {{"IP", "spaced"}}},
        {"S", {{"key", "2"}}},
    };
    EXPECT_EQ(snapshot(again), expected);
}
