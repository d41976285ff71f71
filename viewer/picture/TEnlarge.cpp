#include "viewer/picture/TEnlarge.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace viewer::picture {

namespace {

// Truncating before limiting gives the same bytes as limiting first (a value
// between -1 and 0 becomes 0 either way) and lets the compiler convert
// several at once.
inline uint8_t ToSample(double value)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value + TEnlarge::Epsilon), 0, 255));
}

inline bool Snapped(const TEnlarge::Tap& tap)
{
    return tap.base + 1 == tap.position;
}

// The first sample of the three or four that an interpolated tap reads.
inline int FirstSample(const TEnlarge::Tap& tap, int n)
{
    if (tap.base < 0)
        return 0;
    if (tap.base > n - 4)
        return n - 3;
    return tap.base;
}

inline bool FourSamples(const TEnlarge::Tap& tap, int n)
{
    return tap.base >= 0 && tap.base <= n - 4;
}

// dst[x] = ToSample(p0[x] w0 - p1[x] w1 + p2[x] w2 - p3[x] w3), the terms
// added in this order. A three-sample tap has w3 = 0: subtracting 0 leaves
// every sum as it was.
void CombinePlain(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3, const double* w,
                  uint8_t* dst, size_t count)
{
    const double w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    for (size_t x = 0; x < count; ++x)
        dst[x] = ToSample(p0[x] * w0 - p1[x] * w1 + p2[x] * w2 - p3[x] * w3);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KESTRO_WIDE __attribute__((target("avx2")))

// Eight samples as two times four doubles.
KESTRO_WIDE inline void LoadEight(const uint8_t* p, __m256d& low, __m256d& high)
{
    int64_t eight;
    std::memcpy(&eight, p, sizeof eight);
    const __m256i wide = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
    low = _mm256_cvtepi32_pd(_mm256_castsi256_si128(wide));
    high = _mm256_cvtepi32_pd(_mm256_extracti128_si256(wide, 1));
}

KESTRO_WIDE inline __m128i SumFour(__m256d a, __m256d b, __m256d c, __m256d d, const __m256d* w)
{
    const __m256d v = _mm256_sub_pd(
        _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(a, w[0]), _mm256_mul_pd(b, w[1])), _mm256_mul_pd(c, w[2])),
        _mm256_mul_pd(d, w[3]));
    return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(TEnlarge::Epsilon)));
}

// The same operations in the same order, four doubles at a time; no fused
// multiply-add, which would round differently. Saturating packs limit to
// 0..255 exactly as the clamp does.
KESTRO_WIDE void CombineWide(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3,
                             const double* w, uint8_t* dst, size_t count)
{
    const __m256d weights[4] = {_mm256_set1_pd(w[0]), _mm256_set1_pd(w[1]), _mm256_set1_pd(w[2]),
                                _mm256_set1_pd(w[3])};
    size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256d a0, a1, b0, b1, c0, c1, d0, d1;
        LoadEight(p0 + x, a0, a1);
        LoadEight(p1 + x, b0, b1);
        LoadEight(p2 + x, c0, c1);
        LoadEight(p3 + x, d0, d1);
        const __m128i words = _mm_packs_epi32(SumFour(a0, b0, c0, d0, weights), SumFour(a1, b1, c1, d1, weights));
        const int64_t bytes = _mm_cvtsi128_si64(_mm_packus_epi16(words, words));
        std::memcpy(dst + x, &bytes, sizeof bytes);
    }
    CombinePlain(p0 + x, p1 + x, p2 + x, p3 + x, w, dst + x, count - x);
}

using CombineFunction = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const double*,
                                 uint8_t*, size_t);

CombineFunction ChooseCombine()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? CombineWide : CombinePlain;
}

const CombineFunction Combine = ChooseCombine();
#else
const auto Combine = CombinePlain;
#endif

// One output line of `count` samples from the input lines `in`, `count`
// bytes apart, of which there are n.
void ApplyTap(const TEnlarge::Tap& tap, int n, const uint8_t* in, size_t count, uint8_t* dst)
{
    if (Snapped(tap)) {
        std::memcpy(dst, in + static_cast<size_t>(tap.base + 1) * count, count);
        return;
    }
    const uint8_t* p0 = in + static_cast<size_t>(FirstSample(tap, n)) * count;
    const uint8_t* p1 = p0 + count;
    const uint8_t* p2 = p1 + count;
    double w[4] = {tap.w[0], tap.w[1], tap.w[2], tap.w[3]};
    const uint8_t* p3 = p2;
    if (FourSamples(tap, n))
        p3 = p2 + count;
    else
        w[3] = 0.0;
    Combine(p0, p1, p2, p3, w, dst, count);
}

// `rows` lines of `width` bytes into `width` lines of `rows` bytes, in
// blocks that stay in the cache.
void Transpose(const uint8_t* in, size_t width, size_t rows, uint8_t* out)
{
    constexpr size_t kBlock = 16;
    for (size_t y0 = 0; y0 < rows; y0 += kBlock) {
        const size_t y1 = std::min(rows, y0 + kBlock);
        for (size_t x0 = 0; x0 < width; x0 += kBlock) {
            const size_t x1 = std::min(width, x0 + kBlock);
            for (size_t y = y0; y < y1; ++y)
                for (size_t x = x0; x < x1; ++x)
                    out[x * rows + y] = in[y * width + x];
        }
    }
}

}  // namespace

