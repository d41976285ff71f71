/*
 * Writes small list files into a temporary directory and checks the string lists read back from
 * them. A parameterised test covers line splitting and text decoding; two plain tests cover the
 * lists used when a file is missing and the files that take their place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/CategoryList.h"
#include "serialsetup/ListFiles.h"
#include "tests/support/TempDir.h"

using namespace serialsetup;
using testsupport::TempDir;

namespace {

struct ListCase {
    const char* name;
    std::string bytes;
    QStringList entries;
};

class ListFileLines : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(ListFileLines, SplitIntoEntries)
{
    TempDir dir;
    dir.write("list.txt", GetParam().bytes);
    const auto entries = readListFile(dir / "list.txt");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, GetParam().entries);
}

// A line end closes an entry instead of separating two, so "A\r\nB\r\n" gives two entries and not
// an empty third. The lone byte E9 is not valid UTF-8, so that case must come back through the
// Latin-1 reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileLines,
    ::testing::Values(
        ListCase{"CrLfAndFinalNewline", "A\r\nB\r\n", {"A", "B"}},
        ListCase{"NoFinalNewline", "A\nB", {"A", "B"}},
        ListCase{"EmptyLineIsAnEntry", "\r\nA\r\n\r\nB\r\n", {"", "A", "", "B"}},
        ListCase{"BareCarriageReturns", "A\rB\r", {"A", "B"}},
        ListCase{"BlanksKept", " A \r\n", {" A "}},
        ListCase{"EmptyFile", "", {}},
        ListCase{"Utf8", "Caf\xc3\xa9\r\n", {QString::fromUtf8("Café")}},
        ListCase{"Latin1Fallback", "Caf\xe9\r\n", {QString::fromUtf8("Café")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListFiles, MissingFilesGiveTheBuiltInLists)
{
    TempDir dir;
    // A missing file gives no value, unlike an empty file, which gives an empty list.
    EXPECT_FALSE(readListFile(dir / "none.txt").has_value());
    EXPECT_EQ(infoServerEntries(dir.path()), QStringList({"", "USA Server", "Taiwan Server"}));
    const QStringList categories = categoryEntries(dir.path());
    // The size is asserted first because the indexes below would otherwise run past a short list.
    ASSERT_EQ(categories.size(), common::kCategoryCount);
    EXPECT_EQ(categories[2], "General");
    EXPECT_EQ(categories[154], "Movers");
    EXPECT_EQ(categories[156], "Movers");
}

TEST(ListFiles, FilesReplaceTheBuiltInListsAndAreFoundInAnyCase)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "data");
    // Both names differ in case from those used in the other half of the test, and one lies in a
    // subdirectory.
    dir.write("data/infoserver.TXT", "Home\r\nOffice\r\n");
    dir.write("CATEGORY.dat", "One\r\nTwo\r\n");
    EXPECT_EQ(infoServerEntries(dir.path()), QStringList({"Home", "Office"}));
    EXPECT_EQ(categoryEntries(dir.path()), QStringList({"One", "Two"}));
}
