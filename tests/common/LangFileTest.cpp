/*
 * Exercises the lookup of numbered interface texts and the routine that puts them on Qt widgets.
 * Most tests write a small INI file into a temporary folder of their own, build a LangFile on it
 * and compare GetLangString(n) with the "string" + n key of the chosen language section. The last
 * two open the shipped file under KESTRO_SOURCE_DATA_DIR instead, so they also fail when a listed
 * text is dropped from the data.
 */
#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"
#include "common/LangFile.h"

using testsupport::TempDir;
using common::LangFile;
using common::LangItem;

TEST(LangFile, LooksUpTheCurrentLanguageSection)
{
    TempDir dir;
    dir.write("l.ini", "[Main]\nCurrent Language=Deutsch\n[English]\nstring75=Kestro AP\n"
                       "[Deutsch]\nstring75=Kestro AP (de)\nstring1=\n");
    LangFile lang(dir / "l.ini");
    EXPECT_EQ(lang.GetLangString(75), "Kestro AP (de)");
    // An empty value and a missing key give the same result, so a caller cannot tell them apart.
    EXPECT_EQ(lang.GetLangString(1), "");   // present but empty
    EXPECT_EQ(lang.GetLangString(2), "");   // missing key
}

TEST(LangFile, DefaultsToEnglishAndMissingPiecesGiveEmptyText)
{
    TempDir dir;
    // With no [Main] section to name a language, the English section is read.
    dir.write("en.ini", "[English]\nstring360=OK\n");
    EXPECT_EQ(LangFile(dir / "en.ini").GetLangString(360), "OK");
    // A language that is named but has no section does not fall back to English: string360 exists
    // there, yet the result is empty.
    dir.write("none.ini", "[Main]\nCurrent Language=Klingon\n[English]\nstring360=OK\n");
    EXPECT_EQ(LangFile(dir / "none.ini").GetLangString(360), "");
    EXPECT_EQ(LangFile(dir / "missing.ini").GetLangString(360), "");
}

// A language file saved by an editor in UTF-8 or in Latin-1 reads the same;
// and a program finds the file named after itself beside it.
TEST(LangFile, ReadsUtf8OrLatin1AndIsNamedAfterTheProgram)
{
    TempDir dir;
    // The literals are split after the escape because a hex escape swallows every hex digit that
    // follows, and the "a" of "ais" is one.
    dir.write("utf8.ini", "[Fran\xc3\xa7" "ais]\nstring1=Cam\xc3\xa9ra\n[Main]\nCurrent Language=Fran\xc3\xa7" "ais\n");
    dir.write("latin1.ini", "[Fran\xe7" "ais]\nstring1=Cam\xe9ra\n[Main]\nCurrent Language=Fran\xe7" "ais\n");
    // The section name is accented too, so the text is found only if header and Current Language
    // value still match after conversion.
    EXPECT_EQ(LangFile(dir / "utf8.ini").GetLangString(1), QString::fromUtf8("Caméra"));
    EXPECT_EQ(LangFile(dir / "latin1.ini").GetLangString(1), QString::fromUtf8("Caméra"));

    // Points the default constructor at the temporary folder.
    setenv("KESTRO_PROGRAM_DIR", dir.path().c_str(), 1);
    dir.write("lang_tests_Lang.ini", "[English]\nstring1=wrong program\n");
    dir.write(platform::programName() + "_Lang.ini", "[English]\nstring1=this program\n");
    EXPECT_EQ(LangFile().GetLangString(1), "this program");
    // The variable belongs to the whole process; left set, it would send later tests to this
    // folder.
    unsetenv("KESTRO_PROGRAM_DIR");
}

TEST(LangFile, FormKeepsTheTextsItWasBuiltWith)
{
    TempDir dir;
    dir.write("l.ini", "[English]\nstring75=First\n");
    // Must be built before the file is rewritten: the texts are taken at construction, so only a
    // new object sees "Second".
    LangFile lang(dir / "l.ini");
    dir.write("l.ini", "[English]\nstring75=Second\n");
    EXPECT_EQ(lang.GetLangString(75), "First");
    EXPECT_EQ(LangFile(dir / "l.ini").GetLangString(75), "Second");
}

TEST(LangFile, LoadLanguageAssignsEmptyTextsAndNeverMarkup)
{
    TempDir dir;
    dir.write("l.ini", "[English]\nstring75=Kestro AP\nstring136=<b>bold</b>\n");
    LangFile lang(dir / "l.ini");
    QMainWindow form;
    // The "design" texts make an assigned empty text distinguishable from a widget that was never
    // touched, as number 999 needs.
    form.setWindowTitle("design");
    QLabel label("design");
    QLabel other("design");
    common::LoadLanguage(lang, {LangItem::caption(&form, 75), LangItem::text(&label, 136),
                                LangItem::text(&other, 999)});
    EXPECT_EQ(form.windowTitle(), "Kestro AP");
    EXPECT_EQ(label.text(), "<b>bold</b>");
    // text() returns the raw string in either format, so only this check shows that the label will
    // not render the tags as bold.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(other.text(), "");
}

// The shipped language file, not the lookup: every text the main window
// assigns at start-up is present in the English section.
TEST(ShippedLanguageFile, HoldsTheMainWindowTextsAndSharedTitles)
{
    LangFile lang(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini");
    EXPECT_EQ(lang.GetLangString(75), "Kestro AP");
    EXPECT_EQ(lang.GetLangString(113), "Edit ...");
    EXPECT_EQ(lang.GetLangString(136), "Info. Server : ");  // trailing blank kept
    // Numbers compared exactly above are left out; the rest need only be non-empty.
    const int numbers[] = {76,  77,  78,  79,  80,  81,  84,  85,  86,  87,  88,  89,  90,  91,
                           92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105,
                           106, 107, 108, 110, 111, 112, 114, 115, 116, 117, 118, 120, 122, 123,
                           129, 130, 131, 132, 133, 134, 135, 137, 138, 139, 140, 142, 143, 360,
                           361, 362, 368, 369, 375, 376, 377, 384, 385, 386, 399, 400, 401, 402,
                           403, 404, 405, 406, 407, 408, 409, 410, 411, 412};
    for (int n : numbers)
        EXPECT_FALSE(lang.GetLangString(n).isEmpty()) << n;
}

TEST(ShippedLanguageFile, HoldsTheDialogAndPanelTexts)
{
    const LangFile lang(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini");
    EXPECT_EQ(lang.GetLangString(25), "Camera IP Address : ");  // trailing blank kept
    EXPECT_EQ(lang.GetLangString(501), "Hue : ");
    const int numbers[] = {6,   7,   9,   10,  24,  26,  27,  28,  29,  30,  31,  65,  200, 201,
                           202, 221, 222, 223, 224, 428, 430, 495, 496, 497, 498, 499, 500, 502,
                           516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 527, 528, 529,
                           530, 531, 532, 533, 534, 559, 560};
    for (int n : numbers)
        EXPECT_FALSE(lang.GetLangString(n).isEmpty()) << n;
}
