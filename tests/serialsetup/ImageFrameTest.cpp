// Picture frames from the serial line: collecting them from data events and
// decoding them into stamped pictures, with real libjpeg-turbo pictures.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "serialsetup/ActivityLamps.h"
#include "serialsetup/DecodeFrame.h"
#include "serialsetup/FrameCollector.h"
#include "serialsetup/ImageFrame.h"
#include "serialsetup/QuietLineWait.h"
#include "tests/support/FakeSerialPictures.h"

using serialsetup::DecodedFrame;
using serialsetup::DecodeFrame;
using serialsetup::FrameCollector;
using testsupport::BadFrame;
using testsupport::SerialPictureFrame;

namespace {

using Bytes = std::vector<uint8_t>;
using Outcome = DecodedFrame::Outcome;

Bytes bytesOf(const std::string& s)
{
    return {s.begin(), s.end()};
}

// FrameCollector hands out frames without their end marker, so frames built by the fake lose those
// four bytes before they go straight to the decoder. The input must hold at least four bytes.
Bytes beforeMarker(const Bytes& frame)
{
    return {frame.begin(), frame.end() - 4};
}

// Feeds the events in turn; returns each completed frame and what was queued
// behind it.
struct Collected {
    std::vector<Bytes> frames;
    std::vector<int> lengths;
    int overflows = 0;
    // Bytes still waiting behind the last completed frame, measured before the next frame is
    // started.
    size_t queuedAfterLast = 0;
};

// Hands each event in once, then calls collect() without data until it needs more, because one
// event can complete several frames. Without the inner loop a second frame would wait for the next
// event.
Collected collectAll(FrameCollector& collector, const std::vector<Bytes>& events)
{
    Collected out;
    for (const auto& event : events) {
        for (auto step = collector.collect(event); step != FrameCollector::Step::NeedMore;
             step = collector.collect()) {
            // An overflow yields no frame to copy, so the loop just goes on with what is still
            // queued.
            if (step == FrameCollector::Step::Overflow) {
                ++out.overflows;
                continue;
            }
            // The bytes are copied out before startFrame() begins the next frame in the collector.
            const auto frame = collector.frame();
            out.frames.emplace_back(frame.begin(), frame.end());
            out.lengths.push_back(collector.length());
            out.queuedAfterLast = collector.queued();
            collector.startFrame();
        }
    }
    return out;
}

}  // namespace

TEST(FrameCollector, FindsFramesAcrossAndWithinDataEvents)
{
    struct Case {
        const char* what;
        std::vector<Bytes> events;
        std::vector<Bytes> frames;
        size_t queuedAfterLast;
    };
    const Bytes header = bytesOf("DUNEL_OK");
    const std::vector<Case> cases = {
        {"marker split over two events", {bytesOf("DUNEL_OK+-"), bytesOf("*/")}, {header}, 0},
        {"marker split one byte at a time", {bytesOf("DUNEL_OK+"), bytesOf("-"), bytesOf("*"), bytesOf("/")}, {header}, 0},
        {"bytes behind the marker stay queued", {bytesOf("AB+-*/CD")}, {bytesOf("AB")}, 2},
        {"two frames in one event", {bytesOf("AB+-*/CD+-*/")}, {bytesOf("AB"), bytesOf("CD")}, 0},
        {"a repeated start does not hide the marker", {bytesOf("A++-+-*/")}, {bytesOf("A++-")}, 0},
        {"a broken marker is data", {bytesOf("A+-*x+-"), bytesOf("x+-*/")}, {bytesOf("A+-*x+-x")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameCollector collector;
        const Collected got = collectAll(collector, c.events);
        EXPECT_EQ(got.frames, c.frames);
        EXPECT_EQ(got.queuedAfterLast, c.queuedAfterLast);
        EXPECT_EQ(got.overflows, 0);
    }
}

TEST(FrameCollector, TailBehindAMarkerStartsTheNextFrameOnTheNextCall)
{
    FrameCollector collector;
    // append() only queues the bytes; the frame is looked for when collect() is called.
    collector.append(bytesOf("AB+-*/CD"));
    ASSERT_EQ(collector.collect(), FrameCollector::Step::FrameReady);
    EXPECT_EQ(collector.length(), 5);  // the frame and three marker bytes, as the status bar counts
    collector.startFrame();
    // "CD" was left behind the first marker, so the frame completed by this event must be "CDE"
    // and not "E".
    collector.append(bytesOf("E+-*/"));
    ASSERT_EQ(collector.collect(), FrameCollector::Step::FrameReady);
    const auto frame = collector.frame();
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), bytesOf("CDE"));
}

