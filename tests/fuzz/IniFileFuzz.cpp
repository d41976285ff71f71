// An INI file of any bytes read, saved, read, saved and read again. What the
// first reading made of the input must survive a save: the second reading
// holds the same sections, keys and values in the same order, and the
// second save writes the same bytes as the first.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Entry {
    std::string section, key, value;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Contents(const platform::IniFile& ini)
{
    std::vector<Entry> out;
    for (const auto& section : ini.sections()) {
        FUZZ_CHECK(ini.sectionExists(section));
        for (const auto& key : ini.keys(section)) {
            FUZZ_CHECK(ini.valueExists(section, key));
            out.push_back({section, key, ini.readString(section, key)});
            (void)ini.readInteger(section, key, 0);
        }
    }
    return out;
}

std::string Saved(const platform::IniFile& ini)
{
    std::string error;
    FUZZ_CHECK(ini.save(&error));
    std::ifstream in(ini.path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzzsupport::ScratchFolder() / "fuzz.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        FUZZ_CHECK(out.good());
    }

    platform::IniFile first(path);
    const auto read1 = Contents(first);
    const std::string save1 = Saved(first);

    platform::IniFile second(path);
    const auto read2 = Contents(second);
    FUZZ_CHECK(read1 == read2);
    const std::string save2 = Saved(second);
    FUZZ_CHECK(save1 == save2);

    platform::IniFile third(path);
    FUZZ_CHECK(Contents(third) == read1);
    return 0;
}
