/*
 * Wraps an AVI file object so that frames can be appended only between a successful open and the
 * writer's destruction. Both open calls end in the same setup, and each later call first checks
 * that a file is there, then passes the library's result on. The frame counter moves only on
 * success.
 */
#include "viewer/recording/TMyAVI.h"

#include <QImage>

namespace viewer::recording {

using namespace platform;

TMyAVI::TMyAVI() = default;

// Destruction finishes the file: index and sizes are written.
TMyAVI::~TMyAVI() = default;

AviResult TMyAVI::OpenAVIFile(const std::filesystem::path& fileName, int mode)
{
    // Tested before the path is touched, so a bad call or a second open leaves the disk alone.
    if (mode != CreateMode || m_file || FrameRate <= 0)
        return AVIERR_BADPARAM;
    auto held = LockedFile::openForWriting(fileName);
    if (!held)
        return AVIERR_FILEOPEN;
    return OpenAVIFile(std::move(held), mode);
}

AviResult TMyAVI::OpenAVIFile(std::unique_ptr<LockedFile> held, int mode)
{
    if (mode != CreateMode || m_file || FrameRate <= 0 || !held)
        return AVIERR_BADPARAM;
    AviResult error = AVIERR_OK;
    std::unique_ptr<AviFile> file = AviFile::create(std::move(held), error);
    if (!file)
        return error;
    // Rate over scale gives the frames per second: 25 over 1 is 25.
    if (const AviResult result =
            file->createVideoStream({.scale = 1, .rate = FrameRate, .width = Width, .height = Height});
        result != AVIERR_OK)
        return result;  // the half-made file is finished as it goes
    // Stored only once the stream exists, so after a failed open the writer still counts as closed
    // and can be opened again.
    m_file = std::move(file);
    m_frameCounter = 0;
    return AVIERR_OK;
}

AviResult TMyAVI::SetCompressor(const CompressorSettings& settings)
{
    if (!m_file)
        return AVIERR_BADHANDLE;
    return m_file->setCompressor(settings);
}

AviResult TMyAVI::WriteFrame(const QImage& bitmap)
{
    if (!m_file)
        return AVIERR_BADHANDLE;
    if (const AviResult result = m_file->writeFrame(bitmap); result != AVIERR_OK)
        return result;
    ++m_frameCounter;
    return AVIERR_OK;
}

AviResult TMyAVI::WriteFrame(const QImage& picture, const QRect& part, const QSize& size)
{
    if (!m_file)
        return AVIERR_BADHANDLE;
    if (const AviResult result = m_file->writeFrame(picture, part, size); result != AVIERR_OK)
        return result;
    ++m_frameCounter;
    return AVIERR_OK;
}

// A repeat counts as a frame of its own, so FrameCounter follows playing time.
AviResult TMyAVI::WriteFrameAgain()
{
    if (!m_file)
        return AVIERR_BADHANDLE;
    if (const AviResult result = m_file->repeatFrame(); result != AVIERR_OK)
        return result;
    ++m_frameCounter;
    return AVIERR_OK;
}

}  // namespace viewer::recording
