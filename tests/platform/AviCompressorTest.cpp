/*
 * Writes small AVI files through the compressors and judges them by reading them back or by
 * comparing their sizes. The tests share writeFile(), which takes a file through its whole life:
 * create, add a stream, set the compressor, write the frames, close. On top of that come the
 * lookup by four-character code, hiding codecs through an environment variable, and the dialog
 * that fills the same settings structure the writer takes.
 */
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "platform/AviFile.h"
#include "platform/CompressorDialog.h"
#include "tests/support/AviProbe.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"

using namespace platform;

namespace {

// Writes `frames` pictures through `settings` and returns the file's size.
std::uintmax_t writeFile(const std::filesystem::path& path, const CompressorSettings& settings,
                         const QImage& picture, int frames = 2)
{
    AviResult error = AVIERR_OK;
    auto file = AviFile::create(path, error);
    // ASSERT_NE would need a void function, so the failure is recorded here and the null case then
    // leaves by hand with size 0.
    EXPECT_NE(file, nullptr);
    if (!file)
        return 0;
    EXPECT_EQ(file->createVideoStream({.scale = 1, .rate = 10, .width = picture.width(),
                                       .height = picture.height()}),
              0u);
    EXPECT_EQ(file->setCompressor(settings), 0u);
    for (int k = 0; k < frames; ++k)
        EXPECT_EQ(file->writeFrame(picture), 0u);
    // The size is read only after the close, when the file is finished; an earlier reading could
    // miss data not yet written.
    EXPECT_EQ(file->close(), 0u);
    return std::filesystem::file_size(path);
}

QImage noisyPicture()
{
    QImage picture(160, 120, QImage::Format_RGB888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // A fixed seed gives the same noise in each run, so file sizes can be compared. The
            // multiplication wraps at 32 bits, and the shift by 26 keeps the top six bits, a value
            // from 0 to 63. With x + y up to 278 the sum can pass 255, and the mask wraps it: 278
            // + 63 = 341 becomes 85.
            seed = seed * 1103515245 + 12345;
            const int grey = (x + y + int(seed >> 26)) & 0xff;
            picture.setPixel(x, y, qRgb(grey, grey, 255 - grey));
        }
    return picture;
}

TEST(AviCompressors, EveryListedCompressorWritesAFileThatPlaysBack)
{
    const std::vector<AviCompressor> list = availableCompressors();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().description, "Full Frames (Uncompressed)");
    EXPECT_TRUE(compressorPresent(fourCC('D', 'I', 'V', 'X')));
    EXPECT_TRUE(compressorPresent(fourCC('M', 'J', 'P', 'G')));
    for (const AviCompressor& compressor : list) {
        SCOPED_TRACE(compressor.description.toStdString());
        testsupport::TempDir dir;
        writeFile(dir / "c.avi", {.handler = compressor.handler},
                  testsupport::quadrantPicture(64, 48));
        const testsupport::AviProbe probe = testsupport::probeAvi(dir / "c.avi");
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        EXPECT_EQ(probe.frames, 2);
        // As many key packets as frames: with default settings neither of the two frames depends
        // on the other.
        EXPECT_EQ(probe.keyPackets, 2);
        if (compressor.handler != HandlerUncompressed) {
            EXPECT_EQ(probe.codecTag, fourCCText(compressor.handler));
        }
        const auto frames = testsupport::decodeGrey(dir / "c.avi", 64, 48);
        ASSERT_EQ(frames.size(), 2u);
        // The quadrants are 32 x 24 pixels. Both sampled areas stay 4 pixels clear of the inner
        // borders, so blur from lossy coding at an edge doesn't reach the mean, and the limits 230
        // and 25 leave room for small errors in white and black.
        EXPECT_GT(testsupport::meanGrey(frames[0], 64, 4, 4, 28, 20), 230);
        EXPECT_LT(testsupport::meanGrey(frames[0], 64, 36, 28, 60, 44), 25);
    }
}

// Motion JPEG stores the full range, as JPEG pictures do: white 255 and
// black 0, never the 235 and 16 of video range, and the colour differences
// of pure red and blue out to 255 (video range stops at 240). Flat quadrants
// of whole 16 x 16 blocks come back exactly as swscale's full-range
// conversion gives them (its rounding leaves black's blue difference at 127).
TEST(AviCompressors, MotionJpegKeepsTheFullRangeExactly)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)};
    // Row times two plus column picks the quadrant: x = 40, y = 10 gives 0 * 2 + 1, black at the
    // top right.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, colours[(y / 32) * 2 + x / 32]);
    testsupport::TempDir dir;
    writeFile(dir / "mjpg.avi", {.handler = fourCC('M', 'J', 'P', 'G')}, picture, 1);
    const testsupport::AviProbe probe = testsupport::probeAvi(dir / "mjpg.avi");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.pixelFormat, "yuvj420p");
    const QByteArray frame = testsupport::decodeRaw(dir / "mjpg.avi");
    // One full luma plane of 4096 bytes, then blue and red difference planes of 32 x 32, 1024
    // bytes each: 6144 in all.
    ASSERT_EQ(frame.size(), 64 * 64 * 3 / 2);
    const auto* y = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const auto* cb = y + 64 * 64;
    const auto* cr = cb + 32 * 32;
    struct Sample {
        const char* name;
        int x, y;  // in the picture
        int luma, blue, red;
    };
    const Sample samples[] = {
        {"white", 16, 16, 255, 128, 128},
        {"black", 48, 16, 0, 127, 128},
        {"blue", 16, 48, 29, 255, 107},
        {"red", 48, 48, 76, 85, 255},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(y[s.y * 64 + s.x], s.luma);
        // The colour planes have half the width and height, so both coordinates are halved: the
        // blue sample at 16, 48 is luma byte 48 * 64 + 16 = 3088 but colour byte 24 * 32 + 8 =
        // 776.
        EXPECT_EQ(cb[(s.y / 2) * 32 + s.x / 2], s.blue);
        EXPECT_EQ(cr[(s.y / 2) * 32 + s.x / 2], s.red);
    }
}

