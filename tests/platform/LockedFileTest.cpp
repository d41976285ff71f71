#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/LockedFile.h"
#include "tests/support/TempDir.h"

using platform::LockedFile;
namespace fs = std::filesystem;

namespace {

std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

TEST(LockedFiles, CreatingNeverOpensAnExistingFile)
{
    testsupport::TempDir dir;
    dir.write("taken.dat", "old recording");
    std::string error;
    bool exists = false;
    EXPECT_FALSE(LockedFile::createExclusive(dir / "taken.dat", &error, &exists));
    EXPECT_TRUE(exists);
    EXPECT_NE(error.find("taken.dat"), std::string::npos) << error;
    EXPECT_EQ(dir.read("taken.dat"), "old recording");

    EXPECT_FALSE(LockedFile::createExclusive(dir / "missing" / "new.dat", &error, &exists));
    EXPECT_FALSE(exists);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(LockedFiles, AFileBeingWrittenCannotBeReadSizedOrDeleted)
{
    testsupport::TempDir dir;
    const fs::path path = dir / "rec.dat";
    auto writer = LockedFile::createExclusive(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->writeAt(0, {bytesOf("abc"), bytesOf("defg")}));
    EXPECT_EQ(dir.read("rec.dat"), "abcdefg");

    EXPECT_TRUE(LockedFile::isHeldOpen(path));
    std::string error;
    EXPECT_FALSE(LockedFile::openForReading(path, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(LockedFile::sizeIfFree(path));
    EXPECT_FALSE(LockedFile::removeIfFree(path, &error));
    EXPECT_TRUE(fs::exists(path));

    ASSERT_TRUE(writer->close());
    EXPECT_FALSE(LockedFile::isHeldOpen(path));
    EXPECT_EQ(LockedFile::sizeIfFree(path), 7u);

    // Readers share the file with each other but keep deletion out.
    auto reader = LockedFile::openForReading(path);
    auto second = LockedFile::openForReading(path);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(second);
    std::array<uint8_t, 4> out{};
    EXPECT_TRUE(reader->readAt(3, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "defg");
    EXPECT_FALSE(reader->readAt(4, out));  // only three bytes there
    EXPECT_TRUE(LockedFile::isHeldOpen(path));
    EXPECT_FALSE(LockedFile::removeIfFree(path));
    reader.reset();
    second.reset();
    EXPECT_TRUE(LockedFile::removeIfFree(path, &error)) << error;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(LockedFile::isHeldOpen(path));
}

TEST(LockedFiles, ClosesOnceAndNeverTouchesAReusedDescriptor)
{
    testsupport::TempDir dir;
    auto file = LockedFile::createExclusive(dir / "once.dat");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->close());

    // The system hands the freed descriptor number to the next open.
    const int other = ::open((dir / "other").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(file->close());
    std::string error;
    EXPECT_FALSE(file->writeAt(0, {bytesOf("x")}, &error));
    EXPECT_FALSE(file->truncate(0));
    file.reset();
    EXPECT_EQ(::write(other, "still open", 10), 10);
    ::close(other);
    EXPECT_EQ(dir.read("other"), "still open");
    EXPECT_EQ(dir.read("once.dat"), "");
}
