#include <cmath>

#include <QByteArray>
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "tests/support/CameraPictures.h"
#include "viewer/panels/YDataPicture.h"

using namespace viewer::panels;
using testsupport::CameraPicture;
using testsupport::EncodeCameraPicture;

namespace {

std::span<const uint8_t> bytes(const QByteArray& a)
{
    return {reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())};
}

// Mean absolute difference per channel between the Y-data image and
// libjpeg-turbo's decoding of the same picture scaled to the same size.
double meanDifference(const QImage& ours, const QByteArray& jpeg)
{
    const common::JpegDecodeResult reference = common::DecodeJpeg(jpeg);
    if (!reference.ok())
        return 1e9;
    const QImage theirs = reference.Image.scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * ours.width() * ours.height());
}

TEST(YDataPicture, ShowsEveryCameraSizeAtTwiceItsSize)
{
    struct Case {
        char code;
        QSize shown;
    };
    // The codes behind the built-in header still carry the camera's frame
    // and scan headers in their payload.
    const Case cases[] = {{'0', {640, 480}}, {'1', {320, 240}}, {'2', {240, 192}}, {'A', {640, 480}}, {'B', {320, 240}}};
    YDataPicture display;
    for (const Case& c : cases) {
        const CameraPicture picture = EncodeCameraPicture(c.code, 3);
        const QImage image = display.Show(bytes(picture.Jpeg), c.code);
        ASSERT_FALSE(image.isNull()) << c.code;
        EXPECT_EQ(image.size(), c.shown) << c.code;
        EXPECT_LT(meanDifference(image, picture.Jpeg), 6.0) << c.code;
    }
}

TEST(YDataPicture, CodesWithoutAYDataLayoutShowNothing)
{
    YDataPicture display;
    const CameraPicture picture = EncodeCameraPicture('@', 1);
    for (char code : {'@', 'C', '3', '\0'})
        EXPECT_TRUE(display.Show(bytes(picture.Jpeg), code).isNull()) << int(code);
}

TEST(YDataPicture, BrokenStreamsAreDropped)
{
    YDataPicture display;
    const QByteArray sized = EncodeCameraPicture('1', 2).Jpeg;
    const QByteArray builtIn = EncodeCameraPicture('B', 2).Jpeg;
    QByteArray badMarker = builtIn;
    badMarker[572] = 0x12;
    QByteArray longSegment = builtIn;
    longSegment[574] = char(0x7F);  // the frame header runs past the end
    QByteArray noScanHeader = builtIn.left(572 + 19);
    struct Case {
        const char* what;
        QByteArray stream;
        char code;
    };
    const Case cases[] = {
        {"shorter than its header", sized.left(600), '1'},
        {"nothing behind the header", sized.left(633), '1'},
        {"scan cut short", sized.left(633 + (sized.size() - 633) / 2), '1'},
        {"no marker behind the built-in header", badMarker, 'B'},
        {"segment past the end", longSegment, 'B'},
        {"no scan header", noScanHeader, 'B'},
        {"a smaller picture's scan for a larger size", sized, '0'},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(display.Show(bytes(c.stream), c.code).isNull()) << c.what;
    // A good picture after them still shows.
    EXPECT_FALSE(display.Show(bytes(sized), '1').isNull());
}

}  // namespace
