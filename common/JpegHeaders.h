#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace common {

// The cameras leave the start of their JPEG pictures out: the tables they
// use never change (common/AnnexK.h), so the programs hold them and put them
// in front of the camera's data.

// Start-of-image marker, the four Huffman tables and the two quantisation
// tables, as marker segments; no frame or scan header. Alarm recordings and
// the serial utility's pictures continue it from their frame header on.
constexpr size_t BuiltInJpegHeaderSize = 572;
const std::array<uint8_t, BuiltInJpegHeaderSize>& BuiltInJpegHeader();

// Older cameras send only the entropy-coded data, so their stored header
// also carries the frame and scan headers for one picture size (4:2:2
// sampling, three components). It starts with BuiltInJpegHeader and the
// camera's data follows it at StoredJpegHeaderSize.
constexpr size_t StoredJpegHeaderSize = 633;
std::vector<uint8_t> StoredJpegHeader(uint16_t width, uint16_t height);

// The header files the viewer keeps beside itself and what each holds.
struct JpegHeaderFile {
    std::string FileName;
    std::vector<uint8_t> Content;
};
std::vector<JpegHeaderFile> JpegHeaderFiles();

// Writes every header file into `folder`. Returns false and a reason when a
// file cannot be written.
bool WriteJpegHeaderFiles(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace common
