#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/AviFile.h"

class QImage;
class QWidget;

namespace viewer::recording {

// The audio format a caller may give; the viewer gives none.
using WaveFormatBytes = std::array<std::uint8_t, 18>;

// One AVI file of the main window's recording, from AviCreateFile to AviClose.
struct AviWriterRecord {
    std::unique_ptr<platform::AviFile> AviFile;
    WaveFormatBytes WaveFormat{};
    std::int32_t FramePeriod = 0;  // milliseconds per frame
    // The stream exists from the first frame or compression call; a
    // compressed stream from the compression call or the first frame.
    bool VideoStream = false;
    bool CompressedStream = false;
    std::uint32_t FrameCount = 0;
    std::uint32_t SampleCount = 0;
    // Set by the first failing step; every later call then fails.
    bool WriteFailed = false;
};

// Creates (or replaces) the file at `path`. Nothing when the path cannot be
// created or the frame period is not above 0.
AviWriterRecord* AviCreateFile(const std::filesystem::path& path, std::int32_t framePeriod,
                               const WaveFormatBytes* waveFormat);

// Sets the compressor once, before the first frame, with that frame's
// picture: `options` (none: uncompressed), or what the user picks in the
// compressor dialog when `showDialog` is set.
platform::AviResult AviSetVideoCompression(AviWriterRecord* record, const QImage* bitmap,
                                           platform::CompressorSettings* options,
                                           bool showDialog, QWidget* parent);

// Appends one picture as a key frame.
platform::AviResult AviAddFrame(AviWriterRecord* record, const QImage* bitmap);

// Finishes the file and frees the record, also after a failure.
platform::AviResult AviClose(AviWriterRecord* record);

}  // namespace viewer::recording
