#pragma once

// Image data files laid out byte by byte: plain files, collections and
// repeating image files with their blocks.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "tests/viewer/recording/RecordingFixtures.h"

namespace recordingtests {

struct FixtureRecord {
    uint16_t Delay = 1;
    char SizeCode = 'A';
    uint16_t Hour = 13, Minute = 22, Second = 10;
    Bytes Picture;
    // Written in place of the picture's real length when set.
    std::optional<int32_t> Length;
};

inline void PutLe(Bytes& to, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to.push_back(uint8_t(value >> (8 * i)));
}

inline void PutHeader(Bytes& to, int32_t year, int32_t month = 3, int32_t day = 4)
{
    PutLe(to, uint32_t(year), 4);
    PutLe(to, uint32_t(month), 4);
    PutLe(to, uint32_t(day), 4);
}

inline void PutRecord(Bytes& to, const FixtureRecord& r)
{
    PutLe(to, r.Delay, 2);
    to.push_back(uint8_t(r.SizeCode));
    PutLe(to, r.Hour, 2);
    PutLe(to, r.Minute, 2);
    PutLe(to, r.Second, 2);
    PutLe(to, uint32_t(r.Length.value_or(int32_t(r.Picture.size()))), 4);
    Append(to, r.Picture);
}

inline Bytes ImageFile(int32_t year, const std::vector<FixtureRecord>& records)
{
    Bytes file;
    PutHeader(file, year);
    for (const auto& r : records)
        PutRecord(file, r);
    return file;
}

// A repeating image file: each block is a header, its records and zeros up
// to the next block; the last block ends after its records.
inline Bytes RepeatingFile(int32_t year, const std::vector<std::vector<FixtureRecord>>& blocks)
{
    constexpr size_t BlockSize = 104857;
    Bytes file;
    for (size_t b = 0; b < blocks.size(); ++b) {
        file.resize(b * BlockSize, 0);
        PutHeader(file, year);
        for (const auto& r : blocks[b])
            PutRecord(file, r);
    }
    return file;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace recordingtests
