// An INI file of any bytes read, saved, read, saved and read again. What the
// first reading made of the input must survive a save: the second reading
// holds the same sections, keys and values in the same order, and the
// second save writes the same bytes as the first.
//
// The same bytes are then writes, each three lines a section, a key and a
// value, the way a caller writes names and values that came from outside
// (as UTF-8: bytes that are not are taken as Latin-1, as the programs take
// them): the file saved holds, read back, what the writes left in memory,
// and the names they left are kept as they are when written again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/Latin1.h"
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

void CheckWrites(std::string_view bytes)
{
    const std::string text = platform::textFileToUtf8(bytes);
    std::string_view input = text;
    std::vector<std::string_view> lines;
    for (size_t end; (end = input.find('\n')) != std::string_view::npos; input.remove_prefix(end + 1))
        lines.push_back(input.substr(0, end));
    lines.push_back(input);

    platform::IniFile written(fuzzsupport::ScratchFolder() / "written.ini");
    written.clear();
    for (size_t i = 0; i + 2 < lines.size(); i += 3)
        written.writeString(lines[i], lines[i + 1], lines[i + 2]);
    const auto expected = Contents(written);
    (void)Saved(written);
    platform::IniFile back(written.path());
    FUZZ_CHECK(Contents(back) == expected);

    platform::IniFile again(fuzzsupport::ScratchFolder() / "again.ini");
    again.clear();
    for (const Entry& e : expected) {
        FUZZ_CHECK(platform::IniFile::sectionName(e.section) == e.section);
        again.writeString(e.section, e.key, e.value);
    }
    FUZZ_CHECK(Contents(again) == expected);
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

    CheckWrites(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
