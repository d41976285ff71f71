#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/AviCodecs.h"

class QImage;
class QRect;
class QSize;

namespace platform {

class LockedFile;

// Results of the AVI calls: 0 on success, else one of these codes.
using AviResult = std::uint32_t;
inline constexpr AviResult AVIERR_OK = 0;
inline constexpr AviResult AVIERR_UNSUPPORTED = 0x80044065;
inline constexpr AviResult AVIERR_BADFORMAT = 0x80044066;
inline constexpr AviResult AVIERR_MEMORY = 0x80044067;
inline constexpr AviResult AVIERR_BADPARAM = 0x8004406A;
inline constexpr AviResult AVIERR_BADHANDLE = 0x8004406C;
inline constexpr AviResult AVIERR_COMPRESSOR = 0x80044070;
inline constexpr AviResult AVIERR_NOCOMPRESSOR = 0x80044071;
inline constexpr AviResult AVIERR_FILEWRITE = 0x80044073;
inline constexpr AviResult AVIERR_FILEOPEN = 0x80044074;
inline constexpr AviResult AVIERR_USERABORT = 0x800440C6;
inline constexpr AviResult AVIERR_ERROR = 0x800440C7;

// The time base and frame size of the one video stream: a frame lasts
// scale/rate seconds.
struct AviVideoFormat {
    int scale = 1;
    int rate = 1;
    int width = 0;
    int height = 0;
};

// An AVI file being written, with one video stream whose frames are all key
// frames. Each frame reaches the file as it is added, so a process that dies
// loses only the index; closing (or destroying) writes the index and the
// final sizes.
class AviFile {
public:
    // Creates (or replaces) the file. Nothing, with `error` set, when it
    // cannot be created.
    static std::unique_ptr<AviFile> create(const std::filesystem::path& path, AviResult& error);
    // Writes into a file held open and locked: its bytes are replaced, and
    // the lock is given up once the file is finished (or the writer is
    // destroyed), so no other writer takes the name before then.
    static std::unique_ptr<AviFile> create(std::unique_ptr<LockedFile> held, AviResult& error);
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // The video stream; its format is fixed for the whole file.
    AviResult createVideoStream(const AviVideoFormat& format);
    bool hasVideoStream() const;
    // Attaches the compressor frames go through; once per file, after the
    // stream is created.
    AviResult setCompressor(const CompressorSettings& settings);
    bool hasCompressor() const;
    // Appends one frame as a key frame; uncompressed when no compressor was
    // set. A frame of another size is scaled to the stream's.
    AviResult writeFrame(const QImage& frame);
    // Appends a frame of `part` of `picture` enlarged to `size` by repeating
    // pixels, at the frame's top left; the rest of the frame keeps what the
    // previous frame showed there (black before the first). The pixels go
    // from the picture to the compressor's format in one pass. `part` lies
    // within the picture, `size` within the frame.
    AviResult writeFrame(const QImage& picture, const QRect& part, const QSize& size);
    // Appends the previous frame again (a black one when none was written).
    AviResult repeatFrame();
    // Finishes the file; later calls do nothing.
    AviResult close();

    const AviVideoFormat& format() const;
    std::int64_t framesWritten() const;

private:
    // Attaches the uncompressed writer when no compressor was set.
    AviResult readyForFrames();

    struct State;
    explicit AviFile(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace platform
