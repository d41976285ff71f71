// Assembled picture streams: the first byte picks the size code, the rest
// is the stream. Nothing is read past it, and a shown image is always twice
// the size code's picture.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/fuzz/FuzzSupport.h"
#include "viewer/panels/YDataPicture.h"

using namespace viewer::panels;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char codes[] = {'0', '1', '2', 'A', 'B', '@'};
    const char code = codes[data[0] % sizeof codes];
    const std::span<const uint8_t> stream(data + 1, size - 1);
    static YDataPicture display;
    const QImage image = display.Show(stream, code);
    if (!image.isNull()) {
        const auto format = YDataFormatFor(code);
        FUZZ_CHECK(format.has_value());
        FUZZ_CHECK(image.width() == 2 * format->Width && image.height() == 2 * format->Height);
    }
    return 0;
}
