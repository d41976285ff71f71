/*
 * Enlarges three byte planes by interpolation, along rows first and then down columns, into three
 * output planes or packed 32-bit pixels. Prepare checks the sizes and, until it has succeeded
 * once, turns the positions from ComputeWeights into tables of four weights per output. Enlarge
 * then goes through the output lines, gets four row-passed input lines for each from RowPassLine,
 * which caches them by row number, and combines them in a column pass. The kernels come in plain,
 * AVX2 and AVX-512 forms, and the plain one also does the tails of the wide ones.
 */
#include "viewer/picture/TEnlarge.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "viewer/picture/WideKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace viewer::picture {

namespace {

// Bytes read past the last sample of an input row: the wide row pass loads
// 16 bytes from the first sample of eight outputs.
constexpr size_t kLinePadding = 16;

// Truncating before limiting gives the same bytes as limiting first (a value
// between -1 and 0 becomes 0 either way) and lets the compiler convert
// several at once.
inline int ToInt(double value)
{
    return std::clamp(static_cast<int>(value + TEnlarge::Epsilon), 0, 255);
}

// ComputeWeights marks an output that copies a sample by setting `base` to one less than a whole
// `position`. For an interpolated output the position keeps a fraction, so the two cannot be
// equal.
inline bool Snapped(const TEnlarge::Tap& tap)
{
    return tap.base + 1 == tap.position;
}

// The first sample of the three or four that an interpolated tap reads.
inline int FirstSample(const TEnlarge::Tap& tap, int n)
{
    // At either end the output is interpolated from three samples, and these are the first three
    // or the last three. With n = 160, base -1 reads from sample 0 and base 157 from sample 157.
    if (tap.base < 0)
        return 0;
    if (tap.base > n - 4)
        return n - 3;
    return tap.base;
}

// Every tap as four weights from a first sample on. A copy is 1 x p + 0 x
// the rest: p - 0 + 0 - 0 + Epsilon truncates to p, so it gives the same byte
// as copying; a quadratic tap's fourth weight is 0 already.
void Normalise(std::span<const TEnlarge::Tap> taps, int n, int32_t* first, double* w0, double* w1, double* w2,
               double* w3, size_t stride)
{
    // `stride` sets the layout. The row table uses 1 and keeps each weight in a run of its own, so
    // that a wide load fetches one weight for several outputs; the column table uses 4 and keeps
    // the four weights of a line together.
    for (size_t i = 0; i < taps.size(); ++i) {
        const TEnlarge::Tap& tap = taps[i];
        double* w[4] = {w0 + i * stride, w1 + i * stride, w2 + i * stride, w3 + i * stride};
        if (Snapped(tap)) {
            // A copy of the last sample starts at n - 1, so the kernels read up to three places
            // past the input. Those reads have weight 0 but still need memory behind them.
            first[i] = tap.base + 1;
            *w[0] = 1.0;
            *w[1] = *w[2] = *w[3] = 0.0;
        } else {
            first[i] = FirstSample(tap, n);
            for (int k = 0; k < 4; ++k)
                *w[k] = tap.w[k];
        }
    }
}

// The value of a tap: p0 w0 - p1 w1 + p2 w2 - p3 w3, the terms added in this
// order.
inline double Tapped(double p0, double p1, double p2, double p3, double w0, double w1, double w2, double w3)
{
    // Floating-point sums depend on their order, so the wide forms repeat this one to arrive at
    // the same bytes.
    return p0 * w0 - p1 * w1 + p2 * w2 - p3 * w3;
}

// The row pass of outputs [from, to) of one padded input row; the results
// are whole numbers 0 to 255, kept as doubles for the column pass.
void RowPassPlain(const uint8_t* line, const int32_t* first, const double* w, size_t count, size_t from,
                  size_t to, double* out)
{
    for (size_t x = from; x < to; ++x) {
        // For output x the weights lie `count` apart, at x, count + x and so on.
        const uint8_t* p = line + first[x];
        out[x] = ToInt(Tapped(p[0], p[1], p[2], p[3], w[x], w[count + x], w[2 * count + x], w[3 * count + x]));
    }
}

void ColumnPassPlain(const double* const rows[4], const double* w, uint8_t* dst, size_t from, size_t count)
{
    for (size_t x = from; x < count; ++x)
        dst[x] = static_cast<uint8_t>(
            ToInt(Tapped(rows[0][x], rows[1][x], rows[2][x], rows[3][x], w[0], w[1], w[2], w[3])));
}

void PackPlain(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint32_t* out, size_t from, size_t count)
{
    for (size_t x = from; x < count; ++x)
        out[x] = 0xFF000000u | uint32_t(p0[x]) << 16 | uint32_t(p1[x]) << 8 | p2[x];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Lets a single function use AVX2 whatever the rest of the file is built for. Such a function may
// run only on a processor that has it, so Enlarge and RowPassLine choose by KernelForm before
// calling one.
#define KESTRO_WIDE __attribute__((target("avx2")))

// The same operations in the same order, four doubles at a time; no fused
// multiply-add, which would round differently.
KESTRO_WIDE inline __m128i TappedWide(__m256d p0, __m256d p1, __m256d p2, __m256d p3, __m256d w0, __m256d w1,
                                      __m256d w2, __m256d w3)
{
    const __m256d v = _mm256_sub_pd(
        _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(p0, w0), _mm256_mul_pd(p1, w1)), _mm256_mul_pd(p2, w2)),
        _mm256_mul_pd(p3, w3));
    // The conversion truncates toward zero, as the cast in ToInt does; limiting to 0..255 is left
    // to the caller.
    return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(TEnlarge::Epsilon)));
}

