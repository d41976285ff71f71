#pragma once

// Camera scans made and read back with libjpeg-turbo, for the tests and
// benchmarks of the viewer's own scan decoder. The cameras' scans are
// baseline, three components with luma sampled 2x1 (units of 16 x 8 pixels),
// the Huffman and quantisation tables of JPEG Annex K unscaled (quality 50),
// no restart intervals.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

// Three full-resolution planes, row by row.
struct YccPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, cb, cr;
};

// A picture with smooth areas, hard edges at full black and white (the
// transform over- and undershoots there), fine detail and noise, so that a
// scan of it uses long codes, long zero runs and clamped samples.
YccPicture TestPicture(int width, int height, uint32_t seed);

// A whole JPEG file at the camera's parameters.
std::vector<uint8_t> EncodeCameraJpeg(const YccPicture& picture);

// Quantised coefficients of one component, blocks in raster order over the
// component's padded block grid, each in natural (row by row) order.
struct ComponentBlocks {
    int blocksWide = 0;
    int blocksHigh = 0;
    std::vector<std::array<int16_t, 64>> blocks;
};

// Block grids of the right size for a width x height camera picture, all zero.
std::array<ComponentBlocks, 3> EmptyCameraBlocks(int width, int height);

// A JPEG file that carries exactly these quantised coefficients.
std::vector<uint8_t> EncodeCameraCoefficients(int width, int height,
                                              const std::array<ComponentBlocks, 3>& components);

// The entropy-coded data that follows the scan header, to the end of the
// file: what a camera sends without a header.
std::vector<uint8_t> ScanData(const std::vector<uint8_t>& jpeg);

// Dequantised coefficients (libjpeg-turbo's coefficient times its
// quantisation table) of every block in scan order: per unit two luma blocks,
// then Cb, then Cr.
std::vector<std::array<int, 64>> DequantisedBlocksInScanOrder(const std::vector<uint8_t>& jpeg);

// libjpeg-turbo's decoding to Y, Cb, Cr with the float transform and chroma
// repeated rather than smoothed; nothing when it reports an error.
std::optional<YccPicture> DecodeYccFloat(const std::vector<uint8_t>& jpeg);

// Writes an entropy-coded scan symbol by symbol with the Annex K codes, for
// scans that no encoder would make.
class ScanWriter {
public:
    ScanWriter();

    void dc(bool luma, int difference);
    // A coefficient after `run` zeros; value must not be 0.
    void ac(bool luma, int run, int value);
    void endOfBlock(bool luma);
    void zeroRun(bool luma);   // sixteen zeros
    void bits(uint32_t value, int count);
    // Pads the last byte with ones; bytes written afterwards are raw.
    void flush();
    void raw(std::vector<uint8_t> bytes);

    const std::vector<uint8_t>& data() const { return m_data; }

private:
    struct Code {
        uint16_t bits = 0;
        int length = 0;
    };
    using Table = std::array<Code, 256>;
    void symbol(const Table& table, int value);
    void magnitude(int value, int size);

    std::array<Table, 4> m_tables{};   // DC luma, DC chroma, AC luma, AC chroma
    std::vector<uint8_t> m_data;
    uint32_t m_acc = 0;
    int m_count = 0;
};

}  // namespace testsupport
