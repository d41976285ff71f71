#include <gtest/gtest.h>

#include "viewer/picture/YuvToRgb.h"

using viewer::picture::YuvToRgb;

namespace {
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