// Eight outputs at a time: their samples lie within 16 bytes from the
// group's `base`, so one load and a byte shuffle per weight give each output
// its sample as a 32-bit lane (`shuffles` holds the lanes' offsets with zeros
// above). Groups whose samples spread wider take the plain form.
KESTRO_WIDE void RowPassWide(const uint8_t* line, const int32_t* first, const double* w, const int32_t* shuffles,
                             const int32_t* base, const uint8_t* fits, size_t count, double* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(255);
    size_t x = 0;
    for (; x + 8 <= count; x += 8, shuffles += 8, ++base, ++fits) {
        if (!*fits) {
            RowPassPlain(line, first, w, count, x, x + 8, out);
            continue;
        }
        // The byte shuffle works within each 128-bit half, so both halves get the same 16 samples.
        // The load may run past the last sample, which the padding of m_line allows for.
        const __m256i bytes =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + *base)));
        const __m256i shuffle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffles));
        __m256d low[4], high[4];
        for (int k = 0; k < 4; ++k) {
            // Adding k moves each lane on to its k-th sample. A group that fits has offsets up to
            // 12, so the sum stays at 15 or below and does not disturb the 0x80 bytes above it.
            const __m256i samples = _mm256_shuffle_epi8(bytes, _mm256_add_epi32(shuffle, _mm256_set1_epi32(k)));
            low[k] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(samples));
            high[k] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(samples, 1));
        }
        const double* wx = w + x;
        const __m128i a = TappedWide(low[0], low[1], low[2], low[3], _mm256_loadu_pd(wx),
                                     _mm256_loadu_pd(wx + count), _mm256_loadu_pd(wx + 2 * count),
                                     _mm256_loadu_pd(wx + 3 * count));
        const __m128i b = TappedWide(high[0], high[1], high[2], high[3], _mm256_loadu_pd(wx + 4),
                                     _mm256_loadu_pd(wx + count + 4), _mm256_loadu_pd(wx + 2 * count + 4),
                                     _mm256_loadu_pd(wx + 3 * count + 4));
        _mm256_storeu_pd(out + x, _mm256_cvtepi32_pd(_mm_min_epi32(_mm_max_epi32(a, zero), top)));
        _mm256_storeu_pd(out + x + 4, _mm256_cvtepi32_pd(_mm_min_epi32(_mm_max_epi32(b, zero), top)));
    }
    // Up to seven outputs are left after the groups of eight, and the shuffle tables have no entry
    // for them.
    RowPassPlain(line, first, w, count, x, count, out);
}

