/*
 * Converts one alarm recording to AVI in two steps. Open checks the source, then takes hold of the
 * output file; Convert moves both out of the object, decodes record after record and hands each
 * picture to a TMyAVI. A converter is therefore used up by Convert, and another conversion needs
 * another Open. Problems in the recording end the conversion but keep the frames written, while
 * problems with the AVI give AviFailed.
 */
#include "viewer/recording/RecordingConverter.h"

#include <system_error>

#include <QImage>

#include "common/JpegDecode.h"
#include "viewer/recording/RecordingKind.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TMyAVI.h"

namespace viewer::recording {

namespace fs = std::filesystem;

namespace {

QString aviError(const char* step, platform::AviResult result)
{
    return QString("%1 (error 0x%2)").arg(step).arg(result, 8, 16, QChar('0'));
}

}  // namespace

// m_output is built from m_source because the parameter has been moved from by then; this needs
// m_source declared before m_output.
RecordingConverter::RecordingConverter(fs::path source)
    : m_source(std::move(source)), m_output(AviPathFor(m_source))
{
}

RecordingConverter::~RecordingConverter()
{
    ReleaseOutput();
}

void RecordingConverter::ReleaseOutput()
{
    // An AVI file made by Open and never written goes again, while it is
    // still held, so it is never someone else's file that goes.
    if (m_held && m_heldCreated) {
        std::error_code ec;
        fs::remove(m_output, ec);
    }
    m_held.reset();
    m_heldCreated = false;
    m_heldError.clear();
}

fs::path RecordingConverter::AviPathFor(const fs::path& source)
{
    fs::path output = source;
    // The file name alone decides: "rec.1/a" has no extension and becomes "rec.1/a.avi".
    if (output.has_extension())
        output.replace_extension(".avi");
    else
        output += ".avi";
    return output;
}

RecordingConverter::Status RecordingConverter::Open()
{
    // Whatever an earlier Open still holds is let go first, so this one does not compete with its
    // own hold. Each return before Ready leaves m_file empty, which makes Convert do nothing.
    m_file.reset();
    ReleaseOutput();
    std::error_code ec;
    // equivalent() catches a link or another spelling of the source's path. With `ec` an error
    // counts as "not the same" instead of throwing. This has to come before the output is opened
    // for writing.
    if (m_output == m_source || fs::equivalent(m_output, m_source, ec))
        return Status::SameFile;
    auto file = FileSource::Open(m_source);
    if (!file)
        return Status::Recording;
    switch (KindOfRecording(*file)) {
    case RecordingKind::AlarmRecording:
        break;
    case RecordingKind::ImageData:
        return Status::ImageData;
    case RecordingKind::Other:
        return Status::OtherFile;
    }
    // The AVI is touched after the source has passed its checks, so a refused source leaves no
    // empty AVI behind.
    RecordFileReader reader(*file);
    if (!reader.Finished())
        return Status::Recording;
    bool busy = false;
    // A null m_held without `busy` still leads to Ready; m_heldError keeps the reason until
    // Convert reports it.
    m_held = platform::LockedFile::openForWriting(m_output, &m_heldError, &busy, &m_heldCreated);
    if (busy)
        return Status::Busy;
    m_header = reader.Header();
    m_file = std::move(file);
    return Status::Ready;
}

QRect RecordingConverter::PartFor(uint8_t sizeCode, QSize picture)
{
    // Decoded pictures of 640 x 480 give a part 480 high, those of 640 x 240 one 240 high.
    if (sizeCode == '@')
        return QRect(0, 0, 640, picture.height() > 240 ? 480 : 240);
    if (sizeCode == 'A')
        return QRect(0, 0, 320, 240);
    if (sizeCode == 'B')
        return QRect(0, 0, 160, 120);
    return QRect();
}

RecordingConverter::Outcome RecordingConverter::Convert(int fps, const platform::CompressorSettings& compressor,
                                                        const std::function<bool(uint32_t)>& progress)
{
    Outcome outcome;
    if (!m_file)
        return outcome;
    const std::unique_ptr<FileSource> file = std::move(m_file);
    std::unique_ptr<platform::LockedFile> held = std::move(m_held);
    // Copied before ReleaseOutput clears it. Since m_held has been moved out, ReleaseOutput
    // deletes nothing here and just resets the remaining fields.
    const QString heldError = QString::fromStdString(m_heldError);
    ReleaseOutput();

    // The writer keeps the file locked until it has finished it.
    auto avi = std::make_unique<TMyAVI>();
    avi->FrameRate = fps;
    avi->Width = FrameWidth;
    avi->Height = FrameHeight;
    // `discard` is for an AVI that has no frame yet; a failure while writing frames keeps the
    // file.
    const auto fail = [&](QString error, bool discard) {
        // Removed while still held, so no other writer's file goes.
        if (discard) {
            std::error_code ec;
            fs::remove(m_output, ec);
        }
        avi.reset();  // finishes what was written
        outcome.Result = Status::AviFailed;
        outcome.Error = std::move(error);
        return outcome;
    };
    if (!held)
        return fail("The AVI file cannot be created: " + heldError, false);
    if (const auto result = avi->OpenAVIFile(std::move(held), TMyAVI::CreateMode); result != platform::AVIERR_OK)
        return fail(aviError("The AVI file cannot be created", result), false);
    if (const auto result = avi->SetCompressor(compressor); result != platform::AVIERR_OK)
        return fail(aviError("The compressor refused the frames", result), true);

    // Decoded into the same pixels picture after picture.
    QImage picture;
    QString decodeError;
    // A new reader, so conversion starts at the first record whatever Open has read.
    RecordFileReader reader(*file);
    uint64_t records = 0;
    while (const auto record = reader.Next()) {
        ++records;
        const auto name = [&] { return QString("Record %1 at offset %2").arg(records).arg(record->Offset); };
        const auto bytes = reader.ReadPicture(*record);
        if (!bytes) {
            // Damage is no AviFailed: the loop ends, and the result is Converted with Stopped
            // naming the record.
            outcome.Stopped = name() + " cannot be read";
            break;
        }
        if (!common::DecodeJpegInto(*bytes, picture, &decodeError)) {
            outcome.Stopped = name() + ": the picture cannot be decoded (" + decodeError + ")";
            break;
        }
        // A picture smaller than its part is drawn at the part's scale from
        // the top left, the rest of the frame keeping what it showed.
        const QRect part = PartFor(record->Record.SizeCode, picture.size());
        // A 160 x 120 picture in a 320 x 240 part is drawn 160 * 640 / 320 = 320 wide and 120 *
        // 480 / 240 = 240 high, the top left quarter of the frame. An empty part makes `drawn`
        // empty too, so the frame is repeated and the divisions are never reached.
        const QRect drawn = part.intersected(picture.rect());
        const auto result =
            drawn.isEmpty()
                ? avi->WriteFrameAgain()
                : avi->WriteFrame(picture, drawn,
                                  QSize(drawn.width() * FrameWidth / part.width(),
                                        drawn.height() * FrameHeight / part.height()));
        if (result != platform::AVIERR_OK)
            return fail(aviError("A frame cannot be written", result), false);
        ++outcome.Frames;
        // Called after the frame is counted, so a cancelled conversion includes the picture just
        // reported.
        if (progress && !progress(record->Record.Index)) {
            outcome.Cancelled = true;
            break;
        }
    }
    // Asked when the reader itself ended the loop; a break has already set Stopped or Cancelled.
    if (outcome.Stopped.isEmpty() && !outcome.Cancelled)
        outcome.Stopped = QString::fromStdString(reader.EndReason());
    outcome.Result = Status::Converted;
    return outcome;
}

}  // namespace viewer::recording
