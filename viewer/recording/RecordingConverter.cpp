#include "viewer/recording/RecordingConverter.h"

#include <set>
#include <system_error>

#include <QImage>

#include "common/JpegDecode.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TMyAVI.h"

namespace viewer::recording {

namespace fs = std::filesystem;

namespace {

QString aviError(const char* step, platform::AviResult result)
{
    return QString("%1 (error 0x%2)").arg(step).arg(result, 8, 16, QChar('0'));
}

// The AVI files this program's conversions are writing. The conversion
// loop handles messages after every frame, so a second conversion could
// start meanwhile; replacing a file that is being written would damage
// both. X.DAT and X.dat both write X.avi, so the output name is the key.
std::set<fs::path>& OutputsBeingWritten()
{
    static std::set<fs::path> outputs;
    return outputs;
}

fs::path OutputKey(const fs::path& output)
{
    std::error_code ec;
    const fs::path key = fs::weakly_canonical(output, ec);
    return ec ? fs::absolute(output, ec).lexically_normal() : key;
}

}  // namespace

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
    if (!m_claimedOutput.empty())
        OutputsBeingWritten().erase(m_claimedOutput);
    m_claimedOutput.clear();
}

fs::path RecordingConverter::AviPathFor(const fs::path& source)
{
    fs::path output = source;
    if (output.has_extension())
        output.replace_extension(".avi");
    else
        output += ".avi";
    return output;
}

RecordingConverter::Status RecordingConverter::Open()
{
    m_file.reset();
    ReleaseOutput();
    std::error_code ec;
    if (m_output == m_source || fs::equivalent(m_output, m_source, ec))
        return Status::SameFile;
    auto file = FileSource::Open(m_source);
    if (!file)
        return Status::Recording;
    RecordFileReader reader(*file);
    if (!reader.Finished())
        return Status::Recording;
    const fs::path key = OutputKey(m_output);
    if (!OutputsBeingWritten().insert(key).second)
        return Status::Busy;
    m_claimedOutput = key;
    m_header = reader.Header();
    m_file = std::move(file);
    return Status::Ready;
}

QRect RecordingConverter::PartFor(uint8_t sizeCode, uint8_t kind)
{
    if (sizeCode == '@' && kind == 2)
        return QRect(0, 0, 640, 240);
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
    // Declared before the writer, so the name is given back only once the
    // writer has finished the file.
    struct Release {
        RecordingConverter* self;
        ~Release() { self->ReleaseOutput(); }
    } release{this};

    auto avi = std::make_unique<TMyAVI>();
    avi->FrameRate = fps;
    avi->Width = FrameWidth;
    avi->Height = FrameHeight;
    const auto fail = [&](QString error, bool discard) {
        avi.reset();  // finishes what was written
        if (discard) {
            std::error_code ec;
            fs::remove(m_output, ec);
        }
        outcome.Result = Status::AviFailed;
        outcome.Error = std::move(error);
        return outcome;
    };
    if (const auto result = avi->OpenAVIFile(m_output, TMyAVI::CreateMode); result != platform::AVIERR_OK)
        return fail(aviError("The AVI file cannot be created", result), false);
    if (const auto result = avi->SetCompressor(compressor); result != platform::AVIERR_OK)
        return fail(aviError("The compressor refused the frames", result), true);

    // Decoded into the same pixels picture after picture.
    QImage picture;
    QString decodeError;
    RecordFileReader reader(*file);
    uint64_t records = 0;
    while (const auto record = reader.Next()) {
        ++records;
        const auto name = [&] { return QString("Record %1 at offset %2").arg(records).arg(record->Offset); };
        const auto bytes = reader.ReadPicture(*record);
        if (!bytes) {
            outcome.Stopped = name() + " cannot be read";
            break;
        }
        if (!common::DecodeJpegInto(*bytes, picture, &decodeError)) {
            outcome.Stopped = name() + ": the picture cannot be decoded (" + decodeError + ")";
            break;
        }
        // A picture smaller than its part is drawn at the part's scale from
        // the top left, the rest of the frame keeping what it showed.
        const QRect part = PartFor(record->Record.SizeCode, m_header.Kind);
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
        if (progress && !progress(record->Record.Index)) {
            outcome.Cancelled = true;
            break;
        }
    }
    if (outcome.Stopped.isEmpty() && !outcome.Cancelled)
        outcome.Stopped = QString::fromStdString(reader.EndReason());
    outcome.Result = Status::Converted;
    return outcome;
}

}  // namespace viewer::recording
