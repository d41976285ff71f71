// A language file of any bytes, read as a form reads its texts.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "common/LangFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzzsupport::ScratchFolder() / "Kestro_AP_Lang.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        FUZZ_CHECK(out.good());
    }
    const common::LangFile lang(path);
    for (int number : {-1, 0, 1, 2, 10, 100, 559, 560, 999})
        (void)lang.GetLangString(number);
    return 0;
}
