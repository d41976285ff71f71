/*
 * Checks the AVI writer by recording small generated pictures and then probing and decoding the
 * finished file. A record is created with a path and a frame period, may be given a compressor
 * before its first frame, takes the frames and is closed. The tests cover the stream's rate, codec
 * and picture content, the error code of each wrong or failed call, and the choice made in the
 * compressor dialog. The last group kills a separate writer process and checks that the frames it
 * had reported can still be read.
 */
#include <csignal>

#include <QDialog>
#include <QComboBox>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/CompressorDialog.h"
#include "tests/support/AviProbe.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"
#include "viewer/recording/AviWriter.h"

using namespace viewer::recording;
using namespace platform;
using testsupport::AviProbe;
using testsupport::probeAvi;
using testsupport::quadrantPicture;

namespace {

// Only the handler is set; the other settings keep their defaults. Tests take a copy because the
// compressor call gets a pointer it may write through.
CompressorSettings divxOptions()
{
    return {.handler = fourCC('d', 'i', 'v', 'x')};
}

// Writes `frames` distinct pictures the way the main window does.
void record(const std::filesystem::path& path, int period, bool divx, int frames, int width = 64,
            int height = 48)
{
    AviWriterRecord* writer = AviCreateFile(path, period, nullptr);
    ASSERT_NE(writer, nullptr);
    // The compressor is set with the first picture in hand and before that picture is added, as
    // the stream takes its size from it. An ASSERT that fails here leaves only this function, so
    // the calling test goes on to its probe.
    for (int k = 0; k < frames; ++k) {
        const QImage picture = quadrantPicture(width, height, 40 + k);
        if (k == 0 && divx) {
            CompressorSettings options = divxOptions();
            ASSERT_EQ(AviSetVideoCompression(writer, &picture, &options, false, nullptr), 0u);
        }
        ASSERT_EQ(AviAddFrame(writer, &picture), 0u);
    }
    EXPECT_EQ(AviClose(writer), 0u);
}

// The period is in milliseconds, so the rate is 1000 / period: 250 gives 4 frames a second.
struct RateCase {
    int period;
    double framesPerSecond;
};

class AviWriterRates : public testing::TestWithParam<RateCase> {};

TEST_P(AviWriterRates, DivxStreamRunsAtOneFramePerPeriodAndEveryFrameIsKey)
{
    testsupport::TempDir dir;
    record(dir / "rec.AVI", GetParam().period, true, 6);
    const AviProbe probe = probeAvi(dir / "rec.AVI");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.codecName, "mpeg4");
    EXPECT_EQ(probe.codecTag, "DIVX");
    // The tolerance only covers double arithmetic. A period of 140 is 50/7, or 7.142857 frames a
    // second, and a file that stored a rounded 7.14 would fail.
    EXPECT_NEAR(testsupport::ratio(probe.frameRate), GetParam().framesPerSecond, 1e-9);
    EXPECT_EQ(probe.width, 64);
    EXPECT_EQ(probe.height, 48);
    EXPECT_EQ(probe.frames, 6);
    // As many key packets as frames means that each picture can be decoded without the ones before
    // it.
    EXPECT_EQ(probe.keyPackets, 6);
}

INSTANTIATE_TEST_SUITE_P(Periods, AviWriterRates,
                         testing::Values(RateCase{250, 4.0}, RateCase{140, 1000.0 / 140},
                                         RateCase{120, 1000.0 / 120}, RateCase{100, 10.0}));

TEST(AviWriter, WithoutCompressionFramesAreStoredUncompressedTheRightWayUp)
{
    // 322 x 3 bytes is no multiple of four: rows carry fill.
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{322, 240}}) {
        // At width 322 a row has 966 bytes of pixels and is padded to 968. Reading or writing it
        // without the two fill bytes would shift each row against the last and blur the quadrants
        // checked below.
        testsupport::TempDir dir;
        record(dir / "raw.avi", 250, false, 3, width, height);
        const AviProbe probe = probeAvi(dir / "raw.avi");
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        EXPECT_EQ(probe.codecName, "rawvideo");
        EXPECT_EQ(probe.pixelFormat, "bgr24");
        EXPECT_EQ(probe.frames, 3);
        EXPECT_EQ(probe.keyPackets, 3);
        const auto frames = testsupport::decodeGrey(dir / "raw.avi", width, height);
        ASSERT_EQ(frames.size(), 3u);
        // The picture is white at the top left and dark in the two neighbouring quadrants. Stored
        // upside down, the white would be at the bottom left; mirrored, at the top right.
        for (const QByteArray& frame : frames) {
            EXPECT_GT(testsupport::meanGrey(frame, width, 0, 0, width / 2, height / 2), 250);
            EXPECT_LT(testsupport::meanGrey(frame, width, width / 2, 0, width, height / 2), 5);
            EXPECT_LT(testsupport::meanGrey(frame, width, 0, height / 2, width / 2, height), 5);
        }
    }
}