// Saturating packs limit to 0..255 exactly as the clamp does.
KESTRO_WIDE void ColumnPassWide(const double* const rows[4], const double* w, uint8_t* dst, size_t count)
{
    const __m256d w0 = _mm256_set1_pd(w[0]), w1 = _mm256_set1_pd(w[1]), w2 = _mm256_set1_pd(w[2]),
                  w3 = _mm256_set1_pd(w[3]);
    const double *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m128i a = TappedWide(_mm256_loadu_pd(r0 + x), _mm256_loadu_pd(r1 + x), _mm256_loadu_pd(r2 + x),
                                     _mm256_loadu_pd(r3 + x), w0, w1, w2, w3);
        const __m128i b = TappedWide(_mm256_loadu_pd(r0 + x + 4), _mm256_loadu_pd(r1 + x + 4),
                                     _mm256_loadu_pd(r2 + x + 4), _mm256_loadu_pd(r3 + x + 4), w0, w1, w2, w3);
        // The first pack limits to signed 16 bits and the second to 0..255: 300 stays 300 and then
        // becomes 255, while -5 becomes 0.
        const __m128i words = _mm_packs_epi32(a, b);
        const int64_t eight = _mm_cvtsi128_si64(_mm_packus_epi16(words, words));
        std::memcpy(dst + x, &eight, sizeof eight);
    }
    ColumnPassPlain(rows, w, dst, x, count);
}

KESTRO_WIDE void PackWide(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint32_t* out, size_t count)
{
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + x));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + x));
        // Interleaving bytes and then pairs gives p2, p1, p0, 0xFF in memory, which reads as 0xFF,
        // p0, p1, p2 from the top of a little-endian word. Samples 0x10, 0x20 and 0x30 give
        // 0xFF102030, as in PackPlain.
        const __m128i low = _mm_unpacklo_epi8(c, b), high = _mm_unpackhi_epi8(c, b);
        const __m128i alow = _mm_unpacklo_epi8(a, opaque), ahigh = _mm_unpackhi_epi8(a, opaque);
        auto* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(low, alow));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(low, alow));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(high, ahigh));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(high, ahigh));
    }
    PackPlain(p0, p1, p2, out, x, count);
}

// Calls to these functions need the same choice by KernelForm, here for a processor with AVX-512F.
#define KESTRO_WIDEST __attribute__((target("avx512f,avx2")))

// GCC 12 takes the undefined upper halves inside its AVX-512 intrinsics for
// uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

KESTRO_WIDEST inline __m256i TappedWidest(__m512d p0, __m512d p1, __m512d p2, __m512d p3, __m512d w0, __m512d w1,
                                          __m512d w2, __m512d w3)
{
    const __m512d v = _mm512_sub_pd(
        _mm512_add_pd(_mm512_sub_pd(_mm512_mul_pd(p0, w0), _mm512_mul_pd(p1, w1)), _mm512_mul_pd(p2, w2)),
        _mm512_mul_pd(p3, w3));
    return _mm512_cvttpd_epi32(_mm512_add_pd(v, _mm512_set1_pd(TEnlarge::Epsilon)));
}

