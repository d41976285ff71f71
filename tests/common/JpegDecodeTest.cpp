/*
 * Feeds DecodeJpeg() and DecodeJpegInto() with pictures in the cameras' coding and with ones that
 * must be refused. Unwanted codings are made here with libjpeg, while damaged pictures start from
 * a good camera picture and have bytes changed or cut off. The two functions are held to the same
 * answer: equal pixels for a good picture, and an error text for a bad one.
 */
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "common/JpegDecode.h"
#include "tests/support/CameraPictures.h"

using common::DecodeJpeg;

namespace {

// Average difference per colour byte, from 0 to 255. Both pictures must have the same size, not be
// empty and hold three bytes per pixel. Going row by row leaves out the padding that QImage may
// put at the end of a row.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (a.width() * a.height() * 3);
}

enum class Coding { Sequential, Progressive, Arithmetic, ComponentPerScan };

// A 64 x 48 picture of `components` components coded as asked, with
// libjpeg-turbo itself.
std::vector<uint8_t> encode(int components, Coding coding)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null pointer with size 0 makes jpeg_mem_dest() allocate the buffer itself and grow it; it
    // then has to be freed here.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 64;
    cinfo.image_height = 48;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Reads in_color_space, so that is set first. It also resets the scan script and the
    // arithmetic flag, so the special codings must be chosen after it.
    jpeg_set_defaults(&cinfo);
    // cinfo keeps only a pointer to the script, so the array must outlive the compression and
    // cannot move into the block below.
    jpeg_scan_info scans[3];
    if (coding == Coding::Progressive)
        jpeg_simple_progression(&cinfo);
    if (coding == Coding::Arithmetic)
        cinfo.arith_code = TRUE;
    if (coding == Coding::ComponentPerScan) {
        // One component per scan with coefficients 0 to 63 and no bit shifts: the data is split
        // into three scans but remains sequential. It takes a picture of three components.
        for (int c = 0; c < 3; ++c)
            scans[c] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
        cinfo.scan_info = scans;
        cinfo.num_scans = 3;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // The same flat row serves for all 48 lines, since only the coding matters here.
    std::vector<unsigned char> row(size_t(64 * components), 0x80);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // out and size are final only after jpeg_finish_compress(). Destroying cinfo does not free the
    // buffer, so it is copied and then released.
    std::vector<uint8_t> data(out, out + size);
    free(out);
    return data;
}

}  // namespace

// Decoding cost must stay near what a camera picture costs: only the
// codings the cameras use get through.
TEST(DecodeJpeg, OnlyTheCamerasCodingIsDecoded)
{
    // The two rows that must decode show that the size and the flat content are acceptable, so a
    // refusal in the other rows comes from the coding or the number of components.
    const struct {
        const char* what;
        int components;
        Coding coding;
        bool decoded;
    } cases[] = {
        {"colour, one scan", 3, Coding::Sequential, true},
        {"grey, one scan", 1, Coding::Sequential, true},
        {"progressive", 3, Coding::Progressive, false},
        {"arithmetic coding", 3, Coding::Arithmetic, false},
        {"a scan per component", 3, Coding::ComponentPerScan, false},
        {"four components", 4, Coding::Sequential, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = DecodeJpeg(encode(c.components, c.coding));
        EXPECT_EQ(result.ok(), c.decoded) << result.Error.toStdString();
        if (c.decoded) {
            EXPECT_EQ(result.Image.size(), QSize(64, 48));
        }
    }
}

// JPEG loses detail, so the pixels are compared by their mean difference with a limit of 12 out of
// 255, not for equality.
TEST(DecodeJpeg, CameraPictureOfEverySizeDecodesToItsRgbPicture)
{
    for (char code : testsupport::AllSizeCodes) {
        SCOPED_TRACE(code);
        const QSize size = testsupport::CameraPictureSize(code);
        const QImage source = testsupport::TestPattern(size, 3);
        const auto result = DecodeJpeg(testsupport::EncodeCameraPicture(code, source).Jpeg);
        // Has to stop the test: without a picture the comparison below would have no rows to read.
        ASSERT_TRUE(result.ok()) << result.Error.toStdString();
        EXPECT_EQ(result.Image.size(), size);
        EXPECT_EQ(result.Image.format(), QImage::Format_RGB888);
        EXPECT_EQ(result.Warnings, 0);
        // Channels in their places and the picture where it belongs: a swap of
        // red and blue or a shifted row would differ by far more.
        EXPECT_LT(meanDifference(result.Image, source), 12.0);
    }
}

TEST(DecodeJpeg, TruncatedOrDamagedPicturesFail)
{
    const QByteArray jpeg = testsupport::EncodeCameraPicture('1', 5).Jpeg;
    // The untouched picture must decode, or the failures below would prove nothing about the
    // damage.
    ASSERT_TRUE(DecodeJpeg(jpeg).ok());
    QByteArray foreignMarker = jpeg;
    // Two bytes are overwritten, not inserted, so the length stays and only the marker is out of
    // place.
    foreignMarker[jpeg.size() / 2] = char(0xFF);
    foreignMarker[jpeg.size() / 2 + 1] = char(0xD3);  // a restart marker the scan does not use
    // FF D9 is the end marker. Offset 700 lies behind the 633 bytes of headers, so the picture
    // ends inside its scan data.
    QByteArray endTooEarly = jpeg;
    endTooEarly[700] = char(0xFF);
    endTooEarly[701] = char(0xD9);
    // The cuts at 572 and 633 bytes are the lengths that the header tests expect of
    // BuiltInJpegHeader() and StoredJpegHeader().
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"not a JPEG", QByteArray("GIF89a and so on")},
        {"start marker only", jpeg.left(2)},
        {"headers only", jpeg.left(633)},
        {"half the data", jpeg.left(jpeg.size() / 2)},
        {"no end marker", jpeg.left(jpeg.size() - 2)},
        {"tables only", jpeg.left(572) + QByteArray("\xFF\xD9", 2)},
        {"marker inside the data", foreignMarker},
        {"end marker inside the data", endTooEarly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = DecodeJpeg(c.data);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.Image.isNull());
        EXPECT_FALSE(result.Error.isEmpty());
        QImage screen;
        QString error;
        EXPECT_FALSE(common::DecodeJpegInto(
            {reinterpret_cast<const uint8_t*>(c.data.constData()), size_t(c.data.size())}, screen, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DecodeJpegInto, GivesTheSamePixelsReadyForTheScreenInTheCallersBuffer)
{
    QImage screen;
    const uchar* buffer = nullptr;
    // Each of the first two sizes comes twice in a row, so both a new size and a repeated one are
    // met.
    for (char code : {'0', '0', '1', '1', 'A'}) {
        SCOPED_TRACE(code);
        const QByteArray jpeg = testsupport::EncodeCameraPicture(code, int(code)).Jpeg;
        const auto plain = DecodeJpeg(jpeg);
        ASSERT_TRUE(plain.ok());
        // Taken before decoding, as screen may have another size afterwards.
        const QSize before = screen.size();
        ASSERT_TRUE(common::DecodeJpegInto(
            {reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())}, screen));
        ASSERT_EQ(screen.format(), QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), plain.Image.size());
        // A second picture of the same size lands in the same pixels.
        if (before == screen.size()) {
            EXPECT_EQ(screen.constBits(), buffer);
        }
        buffer = screen.constBits();
        for (int y = 0; y < screen.height(); ++y) {
            // One 32-bit word per pixel against three bytes in the plain picture. qRgb() sets the
            // top byte to 255, so the comparison also requires opaque pixels.
            const auto* words = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            const uchar* rgb = plain.Image.constScanLine(y);
            for (int x = 0; x < screen.width(); ++x)
                ASSERT_EQ(words[x], qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2])) << x << "," << y;
        }
    }
    // Pixels another image still shows are left alone.
    const QImage shown = screen;
    // Same size code as the last picture, so the buffer would be reused if shown did not share it.
    // The decoder has to notice the second owner and write elsewhere.
    const QByteArray other = testsupport::EncodeCameraPicture('A', 99).Jpeg;
    ASSERT_TRUE(common::DecodeJpegInto(
        {reinterpret_cast<const uint8_t*>(other.constData()), size_t(other.size())}, screen));
    EXPECT_NE(shown.constBits(), screen.constBits());
    EXPECT_NE(shown, screen);
}

