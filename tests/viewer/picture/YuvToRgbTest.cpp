/*
 * Checks the conversion from YCbCr to RGB in its two forms: one pixel packed into a 32-bit value,
 * and whole planes. A few pixels worked out by hand fix the arithmetic of the single-pixel
 * function, which then serves as the reference for the plane function over every possible input.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/viewer/picture/KernelForms.h"

#include "viewer/picture/YuvToRgb.h"

using viewer::picture::YuvToRgb;
using viewer::picture::YuvToRgbPlanes;

namespace {
// Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight. The arguments have to be
// within 0 to 255, or they would carry into the next colour.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return b + 256 * g + 65536 * r;
}
}  // namespace

TEST(YuvToRgb, ConvertsTruncatesAndLimits)
{
    struct Case {
        uint8_t y, cb, cr;
        uint32_t expected;
    };
    const Case cases[] = {
        {128, 128, 128, Rgb(128, 128, 128)},
        {255, 128, 255, Rgb(255, 164, 255)},   // R 433 limited, G 164.3 truncated
        {100, 128, 129, Rgb(101, 99, 100)},    // R 101.402, G 99.286
        {100, 129, 128, Rgb(100, 99, 101)},    // G 99.656, B 101.772
        {10, 0, 0, Rgb(0, 145, 0)},            // R and B below 0; G 145.424
        {0, 128, 127, Rgb(0, 0, 0)},           // R -1.402, G 0.714
        {0, 255, 0, Rgb(0, 47, 225)},          // G -43.688 + 91.392 = 47.704, B 225.044
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YuvToRgb(c.y, c.cb, c.cr), c.expected)
            << int(c.y) << ", " << int(c.cb) << ", " << int(c.cr) << ": " << std::hex << YuvToRgb(c.y, c.cb, c.cr);
    }
}

TEST(YuvToRgb, PlanesGiveEveryPixelsBytesForAllInputs)
{
    // All 2^24 inputs, 65536 at a time, and a short run that ends between
    // the wide form's groups of eight.
    std::vector<uint8_t> y(65536), cb(65536), cr(65536), r(65536), g(65536), b(65536);
    // Cb is the low byte of the index and Cr the high byte, so the 65536 entries hold each pair
    // once; index 258 gives Cb 2 and Cr 1.
    for (size_t i = 0; i < cb.size(); ++i) {
        cb[i] = uint8_t(i);
        cr[i] = uint8_t(i >> 8);
    }
    testsupport::ForEachKernelForm([&] {
        for (int luma = 0; luma < 256; ++luma) {
            std::fill(y.begin(), y.end(), uint8_t(luma));
            YuvToRgbPlanes(y.data(), cb.data(), cr.data(), r.data(), g.data(), b.data(), y.size());
            size_t i = 0;
            while (i < y.size() && uint32_t(b[i]) + 256u * g[i] + 65536u * r[i] == YuvToRgb(y[i], cb[i], cr[i]))
                ++i;
            ASSERT_EQ(i, y.size()) << "first wrong: " << luma << ", " << int(cb[i % y.size()]) << ", "
                                   << int(cr[i % y.size()]);
        }
        std::fill(r.begin(), r.end(), uint8_t(7));
        // 13 pixels are one group of eight and five left over, and the inputs start at an odd
        // offset. Output 12 therefore belongs to input 15: Y 255 and Cr 0 give 75.544, so 75,
        // which cannot be mistaken for the fill value 7. Output 13 has to keep its 7.
        YuvToRgbPlanes(y.data() + 3, cb.data() + 3, cr.data() + 3, r.data(), g.data(), b.data(), 13);
        EXPECT_EQ(r[12], uint8_t(YuvToRgb(y[15], cb[15], cr[15]) >> 16));
        EXPECT_EQ(r[13], 7);
    });
}
