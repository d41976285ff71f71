#include "viewer/picture/DoubleSize.h"

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace viewer::picture {
namespace {

// A neighbour pixel is four channel bytes away.
constexpr int kChannels = 4;

// One output line before the horizontal pass: 3 x the nearer source line + 1
// x the farther, per channel, into out[kChannels ...], with the edge pixel
// repeated once beyond each end.
void blendLines(const uint8_t* nearer, const uint8_t* farther, uint16_t* out, int bytes)
{
    uint16_t* inner = out + kChannels;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearer + i));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(farther + i));
        const __m128i nLow = _mm_unpacklo_epi8(n, zero), nHigh = _mm_unpackhi_epi8(n, zero);
        const __m128i fLow = _mm_unpacklo_epi8(f, zero), fHigh = _mm_unpackhi_epi8(f, zero);
        // Three times the nearer line is formed by adding. The largest sum is 3 x 255 + 255 =
        // 1020, well inside 16 bits.
        const __m128i low = _mm_add_epi16(_mm_add_epi16(nLow, _mm_add_epi16(nLow, nLow)), fLow);
        const __m128i high = _mm_add_epi16(_mm_add_epi16(nHigh, _mm_add_epi16(nHigh, nHigh)), fHigh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inner + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inner + i + 8), high);
    }
#endif
    for (; i < bytes; ++i)
        inner[i] = uint16_t(3 * nearer[i] + farther[i]);
    // The repeated pixels let widenLine read a neighbour on both sides of every pixel without
    // testing for an edge.
    for (int c = 0; c < kChannels; ++c) {
        out[c] = inner[c];
        inner[bytes + c] = inner[bytes - kChannels + c];
    }
}

// The horizontal pass: output pixel 2x leans on the source pixel to the left
// of x, 2x + 1 on the one to the right.
void widenLine(const uint16_t* blended, uint32_t* out, int width)
{
    const uint16_t* centre = blended + kChannels;
    int x = 0;
#if defined(__SSE2__)
    const __m128i eight = _mm_set1_epi16(8);
    // Two source pixels, four output pixels a step.
    for (; x + 2 <= width; x += 2) {
        const uint16_t* at = centre + kChannels * x;
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - kChannels));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kChannels));
        // Adding 8 makes the shift by 4 round to nearest. The largest value is 4 x 1020 + 8 =
        // 4088, which gives 255, so the pack below has nothing to limit.
        const __m128i c3 = _mm_add_epi16(_mm_add_epi16(c, _mm_add_epi16(c, c)), eight);
        const __m128i even = _mm_srli_epi16(_mm_add_epi16(c3, left), 4);
        const __m128i odd = _mm_srli_epi16(_mm_add_epi16(c3, right), 4);
        // Each 64-bit half is one pixel of four channels. Pairing the lower halves, then the upper
        // ones, puts the outputs in the order 2x, 2x + 1, 2x + 2, 2x + 3.
        const __m128i first = _mm_unpacklo_epi64(even, odd);
        const __m128i second = _mm_unpackhi_epi64(even, odd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_packus_epi16(first, second));
    }
#endif
    for (; x < width; ++x) {
        auto* even = reinterpret_cast<uint8_t*>(out + 2 * x);
        uint8_t* odd = even + kChannels;
        for (int c = 0; c < kChannels; ++c) {
            const int i = kChannels * x + c;
            // With 360 at the centre and 200 to the left: (1080 + 200 + 8) >> 4 = 80.
            even[c] = uint8_t((3 * centre[i] + centre[i - kChannels] + 8) >> 4);
            odd[c] = uint8_t((3 * centre[i] + centre[i + kChannels] + 8) >> 4);
        }
    }
}

}  // namespace

bool DoubleSize(const QImage& source, QImage& target)
{
    const QImage::Format format = source.format();
    // All four bytes of a pixel are blended alike, which suits colours with alpha only when they
    // are premultiplied.
    if (source.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const int width = source.width();
    const int height = source.height();
    if (target.width() != 2 * width || target.height() != 2 * height || target.format() != format)
        target = QImage(2 * width, 2 * height, format);
    // A failed allocation leaves a null target here; its earlier picture is already gone.
    if (target.isNull())
        return false;

    const int bytes = width * kChannels;
    std::vector<uint16_t> blended(static_cast<size_t>(bytes + 2 * kChannels));
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = source.constScanLine(y);
        // At the top and bottom the line stands in for its missing neighbour, so the blend gives
        // four times the line itself.
        const uint8_t* above = source.constScanLine(y > 0 ? y - 1 : 0);
        const uint8_t* below = source.constScanLine(y + 1 < height ? y + 1 : y);
        blendLines(line, above, blended.data(), bytes);
        widenLine(blended.data(), reinterpret_cast<uint32_t*>(target.scanLine(2 * y)), width);
        blendLines(line, below, blended.data(), bytes);
        widenLine(blended.data(), reinterpret_cast<uint32_t*>(target.scanLine(2 * y + 1)), width);
    }
    return true;
}

}  // namespace viewer::picture
