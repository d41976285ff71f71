#include <algorithm>
#include <cstdint>
#include <span>
#include <memory_resource>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/viewer/picture/KernelForms.h"
#include "viewer/picture/TEnlarge.h"

using viewer::picture::TEnlarge;
using Result = TEnlarge::Result;

namespace {

// The enlarger's result for one line in whole-number arithmetic. Output i
// sits at d = i (n - 1) / (m - 1) = r / q; with s = S / q measured from the
// first sample used, every Lagrange weight times 6 q^3 is a whole number, so
// the value is N / (6 q^3) exactly.
std::vector<uint8_t> ExactLine(const std::vector<uint8_t>& in, int m)
{
    const int64_t n = static_cast<int64_t>(in.size());
    const int64_t q = m - 1;
    const int64_t denominator = 6 * q * q * q;
    std::vector<uint8_t> out(static_cast<size_t>(m));
    for (int64_t i = 0; i < m; ++i) {
        const int64_t r = i * (n - 1);
        const int64_t f = r / q;
        const int64_t fraction = r - f * q;
        uint8_t& o = out[static_cast<size_t>(i)];
        if (100 * fraction < q) {
            o = in[static_cast<size_t>(f)];
            continue;
        }
        if (100 * (q - fraction) < q) {
            o = in[static_cast<size_t>(f + 1)];
            continue;
        }
        const bool cubic = f - 1 >= 0 && f - 1 <= n - 4;
        const int64_t first = f == 0 ? 0 : cubic ? f - 1 : n - 3;
        const int64_t s = r - first * q;
        auto p = [&](int64_t k) -> int64_t { return in[static_cast<size_t>(first + k)]; };
        int64_t numerator;
        if (cubic) {
            numerator = -p(0) * (s - q) * (s - 2 * q) * (s - 3 * q) + 3 * p(1) * s * (s - 2 * q) * (s - 3 * q) -
                        3 * p(2) * s * (s - q) * (s - 3 * q) + p(3) * s * (s - q) * (s - 2 * q);
        } else {
            numerator = 3 * q * (p(0) * (s - q) * (s - 2 * q) - 2 * p(1) * s * (s - 2 * q) + p(2) * s * (s - q));
        }
        o = numerator < 0 ? 0 : static_cast<uint8_t>(std::min<int64_t>(numerator / denominator, 255));
    }
    return out;
}

// Rows first, then columns, as the enlarger does.
std::vector<uint8_t> ExactPlane(const std::vector<uint8_t>& in, int inWidth, int inHeight, int outWidth,
                                int outHeight)
{
    std::vector<uint8_t> rows(static_cast<size_t>(outWidth * inHeight));
    for (int y = 0; y < inHeight; ++y) {
        const std::vector<uint8_t> line(in.begin() + y * inWidth, in.begin() + (y + 1) * inWidth);
        const auto scaled = ExactLine(line, outWidth);
        std::copy(scaled.begin(), scaled.end(), rows.begin() + y * outWidth);
    }
    std::vector<uint8_t> out(static_cast<size_t>(outWidth * outHeight));
    for (int x = 0; x < outWidth; ++x) {
        std::vector<uint8_t> column(static_cast<size_t>(inHeight));
        for (int y = 0; y < inHeight; ++y)
            column[static_cast<size_t>(y)] = rows[static_cast<size_t>(y * outWidth + x)];
        const auto scaled = ExactLine(column, outHeight);
        for (int y = 0; y < outHeight; ++y)
            out[static_cast<size_t>(y * outWidth + x)] = scaled[static_cast<size_t>(y)];
    }
    return out;
}

std::vector<uint8_t> Plane(int width, int height, auto value)
{
    std::vector<uint8_t> p(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(value(x, y));
    return p;
}

// -1 when both are the same, else the first index where they differ.
long FirstDifference(std::span<const uint8_t> ours, const std::vector<uint8_t>& expected)
{
    if (ours.size() != expected.size())
        return 0;
    const auto mismatch = std::mismatch(ours.begin(), ours.end(), expected.begin());
    return mismatch.first == ours.end() ? -1 : mismatch.first - ours.begin();
}

std::vector<uint8_t> Row(const TEnlarge& e, int plane, int y)
{
    const auto out = e.Output(plane);
    return std::vector<uint8_t>(out.begin() + y * e.OutWidth(), out.begin() + (y + 1) * e.OutWidth());
}

}  // namespace

TEST(TEnlarge, MatchesExactInterpolationInEveryKernelFormAndAsPixels)
{
    // Random samples, constant areas, ramps and steps side by side in each
    // plane; odd output sizes and widths that leave outputs beyond the last
    // group of eight included.
    struct Size {
        int outWidth, outHeight;
    };
    std::mt19937 random(4711);
    for (const Size size : {Size{640, 480}, Size{320, 240}, Size{240, 192}, Size{34, 22}, Size{9, 11}}) {
        const int w = size.outWidth / 2, h = size.outHeight / 2;
        SCOPED_TRACE(testing::Message() << size.outWidth << " x " << size.outHeight);
        const auto noise = Plane(w, h, [&](int, int) { return random() & 0xFF; });
        const auto mixed = Plane(w, h, [&](int x, int y) {
            if (y % 4 == 0)
                return 200;                                 // constant
            if (y % 4 == 1)
                return (7 * x + y) % 256;                   // ramp
            if (y % 4 == 2)
                return (x / 3) % 2 ? 255 : 0;               // steps
            return x < w / 2 ? 17 : int(random() % 256);
        });
        const auto columns = Plane(w, h, [&](int x, int y) { return x % 2 ? 3 * y : 255 - 5 * (y % 16); });
        const std::vector<uint8_t> expected[3] = {ExactPlane(noise, w, h, size.outWidth, size.outHeight),
                                                  ExactPlane(mixed, w, h, size.outWidth, size.outHeight),
                                                  ExactPlane(columns, w, h, size.outWidth, size.outHeight)};
        testsupport::ForEachKernelForm([&] {
            TEnlarge e(size.outWidth, size.outHeight, noise, mixed, columns);
            ASSERT_EQ(e.Run(), Result::Ok);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(FirstDifference(e.Output(k), expected[k]), -1) << k;

            // Lines three pixels wider than the picture: the pixels beyond
            // stay as they were.
            const size_t stride = static_cast<size_t>(size.outWidth) + 3;
            std::vector<uint32_t> pixels(stride * static_cast<size_t>(size.outHeight), 0x12345678u);
            ASSERT_EQ(e.RunToRgb32(pixels.data(), stride), Result::Ok);
            EXPECT_TRUE(e.Output(0).empty());
            long wrong = -1;
            for (size_t at = 0; at < pixels.size() && wrong < 0; ++at) {
                const size_t x = at % stride, y = at / stride;
                const size_t i = y * static_cast<size_t>(size.outWidth) + x;
                const uint32_t want = x >= static_cast<size_t>(size.outWidth)
                                          ? 0x12345678u
                                          : 0xFF000000u | uint32_t(expected[0][i]) << 16 |
                                                uint32_t(expected[1][i]) << 8 | expected[2][i];
                if (pixels[at] != want)
                    wrong = static_cast<long>(at);
            }
            EXPECT_EQ(wrong, -1);
        });
    }
}

TEST(TEnlarge, RunAgainOnNewSamplesGivesTheirExactResult)
{
    // The display keeps one enlarger over its planes and runs it for every
    // picture: nothing of the last picture may stay behind.
    std::mt19937 random(99);
    const int w = 320, h = 240;
    std::vector<uint8_t> planes[3];
    for (auto& p : planes)
        p = Plane(w, h, [&](int, int) { return random() & 0xFF; });
    TEnlarge e(2 * w, 2 * h, planes[0], planes[1], planes[2]);
    ASSERT_EQ(e.Run(), Result::Ok);
    const uint8_t* first = e.Output(0).data();
    for (auto& p : planes)
        std::generate(p.begin(), p.end(), [&] { return uint8_t(random() % 4 ? random() & 0xFF : 255); });
    ASSERT_EQ(e.Run(), Result::Ok);
    EXPECT_EQ(e.Output(0).data(), first);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(FirstDifference(e.Output(k), ExactPlane(planes[k], w, h, 2 * w, 2 * h)), -1) << k;
}

TEST(TEnlarge, ConstantAreasStayConstant)
{
    // The weights sum to 1 only up to rounding; without the epsilon before
    // truncation many of these come out one lower. Every value, on rows and
    // columns of every length the viewer enlarges.
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{320, 4}, Shape{160, 4}, Shape{120, 4}, Shape{4, 240}, Shape{4, 120}, Shape{4, 96}}) {
        for (int first = 0; first < 256; first += 3) {
            const int values[3] = {first, std::min(first + 1, 255), std::min(first + 2, 255)};
            const auto a = Plane(shape.w, shape.h, [&](int, int) { return values[0]; });
            const auto b = Plane(shape.w, shape.h, [&](int, int) { return values[1]; });
            const auto c = Plane(shape.w, shape.h, [&](int, int) { return values[2]; });
            TEnlarge e(2 * shape.w, 2 * shape.h, a, b, c);
            ASSERT_EQ(e.Run(), Result::Ok);
            for (int plane = 0; plane < 3; ++plane) {
                const auto out = e.Output(plane);
                ASSERT_EQ(FirstDifference(out, std::vector<uint8_t>(out.size(), static_cast<uint8_t>(values[plane]))), -1)
                    << "value " << values[plane] << ", " << shape.w << " x " << shape.h;
            }
        }
    }
}