// As RowPassWide, eight doubles at a time: the 16 loaded samples become 16
// doubles once, and each weight's samples are picked from them.
KESTRO_WIDEST void RowPassWidest(const uint8_t* line, const int32_t* first, const double* w,
                                 const int32_t* shuffles, const int32_t* base, const uint8_t* fits, size_t count,
                                 double* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(255);
    const __m256i offsetBits = _mm256_set1_epi32(0x0F);
    size_t x = 0;
    for (; x + 8 <= count; x += 8, shuffles += 8, ++base, ++fits) {
        if (!*fits) {
            RowPassPlain(line, first, w, count, x, x + 8, out);
            continue;
        }
        const __m512i bytes = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + *base)));
        const __m512d low = _mm512_cvtepi32_pd(_mm512_castsi512_si256(bytes));
        const __m512d high = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(bytes, 1));
        // The table is shared with the AVX2 form, so the 0x80 bytes are masked off to leave the
        // plain offset of each output.
        const __m512i offsets = _mm512_cvtepi32_epi64(
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffles)), offsetBits));
        __m512d p[4];
        // Indexes 0 to 7 pick from `low` and 8 to 15 from `high`. Since a fitting group has
        // offsets up to 12, adding k stays within the 16 samples.
        for (int k = 0; k < 4; ++k)
            p[k] = _mm512_permutex2var_pd(low, _mm512_add_epi64(offsets, _mm512_set1_epi64(k)), high);
        const double* wx = w + x;
        __m256i v = TappedWidest(p[0], p[1], p[2], p[3], _mm512_loadu_pd(wx), _mm512_loadu_pd(wx + count),
                                 _mm512_loadu_pd(wx + 2 * count), _mm512_loadu_pd(wx + 3 * count));
        v = _mm256_min_epi32(_mm256_max_epi32(v, zero), top);
        _mm512_storeu_pd(out + x, _mm512_cvtepi32_pd(v));
    }
    RowPassPlain(line, first, w, count, x, count, out);
}

KESTRO_WIDEST void ColumnPassWidest(const double* const rows[4], const double* w, uint8_t* dst, size_t count)
{
    const __m512d w0 = _mm512_set1_pd(w[0]), w1 = _mm512_set1_pd(w[1]), w2 = _mm512_set1_pd(w[2]),
                  w3 = _mm512_set1_pd(w[3]);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi32(255);
    const double *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m256i a = TappedWidest(_mm512_loadu_pd(r0 + x), _mm512_loadu_pd(r1 + x), _mm512_loadu_pd(r2 + x),
                                       _mm512_loadu_pd(r3 + x), w0, w1, w2, w3);
        const __m256i b = TappedWidest(_mm512_loadu_pd(r0 + x + 8), _mm512_loadu_pd(r1 + x + 8),
                                       _mm512_loadu_pd(r2 + x + 8), _mm512_loadu_pd(r3 + x + 8), w0, w1, w2, w3);
        const __m512i both = _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1);
        // The narrowing below keeps just the low byte of each value and does not saturate, so 256
        // would turn into 0 without this limit.
        const __m512i limited = _mm512_min_epi32(_mm512_max_epi32(both, zero), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm512_cvtepi32_epi8(limited));
    }
    ColumnPassPlain(rows, w, dst, x, count);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

// Builds no tables and checks no sizes; both wait for Prepare. The planes are held as views and
// read again on each run, so they and `memory` must outlive the enlarger.
TEnlarge::TEnlarge(int outWidth, int outHeight, std::span<const uint8_t> plane0,
                   std::span<const uint8_t> plane1, std::span<const uint8_t> plane2,
                   std::pmr::memory_resource* memory)
    : m_outWidth(outWidth),
      m_outHeight(outHeight),
      m_input{plane0, plane1, plane2},
      m_memory(memory),
      m_rowFirst(memory),
      m_rowWeights(memory),
      m_rowShuffles(memory),
      m_rowShuffleBase(memory),
      m_rowShuffleFits(memory),
      m_columnFirst(memory),
      m_columnWeights(memory),
      m_rowPass(memory),
      m_line(memory),
      m_lineOut(memory),
      m_outPlanes(memory)
{
}

