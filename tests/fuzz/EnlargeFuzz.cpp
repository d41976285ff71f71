// The enlarger with the output size taken from the input and the planes
// from the rest of it: short planes and odd or tiny sizes are refused or
// enlarged, never read past.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/fuzz/FuzzSupport.h"
#include "viewer/picture/TEnlarge.h"

using viewer::picture::TEnlarge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Cursor in(data, size);
    // Up to twice the largest picture side the cameras send.
    const int width = in.be16() % 1300;
    const int height = in.be16() % 1000;
    const size_t plane = in.left() / 3;
    const auto p0 = in.take(plane), p1 = in.take(plane), p2 = in.rest();

    TEnlarge enlarge(width, height, p0, p1, p2);
    const auto result = enlarge.Run();
    const size_t inSize = size_t(width / 2) * size_t(height / 2);
    const bool enough = width / 2 >= 4 && height / 2 >= 4 && plane >= inSize;
    FUZZ_CHECK((result == TEnlarge::Result::Ok) == enough);
    for (int k = 0; k < 3; ++k)
        FUZZ_CHECK(enlarge.Output(k).size() == (enough ? size_t(width) * size_t(height) : 0));
    if (enough) {
        // A flat plane stays flat.
        const auto in0 = p0.first(inSize);
        if (std::all_of(in0.begin(), in0.end(), [&](uint8_t b) { return b == in0[0]; })) {
            const auto out = enlarge.Output(0);
            FUZZ_CHECK(std::all_of(out.begin(), out.end(), [&](uint8_t b) { return b == in0[0]; }));
        }
    }
    return 0;
}
