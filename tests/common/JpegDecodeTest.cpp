#include <random>

#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "tests/support/CameraPictures.h"

using common::DecodeJpeg;

namespace {

double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (a.width() * a.height() * 3);
}

}  // namespace

TEST(DecodeJpeg, CameraPictureOfEverySizeDecodesToItsRgbPicture)
{
    for (char code : testsupport::AllSizeCodes) {
        SCOPED_TRACE(code);
        const QSize size = testsupport::CameraPictureSize(code);
        const QImage source = testsupport::TestPattern(size, 3);
        const auto result = DecodeJpeg(testsupport::EncodeCameraPicture(code, source).Jpeg);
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
    ASSERT_TRUE(DecodeJpeg(jpeg).ok());
    QByteArray foreignMarker = jpeg;
    foreignMarker[jpeg.size() / 2] = char(0xFF);
    foreignMarker[jpeg.size() / 2 + 1] = char(0xD3);  // a restart marker the scan does not use
    QByteArray endTooEarly = jpeg;
    endTooEarly[700] = char(0xFF);
    endTooEarly[701] = char(0xD9);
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
    }
}

TEST(DecodeJpeg, FrameHeaderOfAbsurdOrEmptySizeIsRefused)
{
    const QByteArray jpeg = testsupport::EncodeCameraPicture('0', 1).Jpeg;
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    const struct {
        int height, width;
        bool ok;
    } cases[] = {{65000, 65000, false}, {240, common::MaxJpegSide + 1, false}, {common::MaxJpegSide + 1, 320, false}, {0, 320, false}, {240, 0, false}, {240, 320, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        QByteArray data = jpeg;
        data[sof + 5] = char(c.height >> 8);
        data[sof + 6] = char(c.height);
        data[sof + 7] = char(c.width >> 8);
        data[sof + 8] = char(c.width);
        const auto result = DecodeJpeg(data);
        EXPECT_EQ(result.ok(), c.ok);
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
    std::mt19937 random(42);
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray data = jpeg;
        const int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // Most damage goes into the headers, where it matters most.
            const qsizetype at = random() % 2 ? random() % 700 : random() % data.size();
            data[at] = char(random());
        }
        if (random() % 4 == 0)
            data.truncate(random() % data.size());
        const auto result = DecodeJpeg(data);
        failed += result.ok() ? 0 : 1;
    }
    EXPECT_GT(failed, 0);
}
