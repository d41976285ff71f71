// Texts from outside through the Latin-1 edge and the control-character
// cleaning: every byte string survives the trip to a Qt string and back,
// and cleaning keeps every other byte in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Latin1.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const QString text = platform::fromLatin1(bytes);
    FUZZ_CHECK(size_t(text.size()) == size);
    FUZZ_CHECK(platform::toLatin1(text) == bytes);

    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    const std::string clean = platform::stripControlChars(bytes);
    std::string kept;
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(kept), [&](char c) { return !isControl(c); });
    FUZZ_CHECK(clean == kept);
    return 0;
}
