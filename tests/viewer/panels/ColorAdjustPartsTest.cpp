/*
 * Tests two pieces that sit between a camera link and the viewer's panels. The queue tests append
 * register pairs and acknowledge them one by one, checking that order is kept and that a full
 * queue stays bounded. The picture tests split encoded pictures into datagrams and feed them to a
 * collector, which returns a result once a picture has its last fragment. Much of the checking is
 * about what remains under collection afterwards, because unfinished pictures must neither pile up
 * nor block later ones.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"
#include "viewer/link/PreviewPictureCollector.h"
#include "viewer/panels/RegisterPairQueue.h"

using common::RegisterWrite;
using viewer::link::PreviewPictureCollector;
using viewer::panels::RegisterPairQueue;

namespace {

// Gives a view into the array's own storage without copying, so the array must outlive the span.
// The callers pass arrays that live at least as long as the Add() call.
std::span<const uint8_t> bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

}  // namespace

TEST(RegisterPairQueue, HeadLeavesOnlyOnItsOwnAcknowledgement)
{
    RegisterPairQueue q;
    EXPECT_FALSE(q.Acknowledge({0x06, 1}));
    q.Append({{0x06, 1}, {0x06, 2}, {0x64, 0x57}});
    // A refused acknowledgement must leave the queue untouched. Register and value both have to
    // match the head: the first attempt names a pair that waits further back, the second a
    // register with a value that was never queued.
    EXPECT_FALSE(q.Acknowledge({0x06, 2}));  // not the head
    EXPECT_FALSE(q.Acknowledge({0x64, 1}));
    EXPECT_EQ(q.Size(), 3u);
    EXPECT_TRUE(q.Acknowledge({0x06, 1}));
    EXPECT_EQ(q.Head(), (RegisterWrite{0x06, 2}));
    EXPECT_TRUE(q.Acknowledge({0x06, 2}));
    EXPECT_TRUE(q.Acknowledge({0x64, 0x57}));
    EXPECT_TRUE(q.Empty());
    EXPECT_FALSE(q.Head());
}

TEST(RegisterPairQueue, FullQueueKeepsTheLatestValueOfItsLastRegisterOnly)
{
    RegisterPairQueue q;
    for (size_t i = 0; i < RegisterPairQueue::Capacity; ++i)
        q.Append({0x03, uint8_t(i)});
    // The filling loop stores each index as its value, so the last pair holds 199 until 0xEE
    // replaces it. The 198 just before it shows that only the final pair changed.
    q.Append({0x03, 0xEE});  // same register as the last pair: replaces it
    q.Append({0x06, 0x10});  // another register: dropped
    ASSERT_EQ(q.Size(), RegisterPairQueue::Capacity);
    EXPECT_EQ(q.Head(), (RegisterWrite{0x03, 0}));
    EXPECT_EQ(q.Pairs().back(), (RegisterWrite{0x03, 0xEE}));
    EXPECT_EQ(q.Pairs()[RegisterPairQueue::Capacity - 2], (RegisterWrite{0x03, 198}));
}

// Writes the JPEG header files into a temporary directory for each test, so a test may delete one
// without affecting the others.
class AdjustPictures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(dir.path())); }
    testsupport::TempDir dir;
};

TEST_F(AdjustPictures, CompletedPicturesDecodeForOldAndNewSizeCodes)
{
    PreviewPictureCollector pictures(dir.path());
    for (char code : {'0', 'A', 'B'}) {
        // Frame id 9 is used again for every size code. That works because a completed picture
        // leaves the collection, so the next one starts empty.
        const auto picture = testsupport::EncodeCameraPicture(code, 3);
        const auto fragments = testsupport::Shuffled(testsupport::SplitIntoFragments(picture, {.FrameId = 9}), 2);
        std::optional<PreviewPictureCollector::Completed> done;
        for (size_t i = 0; i < fragments.size(); ++i) {
            // Fragments arrive shuffled, so completion must depend on having all of them and not
            // on seeing the last one in the picture's order.
            done = pictures.Add(bytes(fragments[i]));
            EXPECT_EQ(done.has_value(), i + 1 == fragments.size()) << code;
        }
        ASSERT_TRUE(done) << code;
        EXPECT_TRUE(done->Error.isEmpty());
        EXPECT_EQ(done->Jpeg, picture.Jpeg) << code;
        EXPECT_TRUE(common::DecodeJpeg(done->Jpeg).ok());
        EXPECT_EQ(pictures.Collecting(), 0u);
    }
}

TEST_F(AdjustPictures, CompletionDropsOlderPicturesAndKeepsNewerOnes)
{
    PreviewPictureCollector pictures(dir.path());
    const auto a = testsupport::CameraPictureDatagrams('A', 1, 1);
    const auto b = testsupport::CameraPictureDatagrams('A', 2, 2);
    const auto c = testsupport::CameraPictureDatagrams('A', 3, 3);
    // A picture of a single fragment would complete at once and never stay under collection, which
    // would make the counts below meaningless.
    ASSERT_GT(a.size(), 1u);
    pictures.Add(bytes(a[0]));  // lost its other fragments
    for (size_t i = 0; i + 1 < b.size(); ++i)
        pictures.Add(bytes(b[i]));
    pictures.Add(bytes(c[0]));  // begun after b
    ASSERT_EQ(pictures.Collecting(), 3u);
    // The last fragment of b completes it, which removes b itself and the older a. Of the three
    // pictures only c remains, still able to finish from its first fragment.
    ASSERT_TRUE(pictures.Add(bytes(b.back())));
    EXPECT_EQ(pictures.Collecting(), 1u);
    std::optional<PreviewPictureCollector::Completed> done;
    for (size_t i = 1; i < c.size(); ++i)
        done = pictures.Add(bytes(c[i]));
    ASSERT_TRUE(done);
    EXPECT_TRUE(common::DecodeJpeg(done->Jpeg).ok());
    EXPECT_EQ(pictures.Collecting(), 0u);
}

TEST_F(AdjustPictures, AtMostEightPicturesUnderCollection)
{
    PreviewPictureCollector pictures(dir.path());
    std::vector<std::vector<QByteArray>> frames;
    // Ten pictures are begun with one fragment each while the limit is eight, so two have to give
    // way.
    for (uint32_t id = 1; id <= 10; ++id) {
        frames.push_back(testsupport::CameraPictureDatagrams('B', id, int(id)));
        ASSERT_GT(frames.back().size(), 1u);
        pictures.Add(bytes(frames.back()[0]));
    }
    EXPECT_EQ(pictures.Collecting(), PreviewPictureCollector::MaxPictures);
    // Frame 1 was dropped: its rest begins a new, incomplete picture.
    for (size_t i = 1; i < frames[0].size(); ++i)
        EXPECT_FALSE(pictures.Add(bytes(frames[0][i])));
    // Frame 10 is still there and completes.
    std::optional<PreviewPictureCollector::Completed> done;
    for (size_t i = 1; i < frames[9].size(); ++i)
        done = pictures.Add(bytes(frames[9][i]));
    ASSERT_TRUE(done);
    EXPECT_TRUE(common::DecodeJpeg(done->Jpeg).ok());
}

TEST_F(AdjustPictures, MissingHeaderFileDropsThePictureAndNamesTheFile)
{
    // The file is removed before the collector is built, so it is absent whether headers are read
    // early or late.
    std::filesystem::remove(dir.path() / "JpgHeader.dat");
    PreviewPictureCollector pictures(dir.path());
    const auto older = testsupport::CameraPictureDatagrams('A', 1, 1);
    pictures.Add(bytes(older[0]));
    std::optional<PreviewPictureCollector::Completed> done;
    for (const auto& d : testsupport::CameraPictureDatagrams('A', 2, 2))
        done = pictures.Add(bytes(d));
    // A failed picture still yields a result, with an empty Jpeg and an Error. It also clears the
    // older unfinished picture, just as a successful one does.
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->Jpeg.isEmpty());
    EXPECT_TRUE(done->Error.contains("JpgHeader.dat")) << done->Error.toStdString();
    EXPECT_EQ(pictures.Collecting(), 0u);
}

TEST_F(AdjustPictures, DatagramsThatAreNoFragmentsAreIgnored)
{
    PreviewPictureCollector pictures(dir.path());
    QByteArray status(32, 0);
    status[0] = 0x21;
    status[1] = char(0x91);
    // A real fragment cut to 40 bytes starts like a valid one, so it has to be turned away for its
    // length.
    QByteArray shortFragment = testsupport::CameraPictureDatagrams('A', 1)[0].left(40);
    for (const auto& d : {status, shortFragment, QByteArray()})
        EXPECT_FALSE(pictures.Add(bytes(d)));
    EXPECT_EQ(pictures.Collecting(), 0u);
}
