// Fuzz target for the viewer's own scan decoder.
// The first byte picks the picture size, the rest is the scan.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/picture/TSDImage.h"

// Runs one input through either the block or the picture interface. Results are not compared with
// anything; a run fails only by crashing or by a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int sizes[][2] = {{320, 240}, {160, 120}, {120, 96}, {32, 16}, {2, 8}, {318, 8}};
    const auto& wh = sizes[data[0] % 6];
    // Bit 7 of the same byte picks the interface, so 0x80 means 128 % 6 = 2, 120 x 96, block by
    // block.
    const bool blockwise = data[0] & 0x80;
    auto decoder = viewer::picture::TSDImage::Create(size - 1, wh[0], wh[1]);
    if (!decoder)
        return 0;
    std::copy(data + 1, data + size, decoder->Data().begin());
    if (blockwise) {
        viewer::picture::TSDImage::Coefficients block{};
        // The largest size has 600 units, so this limit of 1200 lets long inputs be read well past
        // the picture's last block.
        for (int b = 0; b < 4 * 1200; ++b) {
            const auto c = b % 4 < 2 ? viewer::picture::TSDImage::ComponentY
                                     : b % 4 == 2 ? viewer::picture::TSDImage::ComponentCb : viewer::picture::TSDImage::ComponentCr;
            if (decoder->DecodeCoefficients(c, block) != viewer::picture::TSDImage::Result::Ok)
                break;
        }
        return 0;
    }
    const size_t pixels = static_cast<size_t>(wh[0]) * static_cast<size_t>(wh[1]);
    std::vector<uint8_t> y(pixels), cr(pixels), cb(pixels);
    decoder->Decode(y, cr, cb);
    return 0;
}
