/*
 * Checks the image that Show builds from a camera picture stream and its size code. Encoded camera
 * pictures go through Show, and the result is compared with a full JPEG decode within a tolerance,
 * then pixel for pixel with colours rebuilt from the samples the display leaves in YuvPlanes after
 * the call. The remaining tests expect a null image for codes without a layout and for damaged
 * streams, and a good picture to show again from the same object afterwards.
 */
#include <cmath>

#include <QByteArray>
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "tests/support/CameraPictures.h"
#include "tests/viewer/picture/KernelForms.h"
#include "viewer/panels/YDataPicture.h"
#include "viewer/picture/TEnlarge.h"
#include "viewer/picture/YuvToRgb.h"

using namespace viewer::panels;
using testsupport::CameraPicture;
using testsupport::EncodeCameraPicture;

namespace {

std::span<const uint8_t> bytes(const QByteArray& a)
{
    // The span copies nothing, so the byte array must outlive it and stay unmodified while it is
    // in use.
    return {reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())};
}

// Mean absolute difference per channel between the Y-data image and
// libjpeg-turbo's decoding of the same picture scaled to the same size.
double meanDifference(const QImage& ours, const QByteArray& jpeg)
{
    const common::JpegDecodeResult reference = common::DecodeJpeg(jpeg);
    // A failed reference decode returns a value far above the 6.0 limit, so the caller's check
    // fails instead of passing on an empty picture.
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
    // Dividing by three channels per pixel keeps the limit independent of size: at 640 x 480 a
    // mean of 6 is a sum of 5529600 over 921600 values.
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
    // One display serves all the codes, so planes or tables left over from one size would spoil
    // the next.
    YDataPicture display;
    for (const Case& c : cases) {
        const CameraPicture picture = EncodeCameraPicture(c.code, 3);
        const QImage image = display.Show(bytes(picture.Jpeg), c.code);
        ASSERT_FALSE(image.isNull()) << c.code;
        EXPECT_EQ(image.size(), c.shown) << c.code;
        EXPECT_LT(meanDifference(image, picture.Jpeg), 6.0) << c.code;
    }
}

TEST(YDataPicture, ImageIsThePlainConversionAndEnlargementOfTheDecodedPlanes)
{
    // Pixel by pixel: YuvToRgb of the decoded samples, the enlarger's planes
    // in the plain form, packed as red, green, blue.
    for (const char code : {'0', '2', 'A'}) {
        SCOPED_TRACE(code);
        const QByteArray jpeg = EncodeCameraPicture(code, 5).Jpeg;
        testsupport::ForEachKernelForm([&] {
            YDataPicture display;
            const QImage image = display.Show(bytes(jpeg), code);
            // Inside the lambda a failed ASSERT ends only this form's run; the other forms are
            // still tried.
            ASSERT_FALSE(image.isNull());
            const int w = image.width() / 2, h = image.height() / 2;
            std::vector<uint8_t> rgb[3];
            for (auto& plane : rgb)
                plane.resize(size_t(w * h));
            for (size_t i = 0; i < size_t(w * h); ++i) {
                // The third plane is passed before the second; swapping them would change the
                // expected colours.
                const uint32_t colour = viewer::picture::YuvToRgb(display.YuvPlanes[0][i], display.YuvPlanes[2][i],
                                                                  display.YuvPlanes[1][i]);
                rgb[0][i] = uint8_t(colour >> 16);
                rgb[1][i] = uint8_t(colour >> 8);
                rgb[2][i] = uint8_t(colour);
            }
            // Show has already run in the form under test, so only the expected enlargement uses
            // the plain one. ForEachKernelForm selects the form again before its next call, so
            // this switch does not carry over.
            viewer::picture::UseKernelForm(viewer::picture::KernelForm::Plain);
            viewer::picture::TEnlarge plain(2 * w, 2 * h, rgb[0], rgb[1], rgb[2]);
            ASSERT_EQ(plain.Run(), viewer::picture::TEnlarge::Result::Ok);
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const size_t i = size_t(y * image.width() + x);
                    wrong += image.pixel(x, y) != qRgb(plain.Output(0)[i], plain.Output(1)[i], plain.Output(2)[i]);
                }
            EXPECT_EQ(wrong, 0);
        });
    }
}

TEST(YDataPicture, CodesWithoutAYDataLayoutShowNothing)
{
    YDataPicture display;
    const CameraPicture picture = EncodeCameraPicture('@', 1);
    // The code is printed as a number because the zero character would not be readable in a
    // failure message.
    for (char code : {'@', 'C', '3', '\0'})
        EXPECT_TRUE(display.Show(bytes(picture.Jpeg), code).isNull()) << int(code);
}

TEST(YDataPicture, BrokenStreamsAreDropped)
{
    YDataPicture display;
    const QByteArray sized = EncodeCameraPicture('1', 2).Jpeg;
    const QByteArray builtIn = EncodeCameraPicture('B', 2).Jpeg;
    QByteArray badMarker = builtIn;
    // This overwrites the first byte of the marker at offset 572, where an 0xFF has to stand.
    badMarker[572] = 0x12;
    QByteArray longSegment = builtIn;
    // Offset 574 is the high byte of the segment length, after the two marker bytes, so the length
    // becomes at least 0x7F00, or 32512 bytes.
    longSegment[574] = char(0x7F);  // the frame header runs past the end
    // A frame header for three components takes 19 bytes, a 2-byte marker and a 17-byte segment,
    // so the cut falls right behind it.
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
