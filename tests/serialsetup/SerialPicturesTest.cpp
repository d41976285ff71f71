// Picture frames over a real pseudo-terminal: the fake serial camera serves
// libjpeg-turbo pictures, the port's data events feed the collector, and
// each completed frame is decoded as a picture window would.
#include <vector>

#include <gtest/gtest.h>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/DecodeFrame.h"
#include "serialsetup/FrameCollector.h"
#include "serialsetup/ImageFrame.h"
#include "serialsetup/SerialLink.h"
#include "tests/support/FakeSerialPictures.h"

using serialsetup::DecodedFrame;
using serialsetup::FrameCollector;
using testsupport::BadFrame;
using testsupport::FakeSerialCamera;
using testsupport::FakeSerialPictures;
using testsupport::SerialPictureOptions;

namespace {

// The camera in image mode and a port that collects frames from its data
// events, requesting the next at once while `continuous` is set.
class SerialPicturesTest : public ::testing::Test {
protected:
    explicit SerialPicturesTest(int rate = 921600) : camera(options(rate)), pictures(camera)
    {
        port.setDevice(QString::fromStdString(camera.path()));
        port.setBaud(rate);
        port.open();
        serialsetup::ImageModeCommand(port, true);
        // The answer to the mode command is awaited and thrown away before the handler is set;
        // otherwise its nine bytes would reach the collector as the start of a picture.
        platform::pumpUntil([&] { return camera.imageMode() && port.InBuffUsed() >= 9; }, 3000);
        port.FlushInBuffer();
        port.setOnTriggerAvail([this](int count) { dataEvent(count); });
    }
    // The collector and results are destroyed before the port, so the handler must be gone before
    // an event during teardown could use them.
    ~SerialPicturesTest() override { port.setOnTriggerAvail({}); }

    static FakeSerialCamera::Options options(int rate)
    {
        FakeSerialCamera::Options o;
        o.rate = rate;
        return o;
    }

    // The code is kept because DecodeFrame needs it again when the frame has arrived.
    void request(uint8_t code = serialsetup::kPicture320x240)
    {
        requestCode = code;
        port.PutString(serialsetup::PictureRequest(code));
        collector.startFrame();
    }

    void dataEvent(int count)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        port.GetBlock(bytes);
        received += bytes.size();
        // The new bytes are handed over once; the calls without an argument work on what the
        // collector still holds until it needs more. Each step other than NeedMore adds one
        // result, good or bad, so results.size() is the count that the waits rely on.
        for (auto step = collector.collect(bytes); step != FrameCollector::Step::NeedMore;
             step = collector.collect()) {
            if (step == FrameCollector::Step::FrameReady)
                results.push_back(serialsetup::DecodeFrame(collector.frame(), requestCode, lastSize));
            else
                results.push_back({});  // too long for a frame: counted, nothing shown
            // A frame that isn't shown leaves the last good size in place for the next decode.
            if (results.back().shown())
                lastSize = results.back().Size;
            // The test sends the first request and each result short of the target sends one more:
            // with wanted at 4, three come from here and four in all.
            if (continuous && int(results.size()) < wanted)
                request(requestCode);
        }
    }

    bool waitForFrames(int count)
    {
        return platform::pumpUntil([&] { return int(results.size()) >= count; }, 10000);
    }

    int shownCount() const
    {
        int shown = 0;
        for (const auto& r : results)
            shown += r.shown();
        return shown;
    }

    FakeSerialCamera camera;
    FakeSerialPictures pictures;
    platform::ComPort port;
    FrameCollector collector;
    uint8_t requestCode = serialsetup::kPicture320x240;
    QSize lastSize;
    bool continuous = false;
    int wanted = 0;
    size_t received = 0;
    std::vector<DecodedFrame> results;
};

// The lower rate stretches a frame out in time, so that a stop request can arrive while it is
// still being sent.
class PacedPicturesTest : public SerialPicturesTest {
protected:
    PacedPicturesTest() : SerialPicturesTest(57600) {}
};

}  // namespace

