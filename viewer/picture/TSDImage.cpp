#include "viewer/picture/TSDImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/AnnexK.h"
#include "viewer/picture/WideKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace viewer::picture {

namespace annexk = common::annexk;

// HUFFVAL with MINCODE, MAXCODE and VALPTR for code lengths 1 to 16, and a
// lookup of the codes up to 9 bits long by their next 9 bits.
struct TSDImage::HuffmanTable {
    static constexpr int LookupBits = 9;

    const uint8_t* values;
    int32_t minCode[17];
    int32_t maxCode[17];   // -1 where a length has no codes
    int32_t valPtr[17];
    int longest;
    uint16_t lookup[1 << LookupBits];   // length << 8 | value; 0 for longer codes

    constexpr explicit HuffmanTable(const annexk::HuffmanTable& table)
        : values(table.Values.data()), minCode{}, maxCode{}, valPtr{}, longest(0), lookup{}
    {
        const auto& bits = table.Bits;
        const uint8_t* huffValues = table.Values.data();
        int32_t code = 0;
        int32_t index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int count = bits[length - 1];
            if (count == 0) {
                maxCode[length] = -1;
            } else {
                valPtr[length] = index;
                minCode[length] = code;
                for (int i = 0; i < count && length <= LookupBits; ++i) {
                    const int shift = LookupBits - length;
                    for (int32_t prefix = (code + i) << shift; prefix < (code + i + 1) << shift; ++prefix)
                        lookup[prefix] = static_cast<uint16_t>(length << 8 | huffValues[index + i]);
                }
                code += count;
                index += count;
                maxCode[length] = code - 1;
                longest = length;
            }
            code <<= 1;
        }
    }
};

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The two passes of Idct() four doubles at a time: the same products and the
// same sums in the same order for every sample (no fused multiply-add, which
// would round differently).
__attribute__((target("avx2"))) void IdctWide(int16_t block[8][8], unsigned rowsUsed,
                                              const unsigned lastColumn[8], const double cosByFrequency[8][8],
                                              const double cosTable[8][8])
{
    __m256d t[8][2];
    int used[8];
    int count = 0;
    for (int u = 0; u < 8; ++u) {
        if (!(rowsUsed & (1u << u)))
            continue;
        used[count++] = u;
        __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
        for (unsigned v = 0; v <= lastColumn[u]; ++v) {
            const __m256d b = _mm256_set1_pd(block[u][v]);
            low = _mm256_add_pd(low, _mm256_mul_pd(b, _mm256_loadu_pd(cosByFrequency[v])));
            high = _mm256_add_pd(high, _mm256_mul_pd(b, _mm256_loadu_pd(cosByFrequency[v] + 4)));
        }
        t[u][0] = low;
        t[u][1] = high;
    }
    const __m256d middle = _mm256_set1_pd(128.0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(255);
    for (int y = 0; y < 8; ++y) {
        __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
        for (int i = 0; i < count; ++i) {
            const int u = used[i];
            const __m256d c = _mm256_set1_pd(cosTable[y][u]);
            low = _mm256_add_pd(low, _mm256_mul_pd(c, t[u][0]));
            high = _mm256_add_pd(high, _mm256_mul_pd(c, t[u][1]));
        }
        const __m128i a = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(middle, low)), zero), top);
        const __m128i b = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(middle, high)), zero), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block[y]), _mm_packs_epi32(a, b));
    }
}
#endif

constexpr TSDImage::HuffmanTable DcLuma(annexk::LuminanceDc);
constexpr TSDImage::HuffmanTable DcChroma(annexk::ChrominanceDc);
constexpr TSDImage::HuffmanTable AcLuma(annexk::LuminanceAc);
constexpr TSDImage::HuffmanTable AcChroma(annexk::ChrominanceAc);
}  // namespace

std::unique_ptr<TSDImage> TSDImage::Create(size_t size, int width, int height)
{
    if (width <= 0 || width > MaxWidth || width % 2 != 0)
        return nullptr;
    if (height <= 0 || height % 8 != 0)
        return nullptr;
    if (size > MaxSize)
        return nullptr;
    return std::unique_ptr<TSDImage>(new TSDImage(size, width, height));
}

TSDImage::TSDImage(size_t size, int width, int height)
    : m_data(size), Size(static_cast<uint32_t>(size)), m_width(width), m_height(height)
{
    for (int x = 0; x < 8; ++x) {
        for (int u = 0; u < 8; ++u) {
            const double cu = u == 0 ? 1.0 / std::sqrt(8.0) : 0.5;
            CosTable[x][u] = cu * std::cos((2 * x + 1) * u * std::numbers::pi / 16);
            m_cosByFrequency[u][x] = CosTable[x][u];
        }
    }
    std::memset(Block, 0, sizeof Block);
    std::memset(LineBuffer, 0, sizeof LineBuffer);
    ResetReader();
}

void TSDImage::ResetReader()
{
    ReadPos = 0;
    DcPredictor = {0, 0, 0};
    m_error = Result::Ok;
    m_bits.clear();
    m_bitPos = 0;
    m_goodBits = 0;
    m_prepared = false;
}

