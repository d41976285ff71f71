#pragma once

#include <cstddef>
#include <cstdint>

namespace viewer::picture {

// One pixel of the Y-data display from luma and the two chroma samples:
// blue + 256 x green + 65536 x red, each channel truncated toward zero and
// then limited to 0..255.
uint32_t YuvToRgb(uint8_t y, uint8_t cb, uint8_t cr);

// The same for `count` pixels of three planes into three planes, red, green
// and blue apart; every byte is the one YuvToRgb gives.
void YuvToRgbPlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* r, uint8_t* g, uint8_t* b,
                    size_t count);

}  // namespace viewer::picture