TEST(FrameCollector, LargestValidFrameFitsAndOneByteMoreOverflows)
{
    const Bytes largest = [] {
        // The marker counts towards the limit: kMaxFrameSize - 4 data bytes and 4 marker bytes
        // fill it exactly.
        Bytes b(serialsetup::kMaxFrameSize - 4, 'x');
        b.insert(b.end(), {'+', '-', '*', '/'});
        return b;
    }();
    {
        FrameCollector collector;
        const Collected got = collectAll(collector, {largest});
        ASSERT_EQ(got.frames.size(), 1u);
        EXPECT_EQ(got.frames[0].size(), serialsetup::kMaxFrameSize - 4);
        EXPECT_EQ(got.overflows, 0);
    }
    {
        // One byte more: what came is dropped, collecting goes on, and the
        // next frame is whole.
        Bytes tooLong(serialsetup::kMaxFrameSize + 1, 'x');
        tooLong.insert(tooLong.end(), {'+', '-', '*', '/'});
        FrameCollector collector;
        collector.append(tooLong);
        ASSERT_EQ(collector.collect(), FrameCollector::Step::Overflow);
        EXPECT_EQ(collector.dropped(), serialsetup::kMaxFrameSize);
        collector.startFrame();
        // Removes that remainder; otherwise it would complete a frame holding a single "x" before
        // the expected one.
        collector.dropQueued();
        const Collected got = collectAll(collector, {bytesOf("DUNEL_OK+-*/")});
        ASSERT_EQ(got.frames.size(), 1u);
        EXPECT_EQ(got.frames[0], bytesOf("DUNEL_OK"));
    }
    {
        // A marker begun right at the overflow does not survive it.
        Bytes b(serialsetup::kMaxFrameSize - 2, 'x');
        b.insert(b.end(), {'+', '-', '*', '/', 'y', 'y', '+', '-', '*', '/'});
        FrameCollector collector;
        const Collected got = collectAll(collector, {b});
        EXPECT_EQ(got.overflows, 1);
        ASSERT_EQ(got.frames.size(), 1u);
        EXPECT_EQ(got.frames[0], bytesOf("*/yy"));
    }
}

