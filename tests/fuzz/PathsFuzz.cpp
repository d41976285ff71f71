// Windows-style names (from settings files and the program's own tables)
// turned into paths under a folder holding entries that differ only in
// case: the path never leaves the folder.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "platform/Paths.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const std::filesystem::path& Base()
{
    static const std::filesystem::path base = [] {
        const auto b = fuzzsupport::ScratchFolder() / "program";
        for (const char* dir : {"DATA", "Data/Sub", "data", "\xC3\x84rger", "Mixed Case/Deeper"})
            std::filesystem::create_directories(b / dir);
        for (const char* file : {"DATA/site.ini", "Data/Site.INI", "Kestro.ini", "\xC3\x84rger/x"})
            std::ofstream(b / file) << "x";
        return b;
    }();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const auto path = platform::resolveUnder(Base(), name);
    const auto relative = path.lexically_relative(Base());
    FUZZ_CHECK(!relative.empty());
    for (const auto& part : relative)
        FUZZ_CHECK(part != "..");
    FUZZ_CHECK(path.lexically_normal().string().starts_with(Base().string()));
    return 0;
}