TEST(TEnlarge, RampsLandingOnWholeNumbersAreExact)
{
    // Four samples with a slope of 7 into eight: output i sits at 3i/7, so the
    // ramp gives exactly 100 + 3i at every output, through both the quadratic
    // end intervals and the cubic middle.
    const auto in = Plane(4, 4, [](int x, int y) { return 100 + 7 * x + 0 * y; });
    const auto vertical = Plane(4, 4, [](int, int y) { return 10 + 7 * y; });
    TEnlarge e(8, 8, in, vertical, in);
    ASSERT_EQ(e.Run(), Result::Ok);
    const std::vector<uint8_t> ramp = {100, 103, 106, 109, 112, 115, 118, 121};
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(Row(e, 0, y), ramp) << "row " << y;
        EXPECT_EQ(Row(e, 1, y), std::vector<uint8_t>(8, static_cast<uint8_t>(10 + 3 * y))) << "row " << y;
    }
}

TEST(TEnlarge, EndsAreCopiedAndTheSecondOutputIsQuadratic)
{
    std::vector<TEnlarge::Tap> taps(320);
    TEnlarge::ComputeWeights(160, 320, taps);
    EXPECT_EQ(taps[0].base + 1, taps[0].position);
    EXPECT_EQ(taps[0].base + 1, 0);
    EXPECT_EQ(taps[319].base + 1, taps[319].position);
    EXPECT_EQ(taps[319].base + 1, 159);
    EXPECT_DOUBLE_EQ(taps[1].position, 159.0 / 319.0);
    EXPECT_LT(taps[1].base, 0);   // the first interval: samples 0 to 2

    // Samples 0 to 2 of 20, 100, 40 and 255 beyond: output 1 depends on the
    // first three only.
    const auto in = Plane(160, 4, [](int x, int) { return x == 0 ? 20 : x == 1 ? 100 : x == 2 ? 40 : 255; });
    TEnlarge e(320, 8, in, in, in);
    ASSERT_EQ(e.Run(), Result::Ok);
    const auto row = Row(e, 0, 0);
    const double d = 159.0 / 319.0;
    const double expected = 20 * (1 - d) * (2 - d) / 2 + 100 * d * (2 - d) + 40 * d * (d - 1) / 2;
    EXPECT_EQ(row[0], 20);
    EXPECT_EQ(row[1], static_cast<int>(expected));
    EXPECT_EQ(row[319], 255);
}

