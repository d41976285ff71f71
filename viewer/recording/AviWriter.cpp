/*
 * Writes pictures into an AVI file through platform::AviFile, with the state between calls kept in
 * an AviWriterRecord. The first picture, from either the compression call or the first frame,
 * creates the video stream; the compressor is then set once, by the compression call or else as
 * uncompressed by the first frame. A failing step marks the record, and from then on only AviClose
 * does any work on it.
 */
#include "viewer/recording/AviWriter.h"

#include <QImage>

#include "platform/CompressorDialog.h"

namespace viewer::recording {

using namespace platform;

namespace {

AviResult checkArguments(const AviWriterRecord* record, const QImage* bitmap)
{
    // The record is tested before it is read for WriteFailed. Errors found here do not mark the
    // record, so a call with an empty picture can be followed by a good one.
    if (!record)
        return AVIERR_BADHANDLE;
    if (!bitmap || bitmap->isNull())
        return AVIERR_BADPARAM;
    if (record->WriteFailed)
        return AVIERR_ERROR;
    return AVIERR_OK;
}

AviResult failed(AviWriterRecord* record, AviResult result)
{
    if (result != AVIERR_OK)
        record->WriteFailed = true;
    return result;
}

// The stream takes its size from the first picture and keeps it.
AviResult ensureVideoStream(AviWriterRecord* record, const QImage& bitmap)
{
    if (record->VideoStream)
        return AVIERR_OK;
    // Rate over scale is the frame rate: a period of 40 ms gives 1000 / 40, or 25 pictures a
    // second.
    const AviResult result = record->AviFile->createVideoStream(
        {.scale = record->FramePeriod, .rate = 1000, .width = bitmap.width(), .height = bitmap.height()});
    if (result == AVIERR_OK)
        record->VideoStream = true;
    return failed(record, result);
}

}  // namespace

AviWriterRecord* AviCreateFile(const std::filesystem::path& path, std::int32_t framePeriod,
                               const WaveFormatBytes* waveFormat)
{
    // Checked before the file is created, so a bad period leaves an existing file at the path as
    // it was.
    if (framePeriod <= 0)
        return nullptr;
    AviResult error = AVIERR_OK;
    std::unique_ptr<platform::AviFile> file = platform::AviFile::create(path, error);
    if (!file)
        return nullptr;
    // The caller owns the record and has to hand it to AviClose, which frees it.
    auto* record = new AviWriterRecord;
    record->AviFile = std::move(file);
    if (waveFormat)
        record->WaveFormat = *waveFormat;
    record->FramePeriod = framePeriod;
    return record;
}

AviResult AviSetVideoCompression(AviWriterRecord* record, const QImage* bitmap,
                                 CompressorSettings* options, bool showDialog, QWidget* parent)
{
    if (const AviResult result = checkArguments(record, bitmap); result != AVIERR_OK)
        return result;
    // A second compression call, or one after the first frame, is refused without marking the
    // record; frames can still be added.
    if (record->CompressedStream)
        return AVIERR_COMPRESSOR;
    if (const AviResult result = ensureVideoStream(record, *bitmap); result != AVIERR_OK)
        return result;
    CompressorSettings settings = options ? *options : CompressorSettings{.handler = 0};
    // Cancelling the dialog counts as a failure: the record takes no frames afterwards, and the
    // caller's options stay unchanged.
    if (showDialog && !chooseCompressor(parent, settings))
        return failed(record, AVIERR_USERABORT);
    // Handed back before the compressor is set, so the caller has the user's choice even if
    // setting it fails.
    if (options)
        *options = settings;
    if (const AviResult result = record->AviFile->setCompressor(settings); result != AVIERR_OK)
        return failed(record, result);
    record->CompressedStream = true;
    return AVIERR_OK;
}

AviResult AviAddFrame(AviWriterRecord* record, const QImage* bitmap)
{
    if (const AviResult result = checkArguments(record, bitmap); result != AVIERR_OK)
        return result;
    if (const AviResult result = ensureVideoStream(record, *bitmap); result != AVIERR_OK)
        return result;
    if (!record->CompressedStream) {
        const AviResult result = record->AviFile->setCompressor({.handler = HandlerUncompressed});
        if (result != AVIERR_OK)
            return failed(record, result);
        record->CompressedStream = true;
    }
    if (const AviResult result = record->AviFile->writeFrame(*bitmap); result != AVIERR_OK)
        return failed(record, result);
    ++record->FrameCount;
    return AVIERR_OK;
}

AviResult AviClose(AviWriterRecord* record)
{
    if (!record)
        return AVIERR_BADHANDLE;
    record->AviFile->close();
    delete record;
    return AVIERR_OK;
}

}  // namespace viewer::recording
