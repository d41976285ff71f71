/*
 * Checks how recording files get their names and come into being. TimeText turns a date and time
 * into the stem, and CreateRecordingFile makes an empty file from folder, stem and extension and
 * holds it open. A taken name leads to the next free suffix, and a failure comes back in the
 * result as a path and an error text without a file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QDateTime>

#include "platform/LockedFile.h"
#include "viewer/recording/RecordingFiles.h"
#include "tests/support/TempDir.h"

using namespace viewer::recording;
namespace fs = std::filesystem;

TEST(RecordingFiles, NamedAfterTheLocalTime)
{
    EXPECT_EQ(TimeText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "2024-03-05-14-07-09");
    EXPECT_EQ(TimeText(QDateTime(QDate(2005, 12, 31), QTime(0, 0, 0))), "2005-12-31-00-00-00");
}

TEST(RecordingFiles, RecordingsStartedInTheSameSecondGetFilesOfTheirOwn)
{
    testsupport::TempDir dir;
    const std::string stem = "2024-03-05-14-07-09";
    auto first = CreateRecordingFile(dir.path(), stem, ".dat");
    auto second = CreateRecordingFile(dir.path(), stem, ".dat");
    // Takes the name the third recording would get next, so that one has to step on to "_4" and
    // leave this content alone.
    dir.write(stem + "_3.dat", "someone else's");
    auto third = CreateRecordingFile(dir.path(), stem, ".dat");
    ASSERT_TRUE(first.File && second.File && third.File);
    EXPECT_EQ(first.Path, dir / (stem + ".dat"));
    EXPECT_EQ(second.Path, dir / (stem + "_2.dat"));
    EXPECT_EQ(third.Path, dir / (stem + "_4.dat"));
    EXPECT_EQ(dir.read(stem + "_3.dat"), "someone else's");
    // The three results are still alive here, and with them the open files that isHeldOpen looks
    // for.
    for (const auto* made : {&first, &second, &third}) {
        EXPECT_TRUE(made->Error.empty());
        EXPECT_TRUE(platform::LockedFile::isHeldOpen(made->Path));
        EXPECT_EQ(fs::file_size(made->Path), 0u);
    }
}

TEST(RecordingFiles, AFolderThatCannotTakeTheFileGivesThePathAndTheReason)
{
    testsupport::TempDir dir;
    const auto made = CreateRecordingFile(dir / "gone", "2024-03-05-14-07-09", ".dat");
    EXPECT_FALSE(made.File);
    EXPECT_EQ(made.Path, dir / "gone" / "2024-03-05-14-07-09.dat");
    EXPECT_NE(made.Error.find("No such file"), std::string::npos) << made.Error;
}
