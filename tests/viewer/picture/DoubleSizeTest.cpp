/*
 * Compares DoubleSize with a slow per-pixel model and with Qt's own smooth scaling. Noise supplies
 * repeatable source images and Reference works out what each output pixel must be; the first test
 * demands equality between the two, down to a 1 x 1 source. The others allow a small difference
 * from QPainter, and check that a fitting target keeps its memory and that a refused source leaves
 * the target as it was.
 */
#include <algorithm>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "viewer/picture/DoubleSize.h"

using viewer::picture::DoubleSize;

namespace {

QImage Noise(int width, int height, QImage::Format format, unsigned seed)
{
    QImage image(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : int(random() % 256);
            // Premultiplied channels never exceed their alpha.
            auto channel = [&] { return int(random() % unsigned(alpha + 1)); };
            // Separate declarations fix the order of the random draws; as arguments of qRgba their
            // order would be up to the compiler.
            const int r = channel(), g = channel(), b = channel();
            image.setPixel(x, y, qRgba(r, g, b, alpha));
        }
    return image;
}

// The formula itself, one pixel and one channel at a time.
QImage Reference(const QImage& source)
{
    const int w = source.width(), h = source.height();
    QImage out(2 * w, 2 * h, source.format());
    // Clamping repeats the edge pixels outwards, so a 1 x 1 source reads its single pixel for all
    // four weights and comes out unchanged.
    auto at = [&](int x, int y) { return source.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
    for (int oy = 0; oy < 2 * h; ++oy)
        for (int ox = 0; ox < 2 * w; ++ox) {
            const int x = ox / 2, y = oy / 2;
            // The side neighbour is the one nearer to the output pixel: ox 4 and 5 both lie in
            // source column 2, but 4 leans on column 1 and 5 on column 3.
            const int sideX = ox % 2 ? x + 1 : x - 1;
            const int sideY = oy % 2 ? y + 1 : y - 1;
            const QRgb n = at(x, y), h1 = at(sideX, y), v1 = at(x, sideY), d = at(sideX, sideY);
            auto mix = [&](int shift) {
                auto part = [shift](QRgb p) { return int((p >> shift) & 0xFF); };
                // The weights sum to 16, and the 8 rounds halves up: 10 with h1 = 12, v1 = 10 and
                // d = 12 gives (168 + 8) >> 4 = 11.
                return (9 * part(n) + 3 * part(h1) + 3 * part(v1) + part(d) + 8) >> 4;
            };
            // Alpha goes through the same mix; an opaque source stays at 255, since (16 * 255 + 8)
            // >> 4 is 255.
            out.setPixel(ox, oy, qRgba(mix(16), mix(8), mix(0), mix(24)));
        }
    return out;
}

}  // namespace

TEST(DoubleSize, EveryPixelFollowsTheFormulaAtAnySize)
{
    struct Case {
        int width, height;
        QImage::Format format;
    };
    const Case cases[] = {
        {1, 1, QImage::Format_RGB32},   {2, 1, QImage::Format_RGB32},
        {1, 3, QImage::Format_RGB32},   {7, 5, QImage::Format_RGB32},
        {33, 17, QImage::Format_RGB32}, {160, 120, QImage::Format_RGB32},
        {9, 4, QImage::Format_ARGB32_Premultiplied},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        const QImage source = Noise(c.width, c.height, c.format, seed++);
        QImage doubled;
        ASSERT_TRUE(DoubleSize(source, doubled));
        ASSERT_EQ(doubled.size(), QSize(2 * c.width, 2 * c.height));
        EXPECT_EQ(doubled.format(), c.format);
        EXPECT_EQ(doubled, Reference(source)) << c.width << " x " << c.height;
    }
}

TEST(DoubleSize, LooksAsQtsSmoothStretchDoes)
{
    // Smooth content: noise would only compare the two roundings.
    QImage source(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
    QImage stretched(80, 60, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the pixels of its image are read.
        QPainter painter(&stretched);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(stretched.rect(), source);
    }
    QImage doubled;
    ASSERT_TRUE(DoubleSize(source, doubled));
    int worst = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb a = doubled.pixel(x, y), b = stretched.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // The two may round differently, so a channel may be off by up to 2.
    EXPECT_LE(worst, 2);
}

TEST(DoubleSize, ReusesAFittingTargetAndRefusesWhatItCannotDouble)
{
    const QImage source = Noise(16, 12, QImage::Format_RGB32, 7);
    QImage target(32, 24, QImage::Format_RGB32);
    // constBits does not detach the image, so an equal address afterwards shows that the buffer
    // was reused.
    const uchar* pixels = target.constBits();
    ASSERT_TRUE(DoubleSize(source, target));
    EXPECT_EQ(target.constBits(), pixels);
    EXPECT_EQ(target, Reference(source));

    QImage untouched(4, 4, QImage::Format_RGB32);
    untouched.fill(Qt::red);
    // The copy shares its pixels with untouched until one of them is written through Qt, which
    // detaches the writer and leaves the red here to compare with.
    const QImage before = untouched;
    EXPECT_FALSE(DoubleSize(QImage(), untouched));
    EXPECT_FALSE(DoubleSize(QImage(8, 8, QImage::Format_RGB888), untouched));
    EXPECT_EQ(untouched, before);
}
