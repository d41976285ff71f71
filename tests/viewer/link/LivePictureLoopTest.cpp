/*
 * Feeds picture fragments into a LivePictureLoop and follows which pictures it completes, drops or
 * keeps collecting. The fixture passes datagrams to File; when one completes a picture, its frame
 * id is noted, the picture is rebuilt and decoded, and then it is released. The order in which
 * pictures first arrived decides what goes, not their frame ids. The last test needs no pictures
 * and checks the arithmetic of the request interval.
 */
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"
#include "viewer/link/LivePictureLoop.h"

using testsupport::TempDir;
using viewer::link::LivePictureLoop;
using viewer::link::StampDevice;

namespace {

// A view of the array's bytes, not a copy: the array must outlive the use of the span.
std::span<const uint8_t> bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

class LivePictureLoopTest : public ::testing::Test {
protected:
    // Runs after the loop member was constructed, so the header files appear once the loop exists
    // but before the first Rebuild needs them.
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(dir.path())); }
    // Files the datagrams in order; the frame ids of the pictures each one
    // completed.
    std::vector<uint32_t> file(const std::vector<QByteArray>& datagrams)
    {
        std::vector<uint32_t> completed;
        for (const auto& d : datagrams) {
            const auto filed = loop.File(bytes(d), {});
            if (filed.Completed) {
                completed.push_back(filed.Completed->FrameId());
                // The rebuild comes before Release, while the picture is still held. Code 'A' also
                // serves for the 'B' pictures here, as both use the same header file and offset.
                shown.push_back(common::DecodeJpeg(loop.Rebuild('A', *filed.Completed)).ok());
                loop.Release(filed.Completed);
            }
        }
        return completed;
    }
    TempDir dir;
    LivePictureLoop loop{dir.path()};
    std::vector<bool> shown;
};

}  // namespace

TEST_F(LivePictureLoopTest, ThePictureCompletesWithItsLastFragmentWhateverTheOrder)
{
    const auto fragments = testsupport::CameraPictureDatagrams('B', 5, 3);
    const int n = int(fragments.size());
    ASSERT_GE(n, 3);
    // The final fragment first, then the first: the count is known early.
    EXPECT_EQ(file(testsupport::Arrange(fragments, {n, 1})), std::vector<uint32_t>{});
    for (int i = 2; i < n - 1; ++i)
        EXPECT_EQ(file(testsupport::Arrange(fragments, {i})), std::vector<uint32_t>{});
    EXPECT_EQ(file(testsupport::Arrange(fragments, {n - 1})), std::vector<uint32_t>{5});
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_EQ(loop.Collecting(), 0u);
}

TEST_F(LivePictureLoopTest, ACompletedPictureTakesTheOlderOnesWithItAndLeavesTheNewer)
{
    const auto seven = testsupport::CameraPictureDatagrams('A', 7, 1);
    const auto eight = testsupport::CameraPictureDatagrams('A', 8, 2);
    const auto nine = testsupport::CameraPictureDatagrams('A', 9, 3);
    // 7 first arrived, then 8, then 9; 8 completes before the others.
    EXPECT_TRUE(file({seven[0], eight[0], nine[0]}).empty());
    EXPECT_EQ(file(std::vector<QByteArray>(eight.begin() + 1, eight.end())), std::vector<uint32_t>{8});
    EXPECT_EQ(loop.FrameIds(), std::vector<uint32_t>{9});

    // A late fragment of picture 8 starts a collector of its own at the end;
    // picture 9 arrived before it, so its completion leaves it, and picture
    // 10, which arrived after it, takes it away.
    file({eight[1]});
    EXPECT_EQ(loop.FrameIds(), (std::vector<uint32_t>{9, 8}));
    // Picture 8 stays although its id is lower: its new collector began after that of 9, and a
    // completion removes only what came before it.
    EXPECT_EQ(file(std::vector<QByteArray>(nine.begin() + 1, nine.end())), std::vector<uint32_t>{9});
    EXPECT_EQ(loop.FrameIds(), std::vector<uint32_t>{8});
    const auto ten = testsupport::CameraPictureDatagrams('A', 10, 4);
    EXPECT_EQ(file(ten), std::vector<uint32_t>{10});
    EXPECT_EQ(loop.Collecting(), 0u);
}

TEST_F(LivePictureLoopTest, PicturesThatNeverCompleteAreCappedOldestFirst)
{
    for (uint32_t id = 1; id <= 100; ++id)
        file({testsupport::CameraPictureDatagrams('A', id, 0)[0]});
    const auto ids = loop.FrameIds();
    ASSERT_EQ(ids.size(), LivePictureLoop::MaxPictures);
    // With a cap of 10, ids 91 to 100 would be left: 100 - 10 + 1 = 91. The first to arrive are
    // the first to be dropped.
    EXPECT_EQ(ids.front(), 100u - LivePictureLoop::MaxPictures + 1);
    EXPECT_EQ(ids.back(), 100u);
}

TEST_F(LivePictureLoopTest, ADamagedPictureStillCompletesAndFailsToDecode)
{
    auto fragments = testsupport::CameraPictureDatagrams('A', 3, 0);
    fragments[1][500] = char(0xFF);
    fragments[1][501] = char(0xD9);  // an end of picture in the middle of the data
    // Completion depends on the fragments being there, not on their content. The damage shows up
    // only when the picture is decoded.
    EXPECT_EQ(file(fragments), std::vector<uint32_t>{3});
    EXPECT_EQ(shown, std::vector<bool>{false});
}

TEST(LivePictureInterval, TimeOutsLengthenAndPicturesShortenDownToTheFloor)
{
    int interval = LivePictureLoop::FloorIntervalMs;
    // Each time-out adds 200 ms: 800, 1000, 1200, 1400. Each picture takes 200 off again until the
    // floor of 800 holds, which the two repeated values below show.
    for (int i = 0; i < 3; ++i)
        interval = LivePictureLoop::IntervalAfterTimeout(interval);
    EXPECT_EQ(interval, 1400);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(interval = LivePictureLoop::IntervalAfterPicture(interval));
    EXPECT_EQ(seen, (std::vector<int>{1200, 1000, 800, 800, 800}));
}