TEnlarge::TEnlarge(int outWidth, int outHeight, std::span<const uint8_t> plane0,
                   std::span<const uint8_t> plane1, std::span<const uint8_t> plane2,
                   std::pmr::memory_resource* memory)
    : m_outWidth(outWidth),
      m_outHeight(outHeight),
      m_input{plane0, plane1, plane2},
      m_rowTaps(memory),
      m_columnTaps(memory),
      m_rowPlanes(memory),
      m_turned(memory),
      m_outPlanes(memory)
{
}

void TEnlarge::ComputeWeights(int n, int m, std::span<Tap> taps)
{
    for (int i = 0; i < m && static_cast<size_t>(i) < taps.size(); ++i) {
        Tap& tap = taps[static_cast<size_t>(i)];
        const double d = static_cast<double>(static_cast<long double>(i) * (n - 1) / (m - 1));
        const int f = static_cast<int>(d);
        const int g = f - 1;
        tap = Tap{d, g, {0.0, 0.0, 0.0, 0.0}};
        if (d - f < 0.01) {
            tap.position = f;
        } else if (f + 1 - d < 0.01) {
            tap.position = f + 1;
            tap.base = f;
        } else if (g < 0 || g > n - 4) {
            const double t = g < 0 ? -d : (n - 3) - d;
            const double a = t + 1;
            const double b = a + 1;
            tap.w[0] = a * b * 0.5;
            tap.w[1] = b * t;
            tap.w[2] = t * a * 0.5;
        } else {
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

TEnlarge::Result TEnlarge::Run()
{
    // Run again, an enlarger reuses its planes: every byte is written anew.
    m_inWidth = m_outWidth / 2;
    m_inHeight = m_outHeight / 2;
    if (m_inWidth < 4 || m_inHeight < 4) {
        m_outPlanes.clear();
        return Result::TooSmall;
    }
    const size_t inSize = static_cast<size_t>(m_inWidth) * static_cast<size_t>(m_inHeight);
    for (const auto& plane : m_input) {
        if (plane.size() < inSize) {
            m_outPlanes.clear();
            return Result::TooSmall;
        }
    }
    const size_t rowSize = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_inHeight);
    const size_t outSize = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight);

    try {
        m_rowTaps.resize(static_cast<size_t>(m_outWidth));
        m_columnTaps.resize(static_cast<size_t>(m_outHeight));
        m_rowPlanes.resize(3 * rowSize);
        m_turned.resize(inSize + rowSize);
        m_outPlanes.resize(3 * outSize);
    } catch (const std::bad_alloc&) {
        m_outPlanes.clear();
        return Result::OutOfMemory;
    } catch (const std::length_error&) {
        m_outPlanes.clear();
        return Result::OutOfMemory;
    }
    ComputeWeights(m_inWidth, m_outWidth, m_rowTaps);
    ComputeWeights(m_inHeight, m_outHeight, m_columnTaps);

    for (size_t k = 0; k < 3; ++k)
        ScaleRows(m_input[k].data(), m_rowPlanes.data() + k * rowSize);
    for (size_t k = 0; k < 3; ++k)
        ScaleColumns(m_rowPlanes.data() + k * rowSize, m_outPlanes.data() + k * outSize);
    return Result::Ok;
}

std::span<const uint8_t> TEnlarge::Output(int index) const
{
    if (m_outPlanes.empty() || index < 0 || index > 2)
        return {};
    const size_t size = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight);
    return std::span<const uint8_t>(m_outPlanes).subspan(static_cast<size_t>(index) * size, size);
}

void TEnlarge::ScaleRows(const uint8_t* in, uint8_t* out)
{
    // Turned on its side, a row pass is a column pass: every output column
    // combines whole input columns with one tap, which runs over contiguous
    // samples. The turn costs two byte copies; each output byte is the same
    // sum as when the rows are walked sample by sample.
    const int n = m_inWidth;
    const size_t h = static_cast<size_t>(m_inHeight);
    const size_t count = static_cast<size_t>(m_outWidth);
    uint8_t* turnedIn = m_turned.data();
    uint8_t* turnedOut = turnedIn + static_cast<size_t>(n) * h;
    Transpose(in, static_cast<size_t>(n), h, turnedIn);
    for (size_t i = 0; i < count; ++i)
        ApplyTap(m_rowTaps[i], n, turnedIn, h, turnedOut + i * h);
    Transpose(turnedOut, h, count, out);
}

void TEnlarge::ScaleColumns(const uint8_t* in, uint8_t* out) const
{
    // Every column uses the same taps, so whole rows are combined at once;
    // each output byte is the same sum as when the columns are walked one by
    // one.
    const size_t w = static_cast<size_t>(m_outWidth);
    for (int i = 0; i < m_outHeight; ++i)
        ApplyTap(m_columnTaps[static_cast<size_t>(i)], m_inHeight, in, w, out + static_cast<size_t>(i) * w);
}

}  // namespace viewer::picture
