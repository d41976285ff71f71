/*
 * Checks how names written with backslashes resolve to paths below a base folder, and how the
 * program folder is found and folders are created. The tests build small trees in a temporary
 * directory and compare whole paths, so the spelling of the result counts too.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

TEST(Paths, ExistingComponentsMatchWithoutCaseMissingOnesKeepTheirSpelling)
{
    TempDir dir;
    dir.write("Data/Site.ini", "x");
    EXPECT_EQ(platform::resolveUnder(dir.path(), "DATA\\site.ini"), dir / "Data/Site.ini");
    EXPECT_EQ(platform::resolveUnder(dir.path(), "DATA\\InfoServer.txt"), dir / "Data/InfoServer.txt");
    EXPECT_EQ(platform::resolveUnder(dir.path(), "System\\BlackJpeg.jpg"), dir / "System/BlackJpeg.jpg");
}

// Names that are not valid text must not all match each other.
TEST(Paths, OnlyAsciiLettersFoldWhenNamesAreNotText)
{
    TempDir dir;
    dir.write("Data/\xff\xfe.ini", "x");
    // The stored name has these two bytes in the other order. Decoding both names to replacement
    // characters would make them equal and return the wrong file.
    EXPECT_EQ(platform::resolveUnder(dir.path(), "DATA\\\xfe\xff.ini"), dir / "Data/\xfe\xff.ini");
    EXPECT_EQ(platform::resolveUnder(dir.path(), "data\\\xff\xfe.INI"), dir / "Data/\xff\xfe.ini");
    dir.write("\xc3\xa9t\xc3\xa9", "x");
    EXPECT_EQ(platform::resolveUnder(dir.path(), "\xc3\x89T\xc3\x89"), dir / "\xc3\x89T\xc3\x89");
}

TEST(Paths, NeverLeavesTheBaseFolder)
{
    TempDir dir;
    // Both parent steps are dropped at the base, and the remaining components are appended below
    // it.
    EXPECT_EQ(platform::resolveUnder(dir.path(), "..\\..\\etc\\passwd"), dir / "etc/passwd");
}

TEST(Paths, ProgramFolderFollowsTheTestVariable)
{
    TempDir dir;
    setenv("KESTRO_PROGRAM_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(platform::programFolder(), dir.path());
    unsetenv("KESTRO_PROGRAM_DIR");
    EXPECT_NE(platform::programFolder(), dir.path());
}

TEST(Paths, FolderThatCannotBeCreatedNamesTheCause)
{
    TempDir dir;
    dir.write("file", "x");
    std::string error;
    EXPECT_FALSE(platform::ensureFolder(dir / "file/sub", &error));
    EXPECT_NE(error.find("file/sub"), std::string::npos);
    EXPECT_TRUE(platform::ensureFolder(dir / "a/b/c"));
}
