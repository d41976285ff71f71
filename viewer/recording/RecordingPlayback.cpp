/*
 * Plays a recording as a chain of single timer shots. Start opens and checks the file and arms the
 * timer; each Step reads and decodes one record, arms the next shot and emits the picture. A stop,
 * damage and the normal end meet in Finish, which emits `ended`.
 */
#include "viewer/recording/RecordingPlayback.h"

#include "common/JpegDecode.h"
#include "viewer/recording/RecordingKind.h"
#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

RecordingPlayback::RecordingPlayback(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecordingPlayback::Step);
}

// Emits no `ended`, unlike Stop. The reader is declared after the source and so goes before it.
RecordingPlayback::~RecordingPlayback() = default;

RecordingPlayback::StartResult RecordingPlayback::Start(const std::filesystem::path& path)
{
    Stop();
    auto source = FileSource::Open(path);
    if (!source)
        return StartResult::Recording;
    switch (KindOfRecording(*source)) {
    case RecordingKind::AlarmRecording:
        break;
    case RecordingKind::ImageData:
        return StartResult::ImageData;
    case RecordingKind::Other:
        return StartResult::Other;
    }
    auto reader = std::make_unique<RecordFileReader>(*source);
    if (!reader->Finished())
        return StartResult::Recording;
    m_header = reader->Header();
    m_source = std::move(source);
    m_reader = std::move(reader);
    m_records = 0;
    // The first picture comes from the event loop, after Start has returned.
    m_timer.start(0);
    return StartResult::Started;
}

void RecordingPlayback::Stop()
{
    if (Playing())
        Finish({});
}

void RecordingPlayback::Finish(const QString& damage)
{
    // State is cleared before the signal, so a slot sees Playing() false and may call Start.
    m_timer.stop();
    m_reader.reset();
    m_source.reset();
    emit ended(damage);
}

void RecordingPlayback::Step()
{
    if (!m_reader)
        return;
    const auto record = m_reader->Next();
    if (!record)
        return Finish(QString::fromStdString(m_reader->EndReason()));
    const auto bytes = m_reader->ReadPicture(*record);
    const QString name = QString("Record %1 at offset %2").arg(++m_records).arg(record->Offset);
    if (!bytes)
        return Finish(name + " cannot be read");
    const common::JpegDecodeResult decoded = common::DecodeJpeg(*bytes);
    if (!decoded.ok())
        return Finish(name + ": the picture cannot be decoded (" + decoded.Error + ")");
    const uint32_t index = record->Record.Index;
    // Armed before the signal, so a slot that calls Stop really ends the playback; armed
    // afterwards, the timer would run again.
    m_timer.start(std::max(0, PauseMs()));
    emit picture(decoded.Image, index);
}

}  // namespace viewer::recording
