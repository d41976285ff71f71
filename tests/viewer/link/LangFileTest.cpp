/*
 * Writes small language files and checks which text comes back for a number. The section is the
 * one named by Current Language, or English if none is named, and whatever is missing gives an
 * empty text. LoadLanguage then puts such texts on widgets, replacing what the form design held.
 */
#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"
#include "viewer/link/LangFile.h"

using testsupport::TempDir;
using viewer::LangFile;
using viewer::LangItem;

TEST(LangFile, LooksUpTheCurrentLanguageSection)
{
    TempDir dir;
    dir.write("l.ini", "[Main]\nCurrent Language=Deutsch\n[English]\nstring75=Kestro AP\n"
                       "[Deutsch]\nstring75=Kestro AP (de)\nstring1=\n");
    LangFile lang(dir / "l.ini");
    EXPECT_EQ(lang.GetLangString(75), "Kestro AP (de)");
    EXPECT_EQ(lang.GetLangString(1), "");   // present but empty
    EXPECT_EQ(lang.GetLangString(2), "");   // missing key
}

TEST(LangFile, DefaultsToEnglishAndMissingPiecesGiveEmptyText)
{
    TempDir dir;
    dir.write("en.ini", "[English]\nstring360=OK\n");
    EXPECT_EQ(LangFile(dir / "en.ini").GetLangString(360), "OK");
    // A named language without a section does not fall back to English: the text stays empty
    // although the English one exists.
    dir.write("none.ini", "[Main]\nCurrent Language=Klingon\n[English]\nstring360=OK\n");
    EXPECT_EQ(LangFile(dir / "none.ini").GetLangString(360), "");
    EXPECT_EQ(LangFile(dir / "missing.ini").GetLangString(360), "");
}

TEST(LangFile, FormKeepsTheTextsItWasBuiltWith)
{
    TempDir dir;
    dir.write("l.ini", "[English]\nstring75=First\n");
    LangFile lang(dir / "l.ini");
    // The file is rewritten after the object was built. The old text must stay, because the
    // content is taken at construction.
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
    form.setWindowTitle("design");
    QLabel label("design");
    QLabel other("design");
    // Number 999 is not in the file. Its label must lose the text "design" and become empty, so a
    // gap in a language file is visible.
    viewer::LoadLanguage(lang, {LangItem::caption(&form, 75), LangItem::text(&label, 136),
                                LangItem::text(&other, 999)});
    EXPECT_EQ(form.windowTitle(), "Kestro AP");
    EXPECT_EQ(label.text(), "<b>bold</b>");
    // As plain text the tags are shown as characters. Automatic detection could take the same
    // string for markup.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(other.text(), "");
}
