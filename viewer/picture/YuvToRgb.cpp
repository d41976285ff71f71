#include "viewer/picture/YuvToRgb.h"

namespace viewer::picture {

namespace {
uint32_t Channel(double value)
{
    // Truncation toward zero comes first: -0.7 is 0, not -1.
    const auto truncated = static_cast<long>(value);
    return truncated < 0 ? 0u : truncated > 255 ? 255u : static_cast<uint32_t>(truncated);
}
}  // namespace

uint32_t YuvToRgb(uint8_t y, uint8_t cb, uint8_t cr)
{
    const double r = y + 1.402 * (cr - 128);
    const double g = y - 0.344 * (cb - 128) - 0.714 * (cr - 128);
    const double b = y + 1.772 * (cb - 128);
    return Channel(b) + 256u * Channel(g) + 65536u * Channel(r);
}

}  // namespace viewer::picture
