#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include "viewer/recording/RecordFile.h"

namespace viewer::recording {

class FileSource;

// Plays the pictures of one alarm recording, one per timer step, so the event
// loop never runs inside a playback and nothing can start a second one
// within it. The file is read through an object that the playback owns and
// drops when it stops: no read can reach a file closed behind its back.
class RecordingPlayback : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(RecordingPlayback)
public:
    enum class StartResult {
        Started,
        // Being recorded (held open), never finished, or not readable.
        Recording,
        // Another kind of file: an image data file, or neither kind.
        ImageData,
        Other,
    };

    explicit RecordingPlayback(QObject* parent = nullptr);
    ~RecordingPlayback() override;

    // Stops any playback, then plays `path` from its first picture.
    StartResult Start(const std::filesystem::path& path);
    // Ends the playback before its next picture; `ended` follows at once.
    void Stop();
    bool Playing() const { return m_reader != nullptr; }
    const RecordFileHeader& Header() const { return m_header; }

    // The pause after each picture, asked anew each time.
    std::function<int()> PauseMs = [] { return 0; };

    // Runs the next step now instead of waiting for the timer.
    void Step();

signals:
    void picture(const QImage& image, uint32_t index);
    // The playback is over: `damage` names the record it stopped at, empty
    // after the last picture or a stop.
    void ended(const QString& damage);

private:
    void Finish(const QString& damage);

    QTimer m_timer;
    std::unique_ptr<FileSource> m_source;
    std::unique_ptr<RecordFileReader> m_reader;
    RecordFileHeader m_header;
    uint64_t m_records = 0;
};

}  // namespace viewer::recording