TEST(TEnlarge, OvershootAtAStepIsClamped)
{
    // 0, 0, 0, 255: the cubic dips below 0 before the step and rises above
    // 255 after it; those outputs are 0 and 255, never wrapped.
    const std::vector<uint8_t> line = {0, 0, 0, 255, 255, 255};
    const auto in = Plane(6, 4, [&](int x, int) { return line[static_cast<size_t>(x)]; });
    TEnlarge e(12, 8, in, in, in);
    ASSERT_EQ(e.Run(), Result::Ok);
    const auto row = Row(e, 0, 0);
    std::vector<TEnlarge::Tap> taps(12);
    TEnlarge::ComputeWeights(6, 12, taps);
    int undershoots = 0, overshoots = 0;
    for (size_t i = 0; i < 12; ++i) {
        const auto& t = taps[i];
        if (t.base + 1 == t.position || t.base < 0 || t.base > 2)
            continue;
        const uint8_t* p = line.data() + t.base;
        const double value = p[0] * t.w[0] - p[1] * t.w[1] + p[2] * t.w[2] - p[3] * t.w[3];
        if (value < 0) {
            ++undershoots;
            EXPECT_EQ(row[i], 0) << "output " << i;
        }
        if (value > 255) {
            ++overshoots;
            EXPECT_EQ(row[i], 255) << "output " << i;
        }
    }
    EXPECT_GT(undershoots, 0);
    EXPECT_GT(overshoots, 0);
}

TEST(TEnlarge, TooSmallAndOutOfMemoryComeBackAsResults)
{
    const std::vector<uint8_t> p(16, 50);
    struct Case {
        int outWidth, outHeight;
        size_t planeSize;
        Result expected;
    };
    const Case cases[] = {
        {8, 8, 16, Result::Ok},        {9, 9, 16, Result::Ok},         {6, 8, 16, Result::TooSmall},
        {8, 7, 16, Result::TooSmall},  {0, 0, 16, Result::TooSmall},   {-8, 8, 16, Result::TooSmall},
        {8, 8, 15, Result::TooSmall},
    };
    for (const Case& c : cases) {
        const std::span<const uint8_t> plane(p.data(), c.planeSize);
        TEnlarge e(c.outWidth, c.outHeight, p, plane, p);
        EXPECT_EQ(e.Run(), c.expected) << c.outWidth << " x " << c.outHeight << ", plane " << c.planeSize;
        EXPECT_EQ(e.Output(0).empty(), c.expected != Result::Ok);
    }

    TEnlarge none(8, 8, p, p, p, std::pmr::null_memory_resource());
    EXPECT_EQ(none.Run(), Result::OutOfMemory);
    EXPECT_TRUE(none.Output(0).empty());

    // Room for the tables and the row planes, not for the output planes.
    std::vector<std::byte> room(2048);
    std::pmr::monotonic_buffer_resource some(room.data(), room.size(), std::pmr::null_memory_resource());
    TEnlarge partly(64, 64, std::vector<uint8_t>(32 * 32), std::vector<uint8_t>(32 * 32),
                    std::vector<uint8_t>(32 * 32), &some);
    EXPECT_EQ(partly.Run(), Result::OutOfMemory);
    EXPECT_TRUE(partly.Output(2).empty());
}