void TSDImage::Fail(Result error)
{
    if (m_error == Result::Ok)
        m_error = error;
}

uint8_t TSDImage::NextByte()
{
    return m_data[ReadPos++];
}

void TSDImage::Unstuff()
{
    // The bytes of the scan with the stuffing removed, up to the first byte
    // that cannot be read: the end of the input, a 0xFF at the very end, or a
    // 0xFF that starts a marker. The decoder fails with that fault when it
    // needs the first bit of that byte, the moment a byte-by-byte reader
    // would meet it, and reads ahead freely before then.
    m_bits.reserve(Size + sizeof(uint64_t));
    m_fault = Result::InputEnded;
    while (ReadPos < Size) {
        const uint8_t byte = NextByte();
        if (byte == 0xFF) {
            if (ReadPos == Size)
                break;
            if (NextByte() != 0x00) {
                m_fault = Result::Marker;
                break;
            }
        }
        m_bits.push_back(byte);
    }
    m_goodBits = m_bits.size() * 8;
    // Room for an 8-byte read at any position up to the end.
    m_bits.insert(m_bits.end(), sizeof(uint64_t), 0);
    m_prepared = true;
}

inline uint32_t TSDImage::Peek16() const
{
    uint64_t window;
    std::memcpy(&window, m_bits.data() + (m_bitPos >> 3), sizeof window);
    if constexpr (std::endian::native == std::endian::little)
        window = __builtin_bswap64(window);
    return static_cast<uint32_t>((window << (m_bitPos & 7)) >> 48);
}

inline bool TSDImage::Consume(int n)
{
    if (m_bitPos + static_cast<size_t>(n) > m_goodBits) {
        Fail(m_fault);
        m_bitPos = m_goodBits;
        return false;
    }
    m_bitPos += static_cast<size_t>(n);
    return true;
}

inline unsigned TSDImage::ReadBits(int n)
{
    const unsigned v = Peek16() >> (16 - n);
    return Consume(n) ? v : 0;
}

inline int TSDImage::Extend(int s)
{
    const int v = static_cast<int>(ReadBits(s));
    return v < (1 << (s - 1)) ? v - ((1 << s) - 1) : v;
}

inline int TSDImage::DecodeHuffman(const HuffmanTable& table)
{
    const uint32_t bits = Peek16();
    const uint16_t hit = table.lookup[bits >> (16 - HuffmanTable::LookupBits)];
    if (hit != 0)
        return Consume(hit >> 8) ? (hit & 0xFF) : 0;
    // DECODE of T.81 F.16 for the longer codes.
    for (int length = HuffmanTable::LookupBits + 1; length <= table.longest; ++length) {
        const auto code = static_cast<int32_t>(bits >> (16 - length));
        if (code <= table.maxCode[length])
            return Consume(length) ? table.values[table.valPtr[length] + code - table.minCode[length]] : 0;
    }
    // No code of the table starts with these bits; a reader taking one bit at
    // a time would have met a fault in them first.
    if (!Consume(table.longest))
        return 0;
    Fail(Result::BadCode);
    return 0;
}

void TSDImage::SelectComponent(ComponentId component)
{
    Component = component;
    const bool luma = component == ComponentY;
    QuantTable = luma ? annexk::LuminanceQuant.data() : annexk::ChrominanceQuant.data();
    m_dcTable = luma ? &DcLuma : &DcChroma;
    m_acTable = luma ? &AcLuma : &AcChroma;
}

void TSDImage::DecodeBlock()
{
    std::memset(Block, 0, sizeof Block);
    int16_t* block = &Block[0][0];
    // Kept in locals: byte-sized members would make the compiler reload the
    // reader's state after every store.
    unsigned rowsUsed = 1;
    unsigned lastColumn[8] = {};

    const int s = DecodeHuffman(*m_dcTable);
    if (s != 0)
        DcPredictor[Component] = static_cast<int16_t>(DcPredictor[Component] + Extend(s));
    block[0] = static_cast<int16_t>(DcPredictor[Component] * QuantTable[0]);

    // Zig-zag positions counted from 0 here; the block is already zero, so
    // runs only move the position.
    for (int k = 1; k < 64;) {
        const int rs = DecodeHuffman(*m_acTable);
        if (rs == 0x00 || m_error != Result::Ok)
            break;
        const int run = rs >> 4;
        const int size = rs & 0x0F;
        if (rs == 0xF0) {
            if (k + 16 > 64) {
                Fail(Result::RunPastBlock);
                break;
            }
            k += 16;
            continue;
        }
        if (k + run > 63) {
            Fail(Result::RunPastBlock);
            break;
        }
        k += run;
        const int pos = annexk::ZigZag[k];
        block[pos] = static_cast<int16_t>(Extend(size) * QuantTable[pos]);
        const unsigned row = static_cast<unsigned>(pos) >> 3;
        rowsUsed |= 1u << row;
        lastColumn[row] = std::max(lastColumn[row], static_cast<unsigned>(pos) & 7u);
        ++k;
    }
    m_rowsUsed = rowsUsed;
    std::copy(std::begin(lastColumn), std::end(lastColumn), m_lastColumn);
}