// Spreads m outputs over n samples so that the first and last of both coincide. It divides by m -
// 1 and so needs m of at least 2; Prepare lets nothing below 8 through. No more taps are filled
// than the span holds.
void TEnlarge::ComputeWeights(int n, int m, std::span<Tap> taps)
{
    for (int i = 0; i < m && static_cast<size_t>(i) < taps.size(); ++i) {
        Tap& tap = taps[static_cast<size_t>(i)];
        // For n = 160 and m = 320, output 1 lies at 159 / 319, about 0.498, and output 2 at about
        // 0.997.
        const double d = static_cast<double>(static_cast<long double>(i) * (n - 1) / (m - 1));
        const int f = static_cast<int>(d);
        const int g = f - 1;
        tap = Tap{d, g, {0.0, 0.0, 0.0, 0.0}};
        // Within 0.01 of a sample the output copies it. Output 2 in the case above, at about
        // 0.997, becomes a copy of sample 1 with base 0.
        if (d - f < 0.01) {
            tap.position = f;
        } else if (f + 1 - d < 0.01) {
            tap.position = f + 1;
            tap.base = f;
        } else if (g < 0 || g > n - 4) {
            // Too few neighbours for a cubic, so a quadratic runs through three samples. At d =
            // 0.5 the weights are 0.375, -0.75 and -0.125; as Tapped subtracts the second term,
            // the result is 0.375 p0 + 0.75 p1 - 0.125 p2.
            const double t = g < 0 ? -d : (n - 3) - d;
            const double a = t + 1;
            const double b = a + 1;
            tap.w[0] = a * b * 0.5;
            tap.w[1] = b * t;
            tap.w[2] = t * a * 0.5;
        } else {
            // A cubic through the samples g to g + 3. Halfway between the middle two the weights
            // are -0.0625, -0.5625, 0.5625 and 0.0625; with the signs of Tapped that is -0.0625 p0
            // + 0.5625 p1 + 0.5625 p2 - 0.0625 p3, whose factors add up to 1.
            const double h = g - d;
            const double a = h + 1;
            const double b = a + 1;
            const double c = b + 1;
            tap.w[0] = a * b * c / 6;
            tap.w[1] = b * c * h * 0.5;
            tap.w[2] = c * h * a * 0.5;
            tap.w[3] = h * a * b / 6;
        }
    }
}

// Keeps whole output planes, which Output can hand out afterwards.
TEnlarge::Result TEnlarge::Run()
{
    const Result result = Prepare(true);
    if (result != Result::Ok)
        return result;
    return Enlarge(nullptr, 0);
}

// `pixels` must not be null, because Enlarge takes null as the request for planes. It needs room
// for every output line at `pixelsPerLine` pixels each. Output is empty after this run.
TEnlarge::Result TEnlarge::RunToRgb32(uint32_t* pixels, size_t pixelsPerLine)
{
    const Result result = Prepare(false);
    if (result != Result::Ok)
        return result;
    return Enlarge(pixels, pixelsPerLine);
}