TEST(AviWriter, PicturesOfAnotherSizeAreScaledToTheFirstOnes)
{
    testsupport::TempDir dir;
    AviWriterRecord* writer = AviCreateFile(dir / "sizes.avi", 250, nullptr);
    ASSERT_NE(writer, nullptr);
    const QImage big = quadrantPicture(320, 240);
    // Differs from the first picture in size and also in pixel format, so the writer has to cope
    // with both changes at once.
    const QImage small = quadrantPicture(160, 120, 0, QImage::Format_RGB32);
    CompressorSettings options = divxOptions();
    ASSERT_EQ(AviSetVideoCompression(writer, &big, &options, false, nullptr), 0u);
    // Going back to the big picture at the end shows that the stream's size was not changed by the
    // small ones.
    for (const QImage* picture : {&big, &small, &small, &big})
        ASSERT_EQ(AviAddFrame(writer, picture), 0u);
    AviClose(writer);

    const AviProbe probe = probeAvi(dir / "sizes.avi");
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);
    const auto frames = testsupport::decodeGrey(dir / "sizes.avi", 320, 240);
    ASSERT_EQ(frames.size(), 4u);
    // The areas stay 20 pixels away from the quadrant borders, and the limits are wider than for
    // uncompressed frames, because scaling and lossy compression soften the edges.
    for (const QByteArray& frame : frames) {
        EXPECT_GT(testsupport::meanGrey(frame, 320, 20, 20, 140, 100), 240);
        EXPECT_LT(testsupport::meanGrey(frame, 320, 180, 140, 300, 220), 15);
    }
}

TEST(AviWriter, ArgumentsAndOrderAreChecked)
{
    testsupport::TempDir dir;
    const QImage picture = quadrantPicture(64, 48);
    const QImage empty;
    CompressorSettings options = divxOptions();
    // Without a record there is nowhere to note a failure, so each call has to answer a null
    // handle by its return value alone.
    EXPECT_EQ(AviSetVideoCompression(nullptr, &picture, &options, false, nullptr), AVIERR_BADHANDLE);
    EXPECT_EQ(AviAddFrame(nullptr, &picture), AVIERR_BADHANDLE);
    EXPECT_EQ(AviClose(nullptr), AVIERR_BADHANDLE);

    AviWriterRecord* writer = AviCreateFile(dir / "order.avi", 250, nullptr);
    ASSERT_NE(writer, nullptr);
    // A null or empty picture is refused without harm to the record: WriteFailed stays false, and
    // the same record goes on to take a compressor and a frame.
    EXPECT_EQ(AviSetVideoCompression(writer, nullptr, &options, false, nullptr), AVIERR_BADPARAM);
    EXPECT_EQ(AviSetVideoCompression(writer, &empty, &options, false, nullptr), AVIERR_BADPARAM);
    EXPECT_EQ(AviAddFrame(writer, nullptr), AVIERR_BADPARAM);
    EXPECT_EQ(AviAddFrame(writer, &empty), AVIERR_BADPARAM);
    EXPECT_FALSE(writer->WriteFailed);

    ASSERT_EQ(AviSetVideoCompression(writer, &picture, &options, false, nullptr), 0u);
    // A second compressor changes nothing, and the record still works.
    CompressorSettings mjpeg{.handler = fourCC('M', 'J', 'P', 'G')};
    EXPECT_EQ(AviSetVideoCompression(writer, &picture, &mjpeg, false, nullptr), AVIERR_COMPRESSOR);
    EXPECT_FALSE(writer->WriteFailed);
    EXPECT_EQ(AviAddFrame(writer, &picture), 0u);
    // Only the one good call counts; the two refused frames have not raised the number.
    EXPECT_EQ(writer->FrameCount, 1u);
    EXPECT_EQ(AviClose(writer), 0u);
    const AviProbe probe = probeAvi(dir / "order.avi");
    EXPECT_EQ(probe.codecTag, "DIVX");
    EXPECT_EQ(probe.frames, 1);
}

TEST(AviWriter, AFailedStepFailsEveryLaterCallButTheFileIsStillFinished)
{
    testsupport::TempDir dir;
    const QImage picture = quadrantPicture(64, 48);
    AviWriterRecord* writer = AviCreateFile(dir / "failed.avi", 250, nullptr);
    ASSERT_NE(writer, nullptr);
    CompressorSettings unknown{.handler = fourCC('z', 'z', 'z', 'z')};
    // The failing call itself names the cause. It also sets WriteFailed, and from then on the
    // calls below answer with the general AVIERR_ERROR, even with valid arguments.
    EXPECT_EQ(AviSetVideoCompression(writer, &picture, &unknown, false, nullptr), AVIERR_NOCOMPRESSOR);
    EXPECT_TRUE(writer->WriteFailed);
    EXPECT_EQ(AviAddFrame(writer, &picture), AVIERR_ERROR);
    CompressorSettings options = divxOptions();
    EXPECT_EQ(AviSetVideoCompression(writer, &picture, &options, false, nullptr), AVIERR_ERROR);
    // Closing is the exception: it still succeeds and leaves a readable file with no frames in it.
    EXPECT_EQ(AviClose(writer), 0u);
    const AviProbe probe = probeAvi(dir / "failed.avi");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.frames, 0);
}

