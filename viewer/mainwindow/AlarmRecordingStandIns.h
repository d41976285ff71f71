#pragma once

// Interim pieces of the alarm recording, kept behind two narrow calls so
// that the recording room's own file creator and recording window replace
// them without touching the receive handler:
// - CreateAlarmRecordingFile: replaced by the recording files' creator;
// - OpenAlarmRecordingWindow / PassToAlarmRecordingWindow: replaced by the
//   alarm recording window (TFormRecTrigger).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QDateTime>
#include <QWidget>

namespace viewer::mainwindow {

// A new alarm recording file, held open (and locked) until this goes.
class AlarmRecordingFileStandIn {
public:
    AlarmRecordingFileStandIn(std::filesystem::path path, int fd) : Path(std::move(path)), Fd(fd) {}
    ~AlarmRecordingFileStandIn();
    AlarmRecordingFileStandIn(const AlarmRecordingFileStandIn&) = delete;
    AlarmRecordingFileStandIn& operator=(const AlarmRecordingFileStandIn&) = delete;

    const std::filesystem::path Path;
    const int Fd;
};

// Creates `<folder>/yyyy-mm-dd-hh-nn-ss.dat` for `now`. A name already taken
// (two pushes in one second) gets "_2", "_3", ... before the extension; an
// existing file is never truncated. Null, with `error` naming the file and
// the reason, when no file could be made.
std::unique_ptr<AlarmRecordingFileStandIn> CreateAlarmRecordingFile(const std::filesystem::path& folder,
                                                                    const QDateTime& now,
                                                                    std::string* error);

// The window that records the camera of slot `slot`: for now a small window
// that keeps what the receive handler hands it. Closing it finishes the
// recording: `finished` then runs once.
class AlarmRecordingWindowStandIn : public QWidget {
    Q_OBJECT
public:
    AlarmRecordingWindowStandIn(QWidget* owner, int slot, const QString& camera, std::function<void()> finished);

    void HandlePacket(std::span<const uint8_t> datagram);

    const int Slot;
    std::vector<std::vector<uint8_t>> Packets;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_finished;
};

QWidget* OpenAlarmRecordingWindow(QWidget* owner, int slot, const QString& camera, std::function<void()> finished);
void PassToAlarmRecordingWindow(QWidget* window, std::span<const uint8_t> datagram);

}  // namespace viewer::mainwindow