TEnlarge::Result TEnlarge::Prepare(bool planes)
{
    // Run again, an enlarger reuses its tables and planes: every output byte
    // is written anew.
    m_inWidth = m_outWidth / 2;
    m_inHeight = m_outHeight / 2;
    // Cleared before the checks, so that a run that fails leaves no older planes for Output to
    // return.
    m_outPlanes.clear();
    // The cubic needs four samples in each direction. Negative sizes also stop here, before they
    // are converted to unsigned ones.
    if (m_inWidth < 4 || m_inHeight < 4)
        return Result::TooSmall;
    const size_t inSize = static_cast<size_t>(m_inWidth) * static_cast<size_t>(m_inHeight);
    for (const auto& plane : m_input) {
        if (plane.size() < inSize)
            return Result::TooSmall;
    }
    const size_t w = static_cast<size_t>(m_outWidth);
    const size_t h = static_cast<size_t>(m_outHeight);
    try {
        // The tables depend on the sizes alone, so they outlast a change of picture content. The
        // flag is set last: if an allocation throws halfway, the next run builds them all again.
        if (!m_prepared) {
            // One scratch list serves both directions, hence the larger of the two sizes; `first`
            // then cuts it to the part in use.
            std::pmr::vector<Tap> taps(std::max(w, h), m_memory);
            m_rowFirst.resize(w);
            m_rowWeights.resize(4 * w);
            ComputeWeights(m_inWidth, m_outWidth, taps);
            double* rw = m_rowWeights.data();
            Normalise(std::span<const Tap>(taps).first(w), m_inWidth, m_rowFirst.data(), rw, rw + w, rw + 2 * w,
                      rw + 3 * w, 1);
            m_columnFirst.resize(h);
            m_columnWeights.resize(4 * h);
            ComputeWeights(m_inHeight, m_outHeight, taps);
            double* cw = m_columnWeights.data();
            Normalise(std::span<const Tap>(taps).first(h), m_inHeight, m_columnFirst.data(), cw, cw + 1, cw + 2,
                      cw + 3, 4);

            // Per eight row outputs: each 32-bit lane picks its sample's byte
            // from the 16 loaded at the group's base, 0x80 zeroes the lane's
            // other bytes.
            m_rowShuffles.resize(w / 8 * 8);
            m_rowShuffleBase.resize(w / 8);
            m_rowShuffleFits.resize(w / 8);
            for (size_t g = 0; g < w / 8; ++g) {
                // Near the ends a copied sample can come before the first
                // sample of the interpolated output beside it.
                const int32_t* first = m_rowFirst.data() + 8 * g;
                // The smallest first sample, not that of the group's first output, keeps all
                // offsets from going negative.
                const int32_t base = *std::min_element(first, first + 8);
                bool fits = true;
                for (size_t j = 0; j < 8; ++j) {
                    const int32_t offset = first[j] - base;
                    // An output reads its offset and the three bytes behind it, and all four must
                    // lie among the 16 loaded. Otherwise the group is left to the plain form, and
                    // its masked offsets go unused.
                    fits = fits && offset + 3 < 16;
                    // With first samples 3, 3, 4, 4, 5, 5, 6, 6 the base is 3 and the last lane is
                    // 0x80808003. For its weight 2 the kernel adds 2 and picks byte 5, which is
                    // sample 8.
                    m_rowShuffles[8 * g + j] = static_cast<int32_t>(0x80808000u | uint32_t(offset & 0x0F));
                }
                m_rowShuffleBase[g] = base;
                m_rowShuffleFits[g] = fits;
            }
            m_prepared = true;
        }
        m_line.resize(static_cast<size_t>(m_inWidth) + kLinePadding);
        // Twelve lines hold four row-passed input lines for each of the three planes; the
        // thirteenth is the line of zeros.
        m_rowPass.resize(13 * w);
        if (planes)
            m_outPlanes.resize(3 * w * h);
        else
            m_lineOut.resize(3 * w);
    } catch (const std::bad_alloc&) {
        // m_prepared is still false if a table was being built, so a later run can try again.
        m_outPlanes.clear();
        return Result::OutOfMemory;
    } catch (const std::length_error&) {
        m_outPlanes.clear();
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

// Gives input line `row` of a plane after the row pass, computing it only if its slot holds
// another line. The result stays valid until a line with the same low two bits is asked for in
// that plane.
const double* TEnlarge::RowPassLine(size_t plane, int row, KernelForm form)
{
    const size_t w = static_cast<size_t>(m_outWidth);
    if (row >= m_inHeight)
        return m_rowPass.data() + 12 * w;   // zeros, weighted 0
    double* out = m_rowPass.data() + (4 * plane + static_cast<size_t>(row & 3)) * w;
    int& held = m_rowPassOf[plane][static_cast<size_t>(row & 3)];
    if (held == row)
        return out;
    held = row;
    const size_t n = static_cast<size_t>(m_inWidth);
    // Just the n samples are replaced, so the zeros that Enlarge put behind them serve every line.
    std::memcpy(m_line.data(), m_input[plane].data() + static_cast<size_t>(row) * n, n);
#if defined(__x86_64__) && defined(__GNUC__)
    if (form == KernelForm::Avx512) {
        RowPassWidest(m_line.data(), m_rowFirst.data(), m_rowWeights.data(), m_rowShuffles.data(),
                      m_rowShuffleBase.data(), m_rowShuffleFits.data(), w, out);
        return out;
    }
    if (form == KernelForm::Avx2) {
        RowPassWide(m_line.data(), m_rowFirst.data(), m_rowWeights.data(), m_rowShuffles.data(),
                    m_rowShuffleBase.data(), m_rowShuffleFits.data(), w, out);
        return out;
    }
#endif
    (void)form;
    RowPassPlain(m_line.data(), m_rowFirst.data(), m_rowWeights.data(), w, 0, w, out);
    return out;
}

TEnlarge::Result TEnlarge::Enlarge(uint32_t* pixels, size_t pixelsPerLine)
{
    // Output line by output line: the column pass of a line needs the row
    // pass of four input rows, each made once when first needed and kept
    // while later lines need it, so every plane's rows stay in the cache.
    const KernelForm form = KernelFormInUse();
    const size_t w = static_cast<size_t>(m_outWidth);
    const size_t n = static_cast<size_t>(m_inWidth);
    std::fill(m_line.begin() + static_cast<std::ptrdiff_t>(n), m_line.end(), uint8_t(0));
    // The line has to hold finite numbers for its weight of 0 to cancel it.
    std::fill(m_rowPass.begin() + static_cast<std::ptrdiff_t>(12 * w), m_rowPass.end(), 0.0);
    // The input planes may hold a new picture since the last run, so no cached line may be reused.
    // Row numbers start at 0, and -1 matches none of them.
    for (auto& held : m_rowPassOf)
        held.fill(-1);
    const size_t outSize = w * static_cast<size_t>(m_outHeight);
    for (int i = 0; i < m_outHeight; ++i) {
        const size_t line = static_cast<size_t>(i);
        const double* weights = m_columnWeights.data() + 4 * line;
        const int first = m_columnFirst[line];
        for (size_t k = 0; k < 3; ++k) {
            // All four pointers are used together, which works because consecutive lines do not
            // displace each other. Near the bottom, first + 1 to first + 3 can lie past the input
            // and give the line of zeros.
            const double* const rows[4] = {RowPassLine(k, first, form), RowPassLine(k, first + 1, form),
                                           RowPassLine(k, first + 2, form), RowPassLine(k, first + 3, form)};
            // For packed pixels one line per plane is enough, overwritten for each output line;
            // otherwise the planes stand whole, one after another.
            uint8_t* dst = pixels ? m_lineOut.data() + k * w : m_outPlanes.data() + k * outSize + line * w;
#if defined(__x86_64__) && defined(__GNUC__)
            if (form == KernelForm::Avx512) {
                ColumnPassWidest(rows, weights, dst, w);
                continue;
            }
            if (form == KernelForm::Avx2) {
                ColumnPassWide(rows, weights, dst, w);
                continue;
            }
#endif
            ColumnPassPlain(rows, weights, dst, 0, w);
        }
        if (!pixels)
            continue;
        const uint8_t* p = m_lineOut.data();
        uint32_t* out = pixels + line * pixelsPerLine;
#if defined(__x86_64__) && defined(__GNUC__)
        // The AVX-512 form shares this packer, which needs no more than AVX2.
        if (form != KernelForm::Plain) {
            PackWide(p, p + w, p + 2 * w, out, w);
            continue;
        }
#endif
        PackPlain(p, p + w, p + 2 * w, out, 0, w);
    }
    return Result::Ok;
}

// A view into the enlarger's own memory, good until the next run. It is empty for an index outside
// 0 to 2, and unless the last run was a successful Run.
std::span<const uint8_t> TEnlarge::Output(int index) const
{
    if (m_outPlanes.empty() || index < 0 || index > 2)
        return {};
    const size_t size = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight);
    return std::span<const uint8_t>(m_outPlanes).subspan(static_cast<size_t>(index) * size, size);
}

}  // namespace viewer::picture
