#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/AviFile.h"
#include "platform/LockedFile.h"

class QImage;
class QRect;
class QSize;

namespace viewer::recording {

// Writes an AVI file of one video stream at a whole number of frames per
// second, every frame a key frame, through the compressor the user chose.
// Every call reports its failure; destroying the writer finishes the file.
class TMyAVI {
public:
    // The one mode the writer opens files in: create for writing, replacing.
    static constexpr int CreateMode = 1;

    TMyAVI();
    ~TMyAVI();
    TMyAVI(const TMyAVI&) = delete;
    TMyAVI& operator=(const TMyAVI&) = delete;

    // Frame rate, width and height are set before the file is opened.
    std::int32_t FrameRate = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    // The file is held and locked while it is written, as no other writer
    // may share it: a name another writer holds fails with AVIERR_FILEOPEN.
    platform::AviResult OpenAVIFile(const std::filesystem::path& fileName, int mode);
    // The same into a file the caller has opened and locked already.
    platform::AviResult OpenAVIFile(std::unique_ptr<platform::LockedFile> file, int mode);
    // Takes the settings the compressor dialog filled; the caller keeps them.
    platform::AviResult SetCompressor(const platform::CompressorSettings& settings);
    // Appends `bitmap` as the next frame; scaled when its size differs.
    platform::AviResult WriteFrame(const QImage& bitmap);
    // Appends `part` of `picture` enlarged to `size` by repeating pixels,
    // at the frame's top left, over what the previous frame showed.
    platform::AviResult WriteFrame(const QImage& picture, const QRect& part, const QSize& size);
    // Appends the previous frame again (black before the first).
    platform::AviResult WriteFrameAgain();
    std::int32_t FrameCounter() const { return m_frameCounter; }

private:
    std::unique_ptr<platform::AviFile> m_file;
    std::int32_t m_frameCounter = 0;
};

}  // namespace viewer::recording