TEST(FrameCollector, SameFramesWhateverTheEventSizesAndWayIn)
{
    // A real frame, a frame full of false marker starts, an overflowing run
    // with a marker begun at its end, and a marker left unfinished at the end.
    const Bytes picture = beforeMarker(SerialPictureFrame(0x41));
    // Holds each partial form of the marker and ends in "+-*", directly before the real marker,
    // where a matcher that restarts wrongly would miss it.
    const Bytes falseStarts = bytesOf("A+B+-C+-*D++-*E+-+-*");
    // The run with its "+-" is exactly kMaxFrameSize bytes long, so the overflow falls between the
    // begun marker and "yyy".
    Bytes longRun(serialsetup::kMaxFrameSize - 2, 'x');
    longRun.insert(longRun.end(), {'+', '-', 'y', 'y', 'y'});
    Bytes stream;
    for (const Bytes& frame : {picture, falseStarts, longRun, bytesOf("DUNEL_OK")}) {
        stream.insert(stream.end(), frame.begin(), frame.end());
        stream.insert(stream.end(), {'+', '-', '*', '/'});
    }
    stream.insert(stream.end(), {'+', '-', '*'});
    // What overflowed is dropped whole: its last bytes start the next frame.
    const std::vector<Bytes> expected = {picture, falseStarts, bytesOf("yyy"), bytesOf("DUNEL_OK")};

    // Size 1 splits the markers at every possible place, the middle sizes cut them at shifting
    // places, and the last one delivers the whole stream as one event.
    for (size_t size : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(4096), stream.size()}) {
        for (bool queueFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (queueFirst ? " queued first" : " handed in"));
            FrameCollector collector;
            std::vector<Bytes> frames;
            int overflows = 0;
            for (size_t at = 0; at < stream.size(); at += size) {
                // The last piece may be shorter than `size`; min() keeps the span inside the
                // stream.
                const auto event = std::span(stream).subspan(at, std::min(size, stream.size() - at));
                // Data can be queued first and then collected with an empty span, or be given to
                // collect() directly. Both ways must produce the same frames.
                if (queueFirst)
                    collector.append(event);
                for (auto step = collector.collect(queueFirst ? std::span<const uint8_t>() : event);
                     step != FrameCollector::Step::NeedMore; step = collector.collect()) {
                    if (step == FrameCollector::Step::Overflow) {
                        ++overflows;
                        continue;
                    }
                    frames.emplace_back(collector.frame().begin(), collector.frame().end());
                    collector.startFrame();
                }
            }
            EXPECT_EQ(overflows, 1);
            // Compared whole: a failure would print hundreds of kilobytes.
            EXPECT_TRUE(frames == expected) << frames.size() << " frames";
            // The unfinished "+-*" already belongs to the frame being collected, so it counts in
            // length() and nothing stays queued.
            EXPECT_EQ(collector.length(), 3);
            EXPECT_EQ(collector.queued(), 0u);
        }
    }
}

TEST(ImageFrame, FieldsAreReadOnlyFromBytesThatCame)
{
    const Bytes frame = beforeMarker(SerialPictureFrame(0x41, {.markT = true}));
    const serialsetup::ImageFrame full(frame);
    EXPECT_TRUE(full.hasToken());
    EXPECT_EQ(full.sizeCode(), 0x41);
    EXPECT_TRUE(full.marked());
    ASSERT_TRUE(full.payload());
    // 34 bytes of a frame are not payload.
    EXPECT_EQ(full.payload()->size(), frame.size() - 34);

    // The cuts fall around the ends of the fields: the token needs 8 bytes, the size code is the
    // ninth, and the time stamp is complete at 27. A field cut short must be absent, not filled
    // from beyond the data.
    for (size_t cut : {size_t(0), size_t(7), size_t(9), size_t(26), size_t(31), size_t(33), frame.size() - 1}) {
        SCOPED_TRACE(cut);
        const serialsetup::ImageFrame shortFrame(std::span(frame.data(), cut));
        EXPECT_EQ(shortFrame.hasToken(), cut >= 8);
        EXPECT_EQ(shortFrame.sizeCode().has_value(), cut > 8);
        EXPECT_EQ(shortFrame.timeStamp().has_value(), cut >= 27);
        // Even a single missing byte at the end means no payload; a shortened picture is not
        // handed out.
        EXPECT_FALSE(shortFrame.payload());
    }
}

TEST(ImageFrame, PictureRequestIsCodeZeroZeroCr)
{
    // The length is given explicitly because the request contains zero bytes, at which a plain C
    // string would end: four characters, the code, two zeros and the carriage return make 8.
    EXPECT_EQ(serialsetup::PictureRequest(0x41), QByteArray("AT+R\x41\x00\x00\r", 8));
}

