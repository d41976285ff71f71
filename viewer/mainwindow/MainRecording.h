#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QByteArray>
#include <QDateTime>

class QImage;

namespace platform {
class LockedFile;
}
namespace viewer::recording {
class ImageDataWriter;
struct AviWriterRecord;
}  // namespace viewer::recording

namespace viewer::mainwindow {

// Milliseconds per AVI frame for a picture size code; a code outside the
// table takes the middle period, never 0.
int AviFramePeriod(char sizeCode);

// The delay field of a record holds 16 bits: a longer pause is written as
// the longest one instead of wrapping to a short delay.
uint16_t RecordDelay(int32_t ticks);

// The countdown in 100-ms ticks for a recording time in seconds, capped so
// that it never overflows.
int32_t RecordCountdownFor(int32_t recordingTime);
constexpr int32_t MaxRecordingTime = 214748364;

// The one file of the main window's recording: an image data file or an
// AVI, named after the local time it starts at and claimed through the
// creator of recording files, so no existing file is replaced. Either file
// is held open with no sharing until it is closed.
class MainRecordingFile {
public:
    MainRecordingFile();
    ~MainRecordingFile();
    MainRecordingFile(const MainRecordingFile&) = delete;
    MainRecordingFile& operator=(const MainRecordingFile&) = delete;

    // Nothing is opened or stored that would leave the record folder's
    // file system with less than `floorBytes` free: the file written so far
    // is closed whole and the recording stores nothing more. 0: no floor.
    void SetDiskFloor(uint64_t floorBytes) { m_floor = floorBytes; }
    // Opens the file; false (and Error) when it cannot be made. A failed
    // open still counts as open, so the recording runs on and is closed
    // normally.
    bool Open(const std::filesystem::path& folder, const QDateTime& now, bool avi, char sizeCode);
    bool IsOpen() const { return m_open; }
    bool IsAvi() const { return m_avi; }

    // One record of an image data file. False when nothing was stored.
    bool StorePicture(uint16_t delay, char sizeCode, const QTime& time, const QByteArray& jpeg);
    // One AVI frame; the compressor is set with the first one. False when
    // nothing was stored.
    bool AppendFrame(const QImage& bitmap);

    // Closes the file; a second call does nothing.
    void Close();

    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::filesystem::path& Path() const { return m_path; }
    uint32_t Stored() const { return m_stored; }

private:
    void Fail(std::string error);
    // Whether `bytes` more would pass the floor; the file is closed then.
    bool FloorReached(uint64_t bytes);

    bool m_open = false;
    bool m_avi = false;
    bool m_compressionSet = false;
    uint64_t m_floor = 0;
    bool m_floorReached = false;
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::string m_error;
    uint32_t m_stored = 0;
    std::unique_ptr<recording::ImageDataWriter> m_data;
    // The AVI goes through its own writer; the claim stays held beside it.
    std::unique_ptr<platform::LockedFile> m_aviClaim;
    recording::AviWriterRecord* m_aviWriter = nullptr;
};

}  // namespace viewer::mainwindow
