#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/LockedFile.h"

namespace viewer::recording {

class RecordingSource;

// The header of an alarm recording. Names and times are bytes as stored
// (Latin-1 for display); a name fills at most its 24 bytes, without a zero
// when it fills them all.
struct RecordFileHeader {
    static constexpr size_t Size = 168;
    static constexpr size_t NameWidth = 24;

    uint8_t Kind = 2;  // the recording window always writes 2
    std::array<uint8_t, 4> CameraAddress{};  // first octet first
    uint32_t CameraPort = 0;
    std::string CameraName;
    std::string PublisherName;
    uint8_t Channel = 0;  // of the last recorded picture
    uint32_t PictureCount = 0;
    std::string StartTime;  // yyyy-mm-dd-hh-nn-ss
    std::string EndTime;
    uint32_t DurationSeconds = 0;
    uint8_t Closed = 0;  // 1 once the recording was finished

    std::array<uint8_t, Size> Encode() const;
    static RecordFileHeader Decode(std::span<const uint8_t, Size> bytes);
};

// The record ahead of every picture, and the end record after the last.
// Offsets are stored as their low 32 bits; readers never follow them.
struct FrameRecord {
    static constexpr size_t Size = 64;

    uint8_t Channel = 0;
    uint32_t Index = 0;
    uint32_t Offset = 0;
    uint32_t Length = 0;
    uint8_t SizeCode = 0;  // '@', 'A', 'B', or 0 before any of them came
    std::string Time;      // yyyy-mm-dd-hh-nn-ss
    uint32_t NextOffset = 0;
    bool HasPicture = true;  // byte 41; false in the end record

    std::array<uint8_t, Size> Encode() const;
    static FrameRecord Decode(std::span<const uint8_t, Size> bytes);
    static FrameRecord EndRecord(uint8_t channel, const std::string& time);
};

// What the closing rewrite of the header puts in.
struct RecordFileEnding {
    std::string CameraName;
    std::string PublisherName;
    uint8_t Channel = 0;
    std::string EndTime;
    uint32_t DurationSeconds = 0;
};

// Whether writing `bytes` more into `folder` would leave its file system
// with less than `floorBytes` free for this user. A folder whose free space
// cannot be read counts as having room: its writes report their own
// failure.
bool BelowDiskFloor(const std::filesystem::path& folder, uint64_t floorBytes, uint64_t bytes = 0);
// The status text of a recording stopped at the floor.
std::string DiskFloorText(uint64_t floorBytes, const std::filesystem::path& folder);

// Writes an alarm recording into a file made by CreateRecordingFile. Each
// record goes to the file together with its picture in one write, so a
// writer killed at any moment leaves the header, whole pictures and at most
// one cut one. A failed write stops the pictures; Finish then ends the file
// after the last whole picture and counts only those.
class RecordFileWriter {
public:
    explicit RecordFileWriter(std::unique_ptr<platform::LockedFile> file);
    ~RecordFileWriter();
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;

    // Writes the header at offset 0 and keeps a copy for the closing rewrite.
    bool Start(const RecordFileHeader& header);
    // No picture is written that would leave less than `floorBytes` free
    // on the file's file system: the recording stops there, as after a
    // failed write, and Finish ends the file after the last whole picture.
    // 0: no floor.
    void SetDiskFloor(uint64_t floorBytes) { m_floor = floorBytes; }
    // A picture over MaxPictureBytes is refused and not written; the
    // recording goes on.
    bool WritePicture(uint8_t channel, uint8_t sizeCode, const std::string& time, std::span<const uint8_t> picture);
    // The end record, then the start header again with the ending's fields,
    // the picture count and the closed flag; then the file is closed.
    bool Finish(const RecordFileEnding& ending);
    // Closes without finishing: the file keeps its start header, as when
    // the program ends during a recording. Later calls do nothing.
    bool Close();

    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }
    uint32_t PictureCount() const { return m_pictures; }
    // Where the next record goes: the end of the last whole picture.
    uint64_t NextOffset() const { return m_next; }

private:
    std::unique_ptr<platform::LockedFile> m_file;
    std::array<uint8_t, RecordFileHeader::Size> m_header{};
    uint64_t m_next = 0;
    uint32_t m_pictures = 0;
    uint64_t m_floor = 0;
    bool m_started = false;
    bool m_failed = false;
    std::string m_error;
};

struct RecordedPicture {
    FrameRecord Record;
    uint64_t Offset = 0;         // of the record
    uint64_t PictureOffset = 0;  // of the JPEG picture
    uint32_t Length = 0;         // checked: within the file and at most MaxPictureBytes
};

// Reads an alarm recording. A finished file gives at most its count + 1
// records and stops at the end record; an unfinished one (closed flag 0, as
// a crash leaves it) gives every whole picture up to its end record or the
// end of its data. A record that is cut, runs past the end of the file or
// announces more than MaxPictureBytes ends the reading with a reason that
// names it; the pictures before it stay good. Refusing unfinished files is
// left to the player and converter.
class RecordFileReader {
public:
    explicit RecordFileReader(const RecordingSource& source);

    bool HasHeader() const { return m_hasHeader; }
    const RecordFileHeader& Header() const { return m_header; }
    bool Finished() const { return m_hasHeader && m_header.Closed != 0; }

    std::optional<RecordedPicture> Next();
    std::optional<std::vector<uint8_t>> ReadPicture(const RecordedPicture& picture) const;

    // Whether reading stopped at an end record.
    bool ReachedEndRecord() const { return m_endRecord; }
    // Empty when the pictures ended cleanly; otherwise why reading stopped.
    const std::string& EndReason() const { return m_reason; }

private:
    std::optional<RecordedPicture> Stop(std::string reason);

    const RecordingSource& m_source;
    RecordFileHeader m_header;
    bool m_hasHeader = false;
    bool m_done = false;
    bool m_endRecord = false;
    uint64_t m_position = 0;
    uint64_t m_records = 0;
    std::string m_reason;
};

}  // namespace viewer::recording
