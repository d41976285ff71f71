/*
 * Exercises LockedFile on real files: exclusive creation, locks between writers and readers,
 * closing, and copying byte ranges. Several handles are opened on one path within this process, so
 * the tests rely on the locks excluding other handles here as well as other processes. A handle
 * gives up its file on close or when its owner is reset, and the tests do one of these before
 * expecting the path to be free. TempDir's own read and write take no part in the locking and
 * serve to look at the bytes from outside.
 */
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/LockedFile.h"
#include "tests/support/TempDir.h"

using platform::LockedFile;
namespace fs = std::filesystem;

namespace {

// The span borrows the text. A temporary string may be passed as long as the span is used within
// the same full expression, as the calls below do.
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

    // Uses the flag that the first call left true, so this also proves that a failure for another
    // reason sets it back to false.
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
    // The pieces are written end to end from the offset, giving seven bytes: "abc" at 0 and "defg"
    // at 3.
    ASSERT_TRUE(writer->writeAt(0, {bytesOf("abc"), bytesOf("defg")}));
    EXPECT_EQ(dir.read("rec.dat"), "abcdefg");

    EXPECT_TRUE(LockedFile::isHeldOpen(path));
    std::string error;
    EXPECT_FALSE(LockedFile::openForReading(path, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // No size is given while the writer holds the file, since it could still change. After close
    // the same call returns 7.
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
    // From offset 4 just "efg" is left, and a read that can't fill the whole buffer counts as
    // failed.
    EXPECT_FALSE(reader->readAt(4, out));  // only three bytes there
    EXPECT_TRUE(LockedFile::isHeldOpen(path));
    EXPECT_FALSE(LockedFile::removeIfFree(path));
    // Both readers have to go, as either one alone would still block the removal.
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
    // POSIX hands out the lowest free number, so this descriptor takes over the one just closed.
    // If the second close or the reset closed by number again, the write to "other" below would
    // fail.
    ASSERT_GE(other, 0);
    EXPECT_TRUE(file->close());
    std::string error;
    // After close, writing and cutting are refused. Sent to the old number, they would have landed
    // in "other".
    EXPECT_FALSE(file->writeAt(0, {bytesOf("x")}, &error));
    EXPECT_FALSE(file->truncate(0));
    file.reset();
    EXPECT_EQ(::write(other, "still open", 10), 10);
    ::close(other);
    EXPECT_EQ(dir.read("other"), "still open");
    EXPECT_EQ(dir.read("once.dat"), "");
}

TEST(LockedFiles, AWriterHoldsAnExistingFileWithItsBytesUntilItCutsThem)
{
    testsupport::TempDir dir;
    dir.write("x.avi", "earlier");
    // Both flags start true, so finding them false shows that the call set them.
    bool busy = true, created = true;
    auto first = LockedFile::openForWriting(dir / "x.avi", nullptr, &busy, &created);
    ASSERT_TRUE(first);
    EXPECT_FALSE(busy);
    EXPECT_FALSE(created);
    EXPECT_EQ(dir.read("x.avi"), "earlier");

    // A second writer, in this process too, is refused and changes nothing.
    std::string error;
    EXPECT_FALSE(LockedFile::openForWriting(dir / "x.avi", &error, &busy));
    EXPECT_TRUE(busy);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(LockedFile::openForReading(dir / "x.avi"));
    // Opening kept the seven old bytes, and writing three over them would leave "newlier". The cut
    // has to come first.
    EXPECT_TRUE(first->truncate(0));
    ASSERT_TRUE(first->writeAt(0, {bytesOf("new")}));
    first.reset();
    EXPECT_EQ(dir.read("x.avi"), "new");

    auto made = LockedFile::openForWriting(dir / "y.avi", nullptr, &busy, &created);
    ASSERT_TRUE(made);
    EXPECT_TRUE(created);
    // A missing folder is a failure but not a busy file, so callers can tell when waiting might
    // help.
    EXPECT_FALSE(LockedFile::openForWriting(dir / "missing" / "z.avi", &error, &busy));
    EXPECT_FALSE(busy);
}

// Copies go inside the kernel where the offsets share their place in a page,
// through a buffer where they do not or where the file systems differ (a
// source in /dev/shm, tmpfs, and a target in the test folder): the bytes
// come out the same every way, and a source that ends early says so.
TEST(LockedFiles, CopiesAByteRangeWhereverItLies)
{
    testsupport::TempDir dir;
    // The odd 123 bytes make the length no multiple of a page, so the full copy ends in a partial
    // one.
    std::string bytes(3 * 1024 * 1024 + 123, '\0');
    // The first term repeats every 256 bytes, and the shifted index changes it every 512, so a
    // block copied from the wrong offset shows up.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    std::vector<fs::path> sources{dir / "source"};
    // The process number keeps test runs going on at the same time out of each other's file.
    const fs::path shm = fs::path("/dev/shm") / ("kestro-copy-" + std::to_string(::getpid()));
    if (fs::is_directory("/dev/shm"))
        sources.push_back(shm);
    for (const fs::path& path : sources) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    struct Case {
        uint64_t from, to, length;
    };
    // The second row shares its place in a page, 12 and 12. In the third, offset 4796 lies 700
    // bytes into a 4096-byte page and the target 12, so the offsets do not match.
    const Case cases[] = {{0, 0, bytes.size()}, {12, 12, 2 * 1024 * 1024}, {4096 + 700, 12, 1500000},
                          {77, 3, 5}};
    for (const fs::path& path : sources) {
        auto source = LockedFile::openForReading(path);
        ASSERT_TRUE(source);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << path << " " << c.from << " -> " << c.to);
            // The previous case left its target behind, and createExclusive refuses an existing
            // file.
            fs::remove(dir / "target");
            auto target = LockedFile::createExclusive(dir / "target");
            ASSERT_TRUE(target);
            // The filler ahead of the target offset must still be there afterwards, which catches
            // a copy that starts too early.
            ASSERT_TRUE(target->writeAt(0, {bytesOf(std::string(c.to, 'h'))}));
            std::string error;
            EXPECT_EQ(target->copyFrom(*source, c.from, c.to, c.length, &error), c.length) << error;
            target.reset();
            EXPECT_TRUE(dir.read("target") == std::string(c.to, 'h') + bytes.substr(c.from, c.length));
        }
        auto target = LockedFile::createExclusive(dir / "short");
        std::string error;
        // Ten bytes remain at this offset, so a request for 100 returns 10 and sets the error.
        EXPECT_EQ(target->copyFrom(*source, bytes.size() - 10, 0, 100, &error), 10u);
        EXPECT_NE(error.find("ended"), std::string::npos) << error;
        target.reset();
        fs::remove(dir / "short");
    }
    fs::remove(shm);
}

