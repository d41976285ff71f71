// Fuzz target for the directory messages: the same bytes read as a
// directory entry and as a search result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "viewer/link/DirectoryMessages.h"

using namespace viewer::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> in(data, size);
    if (const auto entry = ReadDirectoryEntry(in))
        (void)entry->PortText();
    const auto results = ReadSearchResult(in);
    // Every entry read lies inside the datagram.
    if (!results.empty() && 64 + results.size() * 8 > size)
        std::abort();
    for (const SearchResultEntry& e : results)
        if (e.Port == 0)
            std::abort();
    return 0;
}
