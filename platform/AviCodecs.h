#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace platform {

// A four-character code as AVI stores it: the first character in the lowest byte.
constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
QString fourCCText(std::uint32_t code);

// The uncompressed handler: frames are stored as bottom-up 24-bit rows.
inline constexpr std::uint32_t HandlerUncompressed = fourCC('D', 'I', 'B', ' ');

// What the compressor choice fills in: the compressor and its settings.
struct CompressorSettings {
    std::uint32_t handler = HandlerUncompressed;
    // -1: the compressor's default; else 0 (smallest) to 10000 (best).
    int quality = -1;
    // A key frame every so many frames. Kept for the dialog only: every
    // frame is written as a key frame, so a recording cut anywhere plays.
    int keyFrameRate = 0;
    // Bytes per second the compressor aims at; 0 leaves it free.
    int dataRate = 0;
};

// One compressor that can write into an AVI file here.
struct AviCompressor {
    QString description;
    std::uint32_t handler;  // the FourCC written into the file
    std::string encoder;    // the encoder's name; empty for uncompressed
    int pixelFormat;        // the encoder's input format (AVPixelFormat)
    bool usesQuantiser;     // quality maps onto its quantiser
    bool fullRange;         // takes full-range luma (JPEG pictures)
};

// The compressors of a fixed list that this FFmpeg offers, that the AVI
// muxer takes and that open at 640x480, uncompressed first. Probing every
// encoder FFmpeg lists is not safe (some wrappers hang or need hardware), so
// only the software encoders named in the list are tried, once per process.
// Compressors named in the environment variable KESTRO_AVI_HIDDEN_CODECS
// (FourCCs, comma-separated) are left out, so tests can make one missing.
std::vector<AviCompressor> availableCompressors();

// The compressor registered under `handler`, compared without regard to
// case ("divx" finds DIVX); 0 means uncompressed.
std::optional<AviCompressor> findCompressor(std::uint32_t handler);

// Whether a compressor registered under `handler` is present and opens.
bool compressorPresent(std::uint32_t handler);

}  // namespace platform