TEST(AviCompressors, LookupIgnoresCaseAndAHiddenCompressorIsMissing)
{
    ASSERT_TRUE(findCompressor(fourCC('d', 'i', 'v', 'x')));
    EXPECT_EQ(findCompressor(fourCC('d', 'i', 'v', 'x'))->handler, fourCC('D', 'I', 'V', 'X'));
    EXPECT_EQ(findCompressor(0)->handler, HandlerUncompressed);
    EXPECT_FALSE(findCompressor(fourCC('z', 'z', 'z', 'z')));

    // The list mixes cases and has a space after the comma, and DIVX must still be hidden. Lookups
    // follow the variable as it stands at the time, so no restart is needed in either direction.
    setenv("KESTRO_AVI_HIDDEN_CODECS", "xvid, DivX", 1);
    EXPECT_FALSE(compressorPresent(fourCC('d', 'i', 'v', 'x')));
    EXPECT_TRUE(compressorPresent(fourCC('M', 'J', 'P', 'G')));
    testsupport::TempDir dir;
    AviResult error = AVIERR_OK;
    auto file = AviFile::create(dir / "hidden.avi", error);
    ASSERT_EQ(file->createVideoStream({.scale = 1, .rate = 1, .width = 64, .height = 48}), 0u);
    EXPECT_EQ(file->setCompressor({.handler = fourCC('D', 'I', 'V', 'X')}), AVIERR_NOCOMPRESSOR);
    // The environment belongs to the whole process: left set, it would hide the codec from later
    // tests too.
    unsetenv("KESTRO_AVI_HIDDEN_CODECS");
    EXPECT_TRUE(compressorPresent(fourCC('d', 'i', 'v', 'x')));
}

TEST(AviCompressors, QualityAndDataRateSteerTheCompressor)
{
    const QImage picture = noisyPicture();
    testsupport::TempDir dir;
    const std::uint32_t divx = fourCC('D', 'I', 'V', 'X');
    // Only the quality differs between the three files: 0 is the lowest, 10000 the best, and -1
    // asks for the default, which must land between them. The noise gives the codec detail to
    // lose.
    const auto lowest = writeFile(dir / "q0.avi", {.handler = divx, .quality = 0}, picture);
    const auto standard = writeFile(dir / "qd.avi", {.handler = divx, .quality = -1}, picture);
    const auto best = writeFile(dir / "q1.avi", {.handler = divx, .quality = 10000}, picture);
    EXPECT_LT(lowest, standard);
    EXPECT_LT(standard, best);
    // A data rate holds the frames near it whatever the quality says.
    const auto capped = writeFile(dir / "rate.avi",
                                  {.handler = divx, .quality = 10000, .dataRate = 2000}, picture, 10);
    const auto uncapped = writeFile(dir / "free.avi", {.handler = divx, .quality = 10000}, picture, 10);
    EXPECT_LT(capped, uncapped);
}

TEST(CompressorDialog, FillsTheSettingsOnOkAndLeavesThemOnCancel)
{
    testsupport::ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // The two steps are queued before the dialogs open and are used in order: the first meets the
    // call that ends in OK, the second the one that is cancelled.
    script.modal([](QDialog* dialog) {
        auto* chooser = qobject_cast<CompressorDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Video Compression");
        EXPECT_EQ(chooser->comboCompressor->currentText(), "Full Frames (Uncompressed)");
        EXPECT_FALSE(chooser->sliderQuality->isEnabled());
        chooser->comboCompressor->setCurrentIndex(
            chooser->comboCompressor->findText("MPEG-4 Visual (DivX)"));
        EXPECT_TRUE(chooser->sliderQuality->isEnabled());
        chooser->sliderQuality->setValue(40);
        chooser->checkKeyFrames->setChecked(true);
        chooser->spinKeyFrames->setValue(15);
        chooser->checkDataRate->setChecked(true);
        chooser->spinDataRate->setValue(100);
        dialog->accept();
    });
    script.modal([](QDialog* dialog) {
        auto* chooser = qobject_cast<CompressorDialog*>(dialog);
        // Opens on what was chosen before.
        EXPECT_EQ(chooser->comboCompressor->currentText(), "MPEG-4 Visual (DivX)");
        EXPECT_EQ(chooser->sliderQuality->value(), 40);
        // Changes the choice before cancelling, so the test would notice a dialog that writes to
        // the settings while it is still open.
        chooser->comboCompressor->setCurrentIndex(0);
        dialog->reject();
    });

    CompressorSettings settings;
    ASSERT_TRUE(chooseCompressor(nullptr, settings));
    EXPECT_EQ(settings.handler, fourCC('D', 'I', 'V', 'X'));
    // The slider's 40 becomes 4000 on the 0 to 10000 scale, and the data rate of 100 is multiplied
    // by 1024 to 102400.
    EXPECT_EQ(settings.quality, 4000);
    EXPECT_EQ(settings.keyFrameRate, 15);
    EXPECT_EQ(settings.dataRate, 100 * 1024);

    const CompressorSettings before = settings;
    EXPECT_FALSE(chooseCompressor(nullptr, settings));
    EXPECT_EQ(settings.handler, before.handler);
    EXPECT_EQ(settings.quality, before.quality);
}

}  // namespace