void TSDImage::Idct()
{
    // The two passes of the separable transform in double precision, each
    // sum taken in index order. Coefficients that are zero add exact zeros,
    // so leaving them out changes no sample: only the rows that hold a
    // coefficient, and only up to their last one, are summed.
    if (m_rowsUsed == 1 && m_lastColumn[0] == 0) {
        // Only DC: every sample is the same.
        const double value = 128.0 + CosTable[0][0] * (Block[0][0] * CosTable[0][0]);
        const auto sample = static_cast<int16_t>(std::min(std::max(value, 0.0), 255.0));
        for (auto& row : Block)
            std::fill(std::begin(row), std::end(row), sample);
        return;
    }

#if defined(__x86_64__) && defined(__GNUC__)
    if (m_wide) {
        IdctWide(Block, m_rowsUsed, m_lastColumn, m_cosByFrequency, CosTable);
        return;
    }
#endif
    double t[8][8];   // t[u][x]: first pass over coefficient row u
    int used[8];
    int count = 0;
    for (int u = 0; u < 8; ++u) {
        if (!(m_rowsUsed & (1u << u)))
            continue;
        used[count++] = u;
        double sum[8] = {};
        for (unsigned v = 0; v <= m_lastColumn[u]; ++v) {
            const double b = Block[u][v];
            for (int x = 0; x < 8; ++x)
                sum[x] += b * m_cosByFrequency[v][x];
        }
        std::memcpy(t[u], sum, sizeof sum);
    }
    for (int y = 0; y < 8; ++y) {
        double sum[8] = {};
        for (int i = 0; i < count; ++i) {
            const int u = used[i];
            const double c = CosTable[y][u];
            for (int x = 0; x < 8; ++x)
                sum[x] += c * t[u][x];
        }
        // Truncating before limiting gives the same samples as limiting
        // first (a value between -1 and 0 becomes 0 either way) and lets
        // the compiler convert several at once.
        int32_t samples[8];
        for (int x = 0; x < 8; ++x)
            samples[x] = static_cast<int32_t>(128.0 + sum[x]);
        for (int x = 0; x < 8; ++x)
            Block[y][x] = static_cast<int16_t>(std::clamp(samples[x], 0, 255));
    }
}

void TSDImage::StoreBlock(int x)
{
    // Pixel pairs are packed Y0, Cr, Y1, Cb.
    const int first = Component == ComponentY ? 2 * x : Component == ComponentCb ? 2 * x + 3 : 2 * x + 1;
    const int step = Component == ComponentY ? 2 : 4;
    for (int i = 0; i < 8; ++i) {
        uint8_t* out = LineBuffer[i] + first;
        for (int j = 0; j < 8; ++j)
            out[step * j] = static_cast<uint8_t>(Block[i][j]);
    }
}

void TSDImage::StoreMcuRow(int y)
{
    // A last unit that reaches past the width was decoded whole; only the
    // pixels inside the picture are copied.
    const size_t w = static_cast<size_t>(m_width);
    for (int r = 0; r < 8; ++r) {
        const uint8_t* row = LineBuffer[r];
        const size_t base = static_cast<size_t>(y + r) * w;
        uint8_t* __restrict luma = YPlane.data() + base;
        uint8_t* __restrict cr = CrPlane.data() + base;
        uint8_t* __restrict cb = CbPlane.data() + base;
        for (size_t p = 0; p < w; p += 2) {
            luma[p] = row[2 * p];
            luma[p + 1] = row[2 * p + 2];
            cr[p] = cr[p + 1] = row[2 * p + 1];
            cb[p] = cb[p + 1] = row[2 * p + 3];
        }
    }
}

TSDImage::Result TSDImage::Decode(std::span<uint8_t> yPlane, std::span<uint8_t> crPlane,
                                  std::span<uint8_t> cbPlane)
{
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (yPlane.size() < pixels || crPlane.size() < pixels || cbPlane.size() < pixels)
        return Result::PlanesTooSmall;
    YPlane = yPlane;
    CrPlane = crPlane;
    CbPlane = cbPlane;
    ResetReader();
    Unstuff();
    m_wide = WideKernelsInUse();

    for (int y = 0; y < m_height; y += 8) {
        for (int x = 0; x < m_width; x += 16) {
            for (ComponentId c : {ComponentY, ComponentCb, ComponentCr}) {
                SelectComponent(c);
                for (int half = 0; half < (c == ComponentY ? 2 : 1); ++half) {
                    DecodeBlock();
                    if (m_error != Result::Ok)
                        return m_error;
                    Idct();
                    StoreBlock(x + 8 * half);
                }
            }
        }
        StoreMcuRow(y);
    }
    return Result::Ok;
}

TSDImage::Result TSDImage::DecodeCoefficients(ComponentId component, Coefficients& out)
{
    if (!m_prepared)
        Unstuff();
    if (m_error != Result::Ok)
        return m_error;
    SelectComponent(component);
    DecodeBlock();
    std::memcpy(out.data(), Block, sizeof Block);
    return m_error;
}

}  // namespace viewer::picture
