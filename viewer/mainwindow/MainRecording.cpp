/*
 * Writes one recording at a time, either as an AVI or as a .dat file of JPEG pictures. Open picks
 * the kind and creates the file; then StorePicture serves the .dat kind and AppendFrame the AVI
 * kind, each refusing when its writer is not there. Both check the disk floor before writing, and
 * reaching it closes the file early. Failures are kept as text, and Close finishes whichever
 * writer is open.
 */
#include "viewer/mainwindow/MainRecording.h"

#include <algorithm>

#include <QImage>
#include <QTime>

#include "platform/AviCodecs.h"
#include "platform/AviFile.h"
#include "platform/LockedFile.h"
#include "viewer/recording/AviWriter.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingFiles.h"

namespace viewer::mainwindow {

int AviFramePeriod(char sizeCode)
{
    switch (sizeCode) {
    case '@':
        return 250;
    case '1':
    case 'B':
        return 120;
    case '2':
        return 100;
    default:  // '0', 'A' and anything unknown
        return 140;
    }
}

uint16_t RecordDelay(int32_t ticks)
{
    // Limited rather than just cast: 70000 becomes 65535, where a bare cast would wrap to 4464,
    // and a negative value becomes 0.
    return static_cast<uint16_t>(std::clamp<int32_t>(ticks, 0, 0xFFFF));
}

int32_t RecordCountdownFor(int32_t recordingTime)
{
    // The limit is applied before the multiplication, so an oversized time is cut first and then
    // turned into ticks, ten to the unit.
    return std::min(recordingTime, MaxRecordingTime) * 10;
}

MainRecordingFile::MainRecordingFile() = default;

MainRecordingFile::~MainRecordingFile()
{
    Close();
}

void MainRecordingFile::Fail(std::string error)
{
    // The first error wins, since later ones, such as a failed close, tend to follow from it. Open
    // clears it.
    if (m_error.empty())
        m_error = std::move(error);
}

bool MainRecordingFile::FloorReached(uint64_t bytes)
{
    // Once reached, the floor stays reached until the next Open, even if space is freed meanwhile;
    // `bytes` is what the caller is about to write.
    if (!m_floorReached && !recording::BelowDiskFloor(m_folder, m_floor, bytes))
        return false;
    if (!m_floorReached) {
        m_floorReached = true;
        Fail(recording::DiskFloorText(m_floor, m_folder));
        // Closed at once, so what was written reads whole whatever happens
        // to the program later.
        const bool open = m_open;
        // Close clears m_open, so it is put back: the recording still counts as open, but with its
        // writers gone nothing more is stored.
        Close();
        m_open = open;
    }
    return true;
}

bool MainRecordingFile::Open(const std::filesystem::path& folder, const QDateTime& now, bool avi, char sizeCode)
{
    Close();
    // Stays set even if a step below fails, until Close is called.
    m_open = true;
    m_avi = avi;
    m_compressionSet = false;
    m_floorReached = false;
    m_error.clear();
    m_stored = 0;
    m_folder = folder;
    m_path.clear();
    // Needs m_folder and the cleared m_floorReached from above, and comes before creation so that
    // a full disk leaves no empty file behind.
    if (FloorReached(0))
        return false;
    recording::CreatedRecordingFile created =
        recording::CreateRecordingFile(folder, recording::TimeText(now), avi ? ".AVI" : ".dat");
    m_path = created.Path;
    if (!created.File) {
        Fail(created.Error.empty() ? "cannot create " + created.Path.string() : created.Error);
        return false;
    }
    if (avi) {
        // The created file stays held while the AVI writer opens the same path by name; Close lets
        // it go after the writer.
        m_aviClaim = std::move(created.File);
        m_aviWriter = recording::AviCreateFile(m_path, AviFramePeriod(sizeCode), nullptr);
        if (!m_aviWriter) {
            Fail("cannot write " + m_path.string());
            return false;
        }
        return true;
    }
    m_data = std::make_unique<recording::ImageDataWriter>(std::move(created.File));
    const QDate today = now.date();
    // The date is given once here; the picture records carry only the time of day.
    if (!m_data->Start({.Year = today.year(), .Month = today.month(), .Day = today.day()})) {
        Fail(m_data->Error());
        return false;
    }
    return true;
}

bool MainRecordingFile::StorePicture(uint16_t delay, char sizeCode, const QTime& time, const QByteArray& jpeg)
{
    if (!m_data || m_data->Failed())
        return false;
    if (FloorReached(recording::ImageDataRecordHeader::Size + static_cast<uint64_t>(jpeg.size())))
        return false;
    recording::ImageDataRecordHeader header;
    header.Delay = delay;
    header.SizeCode = static_cast<uint8_t>(sizeCode);
    header.Hour = static_cast<uint16_t>(time.hour());
    header.Minute = static_cast<uint16_t>(time.minute());
    header.Second = static_cast<uint16_t>(time.second());
    const bool ok = m_data->WritePicture(
        header, {reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size())});
    if (!ok) {
        // A refusal without Failed loses this one picture and records no error, so the next may
        // still be stored.
        if (m_data->Failed())
            Fail(m_data->Error());
        return false;
    }
    ++m_stored;
    return true;
}

bool MainRecordingFile::AppendFrame(const QImage& bitmap)
{
    if (!m_aviWriter || m_aviWriter->WriteFailed)
        return false;
    // An uncompressed frame is the most a frame can take.
    if (FloorReached(static_cast<uint64_t>(bitmap.sizeInBytes())))
        return false;
    // Done at the first frame because the call takes a bitmap, and there is none yet in Open.
    if (!m_compressionSet) {
        m_compressionSet = true;
        platform::CompressorSettings options;
        options.handler = platform::fourCC('d', 'i', 'v', 'x');
        if (recording::AviSetVideoCompression(m_aviWriter, &bitmap, &options, false, nullptr) != platform::AVIERR_OK) {
            Fail("the DivX compressor cannot be set for " + m_path.string());
            return false;
        }
    }
    if (recording::AviAddFrame(m_aviWriter, &bitmap) != platform::AVIERR_OK) {
        Fail("cannot write " + m_path.string());
        return false;
    }
    ++m_stored;
    return true;
}

// Each part is tested and then reset, so a repeated call does nothing more. The error, path and
// stored count are kept for reading afterwards.
void MainRecordingFile::Close()
{
    if (m_data) {
        if (!m_data->Close())
            Fail(m_data->Error());
        m_data.reset();
    }
    if (m_aviWriter) {
        recording::AviClose(m_aviWriter);
        m_aviWriter = nullptr;
    }
    m_aviClaim.reset();
    m_open = false;
}

}  // namespace viewer::mainwindow