TEST(TimeStampText, BcdBytesReadAsDecimalWithWeekdayNames)
{
    struct Case {
        // The order is year, month, day, weekday, hour, minute, second. Each byte is written as
        // its two hex digits, so 0x25 reads "25" and the invalid 0x1A reads "1A". Years get a
        // fixed "20" in front, and weekdays run from 1 for Monday to 7 for Sunday; any other value
        // leaves the name empty, hence the two spaces.
        std::array<uint8_t, 7> stamp;
        const char* text;
    };
    const Case cases[] = {
        {{0x04, 0x02, 0x25, 0x03, 0x13, 0x45, 0x30}, "2004/02/25 Wed. 13:45:30"},
        {{0x99, 0x12, 0x31, 0x07, 0x23, 0x59, 0x59}, "2099/12/31 Sun. 23:59:59"},
        {{0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00}, "2000/01/01 Mon. 00:00:00"},
        {{0x10, 0x05, 0x06, 0x00, 0x01, 0x02, 0x03}, "2010/05/06  01:02:03"},
        {{0x10, 0x05, 0x06, 0x08, 0x01, 0x02, 0x03}, "2010/05/06  01:02:03"},
        {{0x1A, 0xFF, 0x06, 0x05, 0x01, 0x02, 0x03}, "201A/FF/06 Fri. 01:02:03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialsetup::TimeStampText(c.stamp), QString::fromLatin1(c.text));
}

TEST(DecodeFrame, PlacesThePictureBySizeCodeAndStampsIt)
{
    struct Case {
        uint8_t code;
        QSize size;
        QPoint placement;
    };
    const Case cases[] = {
        {0x40, {640, 480}, {0, 0}},
        {0x41, {320, 240}, {160, 120}},
        {0x42, {160, 120}, {240, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Bytes frame = beforeMarker(SerialPictureFrame(c.code));
        // No last size is given, so size and place cannot come from an earlier picture.
        const DecodedFrame got = DecodeFrame(frame, c.code, {});
        ASSERT_EQ(got.Result, Outcome::Picture) << got.Error.toStdString();
        EXPECT_EQ(got.Size, c.size);
        EXPECT_EQ(got.Placement, c.placement);
        EXPECT_EQ(got.Picture.size(), c.size);
        EXPECT_FALSE(got.Marked);
        EXPECT_EQ(got.StampText, QStringLiteral("2004/02/25 Wed. 13:45:30"));

        // The stamp is white text in the band 15 rows above the bottom, and
        // the rest is the picture as libjpeg-turbo decodes it alone.
        const auto plain = common::DecodeJpeg(testsupport::SerialPictureJpeg(c.code));
        ASSERT_TRUE(plain.ok());
        int changedInBand = 0;
        int changedElsewhere = 0;
        int whiteInBand = 0;
        // Brought to one pixel format so that the comparison with the plain picture finds
        // differences in content only.
        const QImage a = got.Picture.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                if (a.pixel(x, y) != plain.Image.pixel(x, y)) {
                    // The band is the last 15 rows: for a height of 240 these are rows 225 to 239.
                    // A changed pixel above them counts as damage to the picture.
                    ++(y >= c.size.height() - 15 ? changedInBand : changedElsewhere);
                    whiteInBand += a.pixel(x, y) == 0xFFFFFFFFu;
                }
        // The limits are low on purpose: they show that text was drawn without depending on the
        // exact shape of the font.
        EXPECT_GT(changedInBand, 100);
        EXPECT_GT(whiteInBand, 20);
        EXPECT_EQ(changedElsewhere, 0);
        // A way to look at the results: the variable's value is put in front of the file name, and
        // the code is added in decimal, so 0x41 is saved with "65.png" at the end.
        if (qEnvironmentVariableIsSet("KESTRO_SAVE_STAMPED"))
            a.save(qEnvironmentVariable("KESTRO_SAVE_STAMPED") + QString::number(c.code) + ".png");
    }
}

TEST(DecodeFrame, BadFramesChangeOnlyWhatTheyMay)
{
    struct Case {
        BadFrame bad;
        uint8_t requestCode;
        Outcome outcome;
        QSize size;
    };
    // Differs from the 320 x 240 that the frame itself names, so the resulting size shows whether
    // the frame's size code was taken over.
    const QSize last{640, 480};
    // A good frame for a request that was no picture request, and one with a wrong token, leave
    // the last size alone. Once the token is right a known size code counts even if the picture
    // then fails, which gives 320 x 240.
    const Case cases[] = {
        {BadFrame::None, 0x00, Outcome::NotAPictureRequest, last},
        {BadFrame::WrongToken, 0x41, Outcome::WrongToken, last},
        {BadFrame::ZeroLength, 0x41, Outcome::NoPicture, {320, 240}},
        {BadFrame::LengthTooLarge, 0x41, Outcome::NoPicture, {320, 240}},
        {BadFrame::LengthPastData, 0x41, Outcome::NoPicture, {320, 240}},
        {BadFrame::CorruptJpeg, 0x41, Outcome::Undecodable, {320, 240}},
        {BadFrame::HugeDimensions, 0x41, Outcome::Undecodable, {320, 240}},
        {BadFrame::UnknownSizeCode, 0x41, Outcome::Picture, last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bad));
        const Bytes frame = beforeMarker(SerialPictureFrame(0x41, {.markT = true}, c.bad));
        const DecodedFrame got = DecodeFrame(frame, c.requestCode, last);
        EXPECT_EQ(got.Result, c.outcome);
        EXPECT_EQ(got.Size, c.size);
        EXPECT_EQ(got.Picture.isNull(), c.outcome != Outcome::Picture);
        // The first two outcomes are left out, as nothing is promised about the mark of a frame
        // that was rejected as a whole.
        if (c.outcome != Outcome::NotAPictureRequest && c.outcome != Outcome::WrongToken) {
            EXPECT_TRUE(got.Marked);
        }
    }
}

TEST(DecodeFrame, UnknownSizeCodeKeepsTheLastSizeAndItsStampRow)
{
    const Bytes frame = beforeMarker(SerialPictureFrame(0x41, {}, BadFrame::UnknownSizeCode));
    const DecodedFrame atLast = DecodeFrame(frame, 0x41, {640, 480});
    ASSERT_EQ(atLast.Result, Outcome::Picture);
    EXPECT_EQ(atLast.Placement, QPoint(0, 0));
    // The picture itself is 320 x 240: a stamp at 480 - 15 falls outside it.
    const auto plain = common::DecodeJpeg(testsupport::SerialPictureJpeg(0x41));
    EXPECT_EQ(atLast.Picture.convertToFormat(QImage::Format_RGB888), plain.Image);

    // Before any known size the stamp sits above the picture.
    const DecodedFrame first = DecodeFrame(frame, 0x41, {});
    ASSERT_EQ(first.Result, Outcome::Picture);
    // An unset QSize has a height of -1, so a stamp 15 rows higher lands outside the picture, and
    // the size must remain unset for the next frame.
    EXPECT_FALSE(first.Size.isValid());
    EXPECT_EQ(first.Picture.convertToFormat(QImage::Format_RGB888), plain.Image);
}

TEST(DecodeFrame, MarkerInsideThePayloadEndsTheFrameEarlyAndIsNotDecoded)
{
    FrameCollector collector;
    collector.append(SerialPictureFrame(0x41, {}, BadFrame::MarkerInPayload));
    ASSERT_EQ(collector.collect(), FrameCollector::Step::FrameReady);
    const DecodedFrame got = DecodeFrame(collector.frame(), 0x41, {});
    // The collected part is shorter than the length its header gives, so it is turned away before
    // the JPEG decoder sees it.
    EXPECT_EQ(got.Result, Outcome::NoPicture);
    EXPECT_GT(collector.queued(), 0u);
}

TEST(ActivityLamps, EachLampLightsOnItsLineAndGoesDarkAfterAnIdleSpell)
{
    using serialsetup::ActivityLamps;
    using Line = ActivityLamps::Line;
    // The lamps take the time as an argument, so the test moves a clock of its own and never has
    // to wait.
    const auto t0 = ActivityLamps::Clock::now();
    const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
    ActivityLamps lamps;
    lamps.activity(Line::RxD, at(0));
    EXPECT_FALSE(lamps.lit(Line::RxD, at(0))) << "dark until monitoring is on";

    lamps.setMonitoring(true);
    lamps.activity(Line::TxD, at(0));
    lamps.activity(Line::RxD, at(60));
    struct Case {
        int ms;
        bool txd, rxd;
    };
    // A lamp is lit from its activity until just before 100 ms have passed: TxD from 0 to 99, RxD
    // from 60 to 159. RxD is still dark at 0, since its activity comes later.
    for (const Case& c : {Case{0, true, false}, Case{99, true, true}, Case{100, false, true}, Case{159, false, true},
                          Case{160, false, false}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(lamps.lit(Line::TxD, at(c.ms)), c.txd);
        EXPECT_EQ(lamps.lit(Line::RxD, at(c.ms)), c.rxd);
    }
    // The next change is the earliest moment a lit lamp goes dark: TxD at 100, then RxD at 160.
    // After that there is none, so a caller has nothing to wait for.
    EXPECT_EQ(lamps.nextChange(at(10)), at(100));
    EXPECT_EQ(lamps.nextChange(at(120)), at(160));
    EXPECT_FALSE(lamps.nextChange(at(200)));

    lamps.activity(Line::RxD, at(200));
    // Ending the monitoring darkens the lamps at once, although the activity at 200 would have
    // kept RxD lit until 300.
    lamps.setMonitoring(false);
    EXPECT_FALSE(lamps.lit(Line::RxD, at(200)));
    EXPECT_FALSE(lamps.nextChange(at(200)));
}

TEST(QuietLineWait, QuietAfterAWholeCheckPeriodWithoutDataAndNeverHangs)
{
    using serialsetup::QuietLineWait;
    using State = QuietLineWait::State;
    const auto t0 = QuietLineWait::Clock::now();
    const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
    {
        // Data came before closing: the first period only clears the flag.
        QuietLineWait wait(t0, true);
        EXPECT_EQ(wait.check(at(500)), State::Waiting) << "a period must be longer than 500 ms";
        EXPECT_EQ(wait.check(at(501)), State::Waiting);
        // The check at 501 found the data flag, cleared it and began a new period, of which only
        // 399 ms have passed here. At 1002 it is 501 ms long and without data.
        EXPECT_EQ(wait.check(at(900)), State::Waiting);
        EXPECT_EQ(wait.check(at(1002)), State::Quiet);
    }
    {
        // A frame still arriving keeps the line busy.
        QuietLineWait wait(t0, false);
        wait.dataSeen();
        EXPECT_EQ(wait.check(at(501)), State::Waiting);
        // Data in the second period makes it count as busy too, so the first quiet period is the
        // one from 1002 to 1503.
        wait.dataSeen();
        EXPECT_EQ(wait.check(at(1002)), State::Waiting);
        EXPECT_EQ(wait.check(at(1503)), State::Quiet);
    }
    {
        // A line that never goes quiet is given up on.
        QuietLineWait wait(t0, true);
        State state = State::Waiting;
        int ms = 0;
        // Data is reported before each check, so no period is ever quiet. The limit of 10000 only
        // keeps the test itself from looping forever.
        for (; state == State::Waiting && ms < 10000; ms += 50) {
            wait.dataSeen();
            state = wait.check(at(ms));
        }
        EXPECT_EQ(state, State::GaveUp);
        // The loop adds 50 once more after the deciding check, so 3050 means the wait gave up at
        // 3000 ms and was still waiting at 2950.
        EXPECT_EQ(ms, 3050);
    }
}
