#include "viewer/picture/TEnlarge.h"

#include <algorithm>
#include <cstring>
#include <new>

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
    m_outPlanes.clear();
    m_inWidth = m_outWidth / 2;
    m_inHeight = m_outHeight / 2;
    if (m_inWidth < 4 || m_inHeight < 4)
        return Result::TooSmall;
    const size_t inSize = static_cast<size_t>(m_inWidth) * static_cast<size_t>(m_inHeight);
    for (const auto& plane : m_input) {
        if (plane.size() < inSize)
            return Result::TooSmall;
    }
    const size_t rowSize = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_inHeight);
    const size_t outSize = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight);

    try {
        m_rowTaps.resize(static_cast<size_t>(m_outWidth));
        m_columnTaps.resize(static_cast<size_t>(m_outHeight));
        m_rowPlanes.resize(3 * rowSize);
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

    // The row planes are only a step on the way.
    m_rowPlanes.clear();
    m_rowPlanes.shrink_to_fit();
    return Result::Ok;
}

std::span<const uint8_t> TEnlarge::Output(int index) const
{
    if (m_outPlanes.empty() || index < 0 || index > 2)
        return {};
    const size_t size = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight);
    return std::span<const uint8_t>(m_outPlanes).subspan(static_cast<size_t>(index) * size, size);
}

void TEnlarge::ScaleRows(const uint8_t* in, uint8_t* out) const
{
    // Every row uses the same taps: they are turned once into four sample
    // indices and four weights, so that the walk along a row has no
    // branches. A copied sample becomes weight 1 on itself, a three-sample
    // tap weight 0 on its fourth; both leave each sum exactly as it was.
    const int n = m_inWidth;
    const size_t count = static_cast<size_t>(m_outWidth);
    std::pmr::vector<int32_t> index(4 * count, m_rowTaps.get_allocator());
    std::pmr::vector<double> weight(4 * count, m_rowTaps.get_allocator());
    for (size_t i = 0; i < count; ++i) {
        const Tap& tap = m_rowTaps[i];
        int32_t* idx = index.data() + 4 * i;
        double* w = weight.data() + 4 * i;
        if (Snapped(tap)) {
            idx[0] = idx[1] = idx[2] = idx[3] = tap.base + 1;
            w[0] = 1.0;
            w[1] = w[2] = w[3] = 0.0;
            continue;
        }
        const int first = FirstSample(tap, n);
        for (int k = 0; k < 4; ++k) {
            idx[k] = std::min(first + k, n - 1);
            w[k] = tap.w[k];
        }
        if (!FourSamples(tap, n))
            w[3] = 0.0;
    }
    for (int y = 0; y < m_inHeight; ++y) {
        const uint8_t* src = in + static_cast<size_t>(y) * static_cast<size_t>(n);
        uint8_t* dst = out + static_cast<size_t>(y) * count;
        const int32_t* idx = index.data();
        const double* w = weight.data();
        for (size_t i = 0; i < count; ++i, idx += 4, w += 4)
            dst[i] = ToSample(src[idx[0]] * w[0] - src[idx[1]] * w[1] + src[idx[2]] * w[2] - src[idx[3]] * w[3]);
    }
}

void TEnlarge::ScaleColumns(const uint8_t* in, uint8_t* out) const
{
    // Every column uses the same taps, so whole rows are combined at once;
    // each output byte is the same sum as when the columns are walked one by
    // one.
    const int n = m_inHeight;
    const size_t w = static_cast<size_t>(m_outWidth);
    for (int i = 0; i < m_outHeight; ++i) {
        const Tap& tap = m_columnTaps[static_cast<size_t>(i)];
        uint8_t* dst = out + static_cast<size_t>(i) * w;
        if (Snapped(tap)) {
            std::memcpy(dst, in + static_cast<size_t>(tap.base + 1) * w, w);
            continue;
        }
        const uint8_t* p0 = in + static_cast<size_t>(FirstSample(tap, n)) * w;
        const uint8_t* p1 = p0 + w;
        const uint8_t* p2 = p1 + w;
        const double w0 = tap.w[0], w1 = tap.w[1], w2 = tap.w[2], w3 = tap.w[3];
        if (FourSamples(tap, n)) {
            const uint8_t* p3 = p2 + w;
            for (size_t x = 0; x < w; ++x)
                dst[x] = ToSample(p0[x] * w0 - p1[x] * w1 + p2[x] * w2 - p3[x] * w3);
        } else {
            for (size_t x = 0; x < w; ++x)
                dst[x] = ToSample(p0[x] * w0 - p1[x] * w1 + p2[x] * w2);
        }
    }
}

}  // namespace viewer::picture
