#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace viewer::picture {

// The viewer's own decoder for the entropy-coded data of a camera picture.
// The cameras send one baseline scan with nothing around it, so everything a
// JPEG header would say is fixed here: three components, units of two luma
// blocks side by side then one Cb and one Cr block, the Huffman and
// quantisation tables of JPEG Annex K, no restart intervals.
//
// Use: Create(), fill Data(), Decode() into three planes. Decoding stops at the
// first fault in the data and says which; nothing is read past Data() or
// written past the planes.
class TSDImage {
public:
    enum class Result {
        Ok = 0,
        BadCode = 1,          // bits that start no code of the table (longer than its longest)
        RunPastBlock = 2,     // a run of coefficients past the 64th
        PlanesTooSmall = 3,   // an output plane smaller than width x height
        InputEnded = 77,      // the data ended before the picture
        Marker = 99,          // 0xFF followed by anything but 0x00
    };

    static constexpr int MaxWidth = 320;
    // ReadPos is 16 bits wide.
    static constexpr size_t MaxSize = 65535;

    using Coefficients = std::array<int16_t, 64>;

    // A decoder for `size` input bytes of a width x height picture; null for
    // a width that is odd, 0 or over 320, a height that is 0 or not a multiple
    // of 8, or more input than ReadPos can address.
    static std::unique_ptr<TSDImage> Create(size_t size, int width, int height);

    struct HuffmanTable;   // the fixed tables live in TSDImage.cpp

    TSDImage(const TSDImage&) = delete;
    TSDImage& operator=(const TSDImage&) = delete;

    // The input, Size bytes, for the owner to fill.
    std::span<uint8_t> Data() { return m_data; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Decodes the whole picture from the start of Data(): luma into yPlane,
    // Cr into crPlane, Cb into cbPlane, each width x height bytes row by row.
    // After a fault the unit rows decoded before it are in the planes and the
    // rest is untouched.
    Result Decode(std::span<uint8_t> yPlane, std::span<uint8_t> crPlane, std::span<uint8_t> cbPlane);

    enum ComponentId : uint8_t { ComponentY = 0, ComponentCb = 1, ComponentCr = 2 };

    // Block by block, from the current read position: the dequantised
    // coefficients of the next block of `component` in natural (row by row)
    // order. The caller follows the scan's order: two luma blocks, one Cb,
    // one Cr per unit.
    Result DecodeCoefficients(ComponentId component, Coefficients& out);

private:
    TSDImage(size_t size, int width, int height);

    void ResetReader();
    uint8_t NextByte();
    void Unstuff();
    uint32_t Peek16() const;
    bool Consume(int n);
    unsigned ReadBits(int n);
    int Extend(int s);
    int DecodeHuffman(const HuffmanTable& table);
    void SelectComponent(ComponentId component);
    void DecodeBlock();
    void Idct();
    void StoreBlock(int x);
    void StoreMcuRow(int y);
    void Fail(Result error);

    std::vector<uint8_t> m_data;   // TSDImage::Data
    uint32_t Size = 0;
    uint16_t ReadPos = 0;
    int m_width = 0;
    int m_height = 0;
    std::span<uint8_t> YPlane;
    std::span<uint8_t> CrPlane;
    std::span<uint8_t> CbPlane;

    uint8_t Component = 0;
    // The input without its stuffing, as far as it can be read, then eight
    // zero bytes; the bits of it that are data, and the fault that stops the
    // reading after them.
    std::vector<uint8_t> m_bits;
    size_t m_bitPos = 0;
    size_t m_goodBits = 0;
    Result m_fault = Result::InputEnded;
    bool m_prepared = false;
    // The first fault; the decoder stops after the block in hand.
    Result m_error = Result::Ok;
    std::array<int16_t, 3> DcPredictor{};

    double CosTable[8][8];            // [x][u]
    double m_cosByFrequency[8][8];    // the same, [u][x]
    int16_t Block[8][8];
    // Rows of Block that hold a coefficient, and the last column that does.
    unsigned m_rowsUsed = 0;
    unsigned m_lastColumn[8] = {};
    bool m_wide = false;   // the transform's AVX2 form
    const uint8_t* QuantTable = nullptr;
    const HuffmanTable* m_dcTable = nullptr;
    const HuffmanTable* m_acTable = nullptr;

    static constexpr int LineBytes = 2 * MaxWidth;
    uint8_t LineBuffer[8][LineBytes];
};

}  // namespace viewer::picture