TEST(DecodeJpeg, FrameHeaderOfAbsurdOrEmptySizeIsRefused)
{
    const QByteArray jpeg = testsupport::EncodeCameraPicture('0', 1).Jpeg;
    // FF C0 starts the baseline frame header, whose size fields are patched below.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Each side is tried alone just above the limit and at zero. The last row writes an ordinary
    // size and must decode, which shows that the patching does no harm by itself.
    const struct {
        int height, width;
        bool ok;
    } cases[] = {{65000, 65000, false}, {240, common::MaxJpegSide + 1, false}, {common::MaxJpegSide + 1, 320, false}, {0, 320, false}, {240, 0, false}, {240, 320, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        QByteArray data = jpeg;
        // After the marker (2 bytes), the length (2) and the precision (1) come height and width,
        // high byte first: 240 is 00 F0 and 320 is 01 40.
        data[sof + 5] = char(c.height >> 8);
        data[sof + 6] = char(c.height);
        data[sof + 7] = char(c.width >> 8);
        data[sof + 8] = char(c.width);
        const auto result = DecodeJpeg(data);
        EXPECT_EQ(result.ok(), c.ok);
        // Only a side above the limit must be named as refused; for a zero side it is enough that
        // decoding fails.
        if (c.width > common::MaxJpegSide || c.height > common::MaxJpegSide) {
            EXPECT_TRUE(result.Error.contains("refused")) << result.Error.toStdString();
        }
    }
}

TEST(DecodeJpeg, RandomDamageNeverCrashes)
{
    // Run under the sanitizers: every damaged picture either decodes or
    // fails cleanly; none reads out of bounds or ends the process.
    const QByteArray jpeg = testsupport::EncodeCameraPicture('B', 2).Jpeg;
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(42);
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray data = jpeg;
        // Between 1 and 8 bytes are overwritten. The positions below 700 rely on the picture being
        // longer than that, which is why the cut comes only afterwards.
        const int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // Most damage goes into the headers, where it matters most.
            const qsizetype at = random() % 2 ? random() % 700 : random() % data.size();
            data[at] = char(random());
        }
        // About one round in four is also cut, possibly down to nothing.
        if (random() % 4 == 0)
            data.truncate(random() % data.size());
        const auto result = DecodeJpeg(data);
        failed += result.ok() ? 0 : 1;
    }
    // Guards against a test that does nothing: if no round failed, the damage would not be
    // reaching the decoder. The exact number is left open.
    EXPECT_GT(failed, 0);
}
