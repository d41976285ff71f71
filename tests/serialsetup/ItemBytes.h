#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The bytes of a text item: the text, then zeros up to the item's length.
inline std::vector<uint8_t> itemBytes(std::string_view text, size_t length)
{
    std::vector<uint8_t> out(text.begin(), text.end());
    out.resize(length, 0);
    return out;
}