// A copy that a write stops (here: the file size limit) says how far it got,
// in the kernel and through the buffer alike; those bytes are right.
TEST(LockedFiles, ACopyThatAWriteStopsSaysHowFarItGot)
{
    testsupport::TempDir dir;
    std::string bytes(2 * 1024 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + (i >> 12));
    dir.write("source", bytes);
    auto source = LockedFile::openForReading(dir / "source");
    ASSERT_TRUE(source);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Exceeding the size limit raises SIGXFSZ, which ends the process by default. Ignored, the
    // write fails with an error that the copy can report.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    // With the target at 0, offset 0 shares its place in a page and 100 does not, so the two
    // rounds take the two ways of copying.
    for (const uint64_t from : {uint64_t(0), uint64_t(100)}) {
        SCOPED_TRACE(from);
        fs::remove(dir / "target");
        auto target = LockedFile::createExclusive(dir / "target");
        ASSERT_TRUE(target);
        // Lowers the soft limit alone. The hard limit stays as it was, so an unprivileged process
        // can raise the soft one again.
        const rlimit limit{1500000, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const uint64_t copied = target->copyFrom(*source, from, 0, bytes.size() - from, &error);
        // Restored before the checks, so that nothing else the test run writes meets the limit.
        setrlimit(RLIMIT_FSIZE, &before);
        // An upper bound, because a copy may stop short of the limit. Whatever count it returns,
        // that many bytes must match the source.
        EXPECT_LE(copied, 1500000u);
        EXPECT_FALSE(error.empty());
        target.reset();
        EXPECT_TRUE(dir.read("target").substr(0, copied) == bytes.substr(from, copied));
    }
    std::signal(SIGXFSZ, signal);
}
