#pragma once

#include <cstdint>

namespace viewer::picture {

// One pixel of the Y-data display from luma and the two chroma samples:
// blue + 256 x green + 65536 x red, each channel truncated toward zero and
// then limited to 0..255.
uint32_t YuvToRgb(uint8_t y, uint8_t cb, uint8_t cr);

}  // namespace viewer::picture