TEST(AviWriter, TheCompressorDialogChoosesOrCancels)
{
    const QImage picture = quadrantPicture(64, 48);
    {
        testsupport::TempDir dir;
        testsupport::ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        // The answer has to be in place before the compressor call, which opens the dialog and
        // does not return until it is closed.
        script.modal([](QDialog* dialog) {
            auto* chooser = qobject_cast<CompressorDialog*>(dialog);
            ASSERT_NE(chooser, nullptr);
            chooser->comboCompressor->setCurrentText("Motion JPEG");
            dialog->accept();
        });
        AviWriterRecord* writer = AviCreateFile(dir / "chosen.avi", 250, nullptr);
        // Starts out empty, so the handler checked after the call can only have come from the
        // dialog.
        CompressorSettings options{};
        ASSERT_EQ(AviSetVideoCompression(writer, &picture, &options, true, nullptr), 0u);
        EXPECT_EQ(options.handler, fourCC('M', 'J', 'P', 'G'));
        ASSERT_EQ(AviAddFrame(writer, &picture), 0u);
        AviClose(writer);
        EXPECT_EQ(probeAvi(dir / "chosen.avi").codecName, "mjpeg");
    }
    {
        testsupport::TempDir dir;
        testsupport::ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.modal([](QDialog* dialog) { dialog->reject(); });
        AviWriterRecord* writer = AviCreateFile(dir / "cancelled.avi", 250, nullptr);
        // Cancelling counts as a failed step, not as a choice of no compression: the next frame is
        // refused, while closing still gives a readable file.
        EXPECT_EQ(AviSetVideoCompression(writer, &picture, nullptr, true, nullptr), AVIERR_USERABORT);
        EXPECT_EQ(AviAddFrame(writer, &picture), AVIERR_ERROR);
        EXPECT_EQ(AviClose(writer), 0u);
        EXPECT_TRUE(probeAvi(dir / "cancelled.avi").ok);
    }
}

TEST(AviWriter, CreationIsRefusedForAPathThatCannotBeMadeOrAPeriodBelowOne)
{
    testsupport::TempDir dir;
    // The directory does not exist, and the writer is expected to refuse the path, not to create
    // it.
    EXPECT_EQ(AviCreateFile(dir / "missing" / "rec.avi", 250, nullptr), nullptr);
    // A period of 0 or less gives no usable frame rate, so no record is made.
    EXPECT_EQ(AviCreateFile(dir / "zero.avi", 0, nullptr), nullptr);
    EXPECT_EQ(AviCreateFile(dir / "negative.avi", -250, nullptr), nullptr);
}

// A writer process killed in the middle of a recording leaves every frame it
// reported added.
struct KillCase {
    // Both strings are passed to the child process as they are, as its --writer and --codec
    // arguments.
    const char* writer;
    const char* codec;
};

class AviWriterKilled : public testing::TestWithParam<KillCase> {};

TEST_P(AviWriterKilled, KeepsEveryFrameAddedBeforeTheKill)
{
    testsupport::TempDir dir;
    const auto out = dir / "killed.avi";
    QProcess child;
    child.start(KESTRO_AVI_CHILD, {QString::fromStdString(out.string()), "--writer",
                                   GetParam().writer, "--codec", GetParam().codec});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray seen;
    // A line can arrive in pieces, so the output is collected before it is searched. The line end
    // in the pattern keeps a longer number such as 300 from matching.
    while (!seen.contains("frame 30\n")) {
        // The 30 seconds apply to each wait for new output and not to the whole recording, so a
        // slow child passes and a stuck one fails.
        ASSERT_TRUE(child.waitForReadyRead(30000)) << seen.toStdString();
        seen += child.readAllStandardOutput();
        ASSERT_FALSE(seen.contains("error")) << seen.toStdString();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child gets no chance to finish its file. Waiting for its
    // end makes sure that nothing is written any more when the file is probed.
    child.waitForFinished();

    const AviProbe probe = probeAvi(out);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    // The child may have added more frames between its report and the kill, so 30 is a lower
    // limit.
    EXPECT_GE(probe.frames, 30);
    const auto frames = testsupport::decodeGrey(out, 640, 480);
    ASSERT_GE(frames.size(), 30u);
    // Index 29 is the thirtieth frame, the last one known to be reported. Its white quadrant shows
    // that its picture data is there and not just its entry.
    EXPECT_GT(testsupport::meanGrey(frames[29], 640, 0, 0, 320, 240), 240);
}

INSTANTIATE_TEST_SUITE_P(Writers, AviWriterKilled,
                         testing::Values(KillCase{"main", "divx"}, KillCase{"main", "none"},
                                         KillCase{"converter", "divx"}));

}  // namespace
