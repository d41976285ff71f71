// The utility's list files and factory numbers from any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "serialsetup/DefaultsFile.h"
#include "serialsetup/ListFiles.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view carries its length, so zero bytes inside the input do not end it.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QStringList entries = serialsetup::listEntries(bytes);
    qsizetype breaks = 0;
    for (char c : bytes)
        breaks += c == '\n' || c == '\r';
    // This is an upper bound, not an exact count: a CR LF pair counts as two breaks, so two lines
    // parted by one pair may give up to three entries.
    FUZZ_CHECK(entries.size() <= breaks + 1);
    for (const QString& entry : entries)
        FUZZ_CHECK(!entry.contains(u'\r') && !entry.contains(u'\n'));

    (void)serialsetup::parseFactoryInteger(bytes.substr(0, 32));
    return 0;
}
