/*
 * Turns Y, Cb and Cr samples into red, green and blue, one pixel at a time or over whole planes.
 * The plane call picks its loop anew on each call: eight pixels a step with AVX2, or the plain
 * loop, which also finishes what the wide one leaves over. Both loops must give the same bytes, so
 * a changed factor or order of operations in YuvToRgb has to be repeated in PlanesWide.
 */
#include "viewer/picture/YuvToRgb.h"

#include <cstring>

#include "viewer/picture/WideKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace viewer::picture {

namespace {
uint32_t Channel(double value)
{
    // Truncation toward zero comes first: -0.7 is 0, not -1.
    const auto truncated = static_cast<long>(value);
    return truncated < 0 ? 0u : truncated > 255 ? 255u : static_cast<uint32_t>(truncated);
}

void PlanesPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* r, uint8_t* g, uint8_t* b,
                 size_t from, size_t count)
{
    for (size_t i = from; i < count; ++i) {
        const uint32_t colour = YuvToRgb(y[i], cb[i], cr[i]);
        r[i] = uint8_t(colour >> 16);
        g[i] = uint8_t(colour >> 8);
        b[i] = uint8_t(colour);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute lets only the marked functions use AVX2 instructions, so they may run only after
// the processor has been checked, as YuvToRgbPlanes does through WideKernelsInUse.
#define KESTRO_WIDE __attribute__((target("avx2")))

KESTRO_WIDE inline __m256i Load8(const uint8_t* p)
{
    int64_t eight;
    // The copy reads exactly eight bytes and needs no alignment, so it stays inside the eight
    // samples the loop has checked for.
    std::memcpy(&eight, p, sizeof eight);
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
}

KESTRO_WIDE inline __m256d Low(__m256i v)
{
    return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v));
}

KESTRO_WIDE inline __m256d High(__m256i v)
{
    return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1));
}

// Four and four channel values truncated, limited by saturating packs, as
// eight bytes.
KESTRO_WIDE inline void Store8(__m256d low, __m256d high, uint8_t* out)
{
    // The conversion truncates toward zero as Channel does, and the packs then limit: 433.05
    // becomes 433 and then 255, -179.4 becomes -179 and then 0.
    const __m128i words = _mm_packs_epi32(_mm256_cvttpd_epi32(low), _mm256_cvttpd_epi32(high));
    const int64_t eight = _mm_cvtsi128_si64(_mm_packus_epi16(words, words));
    std::memcpy(out, &eight, sizeof eight);
}

// The same operations in the same order as YuvToRgb, four doubles at a time,
// no fused multiply-add.
KESTRO_WIDE void PlanesWide(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* r, uint8_t* g,
                            uint8_t* b, size_t count)
{
    const __m256i middle = _mm256_set1_epi32(128);
    const __m256d kr = _mm256_set1_pd(1.402), kgb = _mm256_set1_pd(0.344), kgr = _mm256_set1_pd(0.714),
                  kb = _mm256_set1_pd(1.772);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i yy = Load8(y + i);
        const __m256i u = _mm256_sub_epi32(Load8(cb + i), middle);
        const __m256i v = _mm256_sub_epi32(Load8(cr + i), middle);
        const __m256d y0 = Low(yy), y1 = High(yy), u0 = Low(u), u1 = High(u), v0 = Low(v), v1 = High(v);
        Store8(_mm256_add_pd(y0, _mm256_mul_pd(kr, v0)), _mm256_add_pd(y1, _mm256_mul_pd(kr, v1)), r + i);
        Store8(_mm256_sub_pd(_mm256_sub_pd(y0, _mm256_mul_pd(kgb, u0)), _mm256_mul_pd(kgr, v0)),
               _mm256_sub_pd(_mm256_sub_pd(y1, _mm256_mul_pd(kgb, u1)), _mm256_mul_pd(kgr, v1)), g + i);
        Store8(_mm256_add_pd(y0, _mm256_mul_pd(kb, u0)), _mm256_add_pd(y1, _mm256_mul_pd(kb, u1)), b + i);
    }
    // With a count of 20 the wide loop stops at 16 and this does pixels 16 to 19.
    PlanesPlain(y, cb, cr, r, g, b, i, count);
}
#endif
}  // namespace

uint32_t YuvToRgb(uint8_t y, uint8_t cb, uint8_t cr)
{
    const double r = y + 1.402 * (cr - 128);
    const double g = y - 0.344 * (cb - 128) - 0.714 * (cr - 128);
    const double b = y + 1.772 * (cb - 128);
    // No channel exceeds 255, so the sums never carry into each other: y 100, cb 128, cr 228 gives
    // red 240, green 28, blue 100, or 0xF01C64.
    return Channel(b) + 256u * Channel(g) + 65536u * Channel(r);
}

void YuvToRgbPlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* r, uint8_t* g, uint8_t* b,
                    size_t count)
{
#if defined(__x86_64__) && defined(__GNUC__)
    // An Avx512 setting comes here too, as this conversion has no wider loop than AVX2.
    if (WideKernelsInUse()) {
        PlanesWide(y, cb, cr, r, g, b, count);
        return;
    }
#endif
    PlanesPlain(y, cb, cr, r, g, b, 0, count);
}

}  // namespace viewer::picture