TEST_F(SerialPicturesTest, EachRequestBringsOnePictureOfItsSize)
{
    pictures.setOptions({.markT = true});
    const std::pair<uint8_t, QSize> sizes[] = {{0x40, {640, 480}}, {0x41, {320, 240}}, {0x42, {160, 120}}};
    for (const auto& [code, size] : sizes) {
        const size_t before = results.size();
        request(code);
        // Must end the test on failure, because results.back() below needs at least one entry.
        ASSERT_TRUE(waitForFrames(int(before) + 1));
        const DecodedFrame& got = results.back();
        ASSERT_EQ(got.Result, DecodedFrame::Outcome::Picture) << got.Error.toStdString();
        EXPECT_EQ(got.Picture.size(), size);
        EXPECT_TRUE(got.Marked);
        EXPECT_EQ(got.StampText, QStringLiteral("2004/02/25 Wed. 13:45:30"));
    }
    platform::pumpFor(50);
    EXPECT_EQ(results.size(), 3u) << "no frame without a request";
    EXPECT_EQ(pictures.framesSent(), 3);
}

TEST_F(SerialPicturesTest, StreamingWithTheMarkerSplitAcrossWrites)
{
    // The end marker straddles two writes in every frame.
    const size_t frameSize = testsupport::SerialPictureFrame(0x41).size();
    // All but the last two bytes go out first and those two follow 15 ms later, so the collector
    // has to remember a marker begun in an earlier block.
    pictures.setOptions({.pieces = {frameSize - 2, 2}, .pieceGapMs = 15});
    continuous = true;
    wanted = 4;
    request();
    ASSERT_TRUE(waitForFrames(4));
    platform::pumpFor(50);
    EXPECT_EQ(results.size(), 4u);
    EXPECT_EQ(shownCount(), 4);
    // Nothing was lost and nothing came twice: the bytes received are exactly four whole frames.
    EXPECT_EQ(received, 4 * frameSize);
}

TEST_F(SerialPicturesTest, BadFramesAreCountedNotShownAndTheStreamGoesOn)
{
    // Six bad frames and a good one at the end. Bad ones count as results too, so each triggers
    // the next request; if one stalled the stream, the wait for seven would run out.
    pictures.addBadFrames({BadFrame::WrongToken, BadFrame::ZeroLength, BadFrame::LengthTooLarge,
                           BadFrame::LengthPastData, BadFrame::CorruptJpeg, BadFrame::HugeDimensions,
                           BadFrame::None});
    continuous = true;
    wanted = 7;
    request();
    ASSERT_TRUE(waitForFrames(7));
    EXPECT_EQ(shownCount(), 1);
    EXPECT_TRUE(results.back().shown());
}

TEST_F(SerialPicturesTest, ALongRunWithoutMarkerIsDroppedAndLaterFramesAreWhole)
{
    pictures.addBadFrames({BadFrame::NoMarker});
    request();
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_FALSE(results[0].shown());
    // What followed the dropped part is no frame either; a new request
    // starts afresh once the line is quiet.
    platform::pumpUntil([&] { return received >= 300 * 1024; }, 10000);
    collector.dropQueued();
    // Counted only now, because the bytes after the dropped part may have added results of their
    // own.
    const size_t before = results.size();
    request();
    ASSERT_TRUE(waitForFrames(int(before) + 1));
    EXPECT_TRUE(results.back().shown());
}

TEST_F(PacedPicturesTest, StopRequestEndsAFrameInProgress)
{
    pictures.setOptions({.paced = true});
    request(serialsetup::kPicture320x240);
    ASSERT_TRUE(platform::pumpUntil([&] { return received > 0; }, 5000));
    serialsetup::StopRequest(port, true);
    // Quiet for a while: the camera sent no more.
    size_t seen = 0;
    // Bytes already under way may still arrive after the stop, so the loop ends only when a full
    // 150 ms brings nothing new.
    do {
        seen = received;
        platform::pumpFor(150);
    } while (received != seen);
    // Fewer bytes than one frame, and no result, show that the picture was cut off and not merely
    // finished.
    EXPECT_LT(received, testsupport::SerialPictureFrame(0x41).size());
    EXPECT_TRUE(results.empty());
}
