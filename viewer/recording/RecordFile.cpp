/*
 * Encodes, writes and reads alarm recordings: a fixed header, then one fixed-size record ahead of
 * each picture, then an end record. The writer goes through Start, WritePicture and Finish, with
 * m_next marking the end of the last whole picture and the place for the next write. Finish writes
 * the end record first and only then rewrites the header with the count and closed flag. The
 * reader walks the same chain by lengths, and judges it more strictly when the closed flag says
 * the count can be relied on.
 */
#include "viewer/recording/RecordFile.h"

#include "common/Bytes.h"
#include "platform/LockedFile.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

namespace {

constexpr size_t TimeWidth = 19;  // then a zero byte

// Header fields that the closing rewrite replaces.
constexpr size_t CameraNameAt = 11;
// The offsets follow from the field widths: 11 + 24 = 35 and 35 + 24 = 59. A time takes 19 bytes
// and its zero, so the end time at 85 runs up to the duration at 105.
constexpr size_t PublisherNameAt = 35;
constexpr size_t ChannelAt = 59;
constexpr size_t CountLowByteAt = 60;
constexpr size_t CountAt = 61;
constexpr size_t EndTimeAt = 85;
constexpr size_t DurationAt = 105;
constexpr size_t ClosedAt = 113;

void putTime(common::ByteWriter& out, size_t offset, const std::string& time)
{
    out.text(offset, TimeWidth, time);
    out.u8(offset + TimeWidth, 0);
}

// The count is stored twice: its low byte, then the whole of it.
void putCount(common::ByteWriter& out, uint32_t count)
{
    // The cast keeps the count modulo 256: 300 is stored here as 44, and in full in the next
    // field.
    out.u8(CountLowByteAt, uint8_t(count));
    out.le32(CountAt, count);
}

// Shared by Encode and Finish, so the first header and the closing rewrite put these fields in the
// same places.
void putEnding(common::ByteWriter& out, const RecordFileEnding& ending)
{
    out.text(CameraNameAt, RecordFileHeader::NameWidth, ending.CameraName);
    out.text(PublisherNameAt, RecordFileHeader::NameWidth, ending.PublisherName);
    out.u8(ChannelAt, ending.Channel);
    putTime(out, EndTimeAt, ending.EndTime);
    out.le32(DurationAt, ending.DurationSeconds);
}

}  // namespace

std::array<uint8_t, RecordFileHeader::Size> RecordFileHeader::Encode() const
{
    // Zero-filled first, so bytes that no field covers are stored as 0.
    std::array<uint8_t, Size> bytes{};
    common::ByteWriter out(bytes);
    out.u8(1, Kind);
    out.u8(2, 1);
    out.bytes(3, CameraAddress);
    out.le32(7, CameraPort);
    putEnding(out, {CameraName, PublisherName, Channel, EndTime, DurationSeconds});
    putCount(out, PictureCount);
    putTime(out, 65, StartTime);
    out.u8(ClosedAt, Closed);
    return bytes;
}

RecordFileHeader RecordFileHeader::Decode(std::span<const uint8_t, Size> bytes)
{
    const common::ByteReader in(bytes);
    RecordFileHeader header;
    header.Kind = in.u8(1);
    for (size_t i = 0; i < header.CameraAddress.size(); ++i)
        header.CameraAddress[i] = in.u8(3 + i);
    header.CameraPort = in.le32(7);
    header.CameraName = in.text(CameraNameAt, NameWidth);
    header.PublisherName = in.text(PublisherNameAt, NameWidth);
    header.Channel = in.u8(ChannelAt);
    // Only the full count is read; its low-byte copy is not compared with it.
    header.PictureCount = in.le32(CountAt);
    header.StartTime = in.text(65, TimeWidth);
    header.EndTime = in.text(EndTimeAt, TimeWidth);
    header.DurationSeconds = in.le32(DurationAt);
    header.Closed = in.u8(ClosedAt);
    return header;
}

std::array<uint8_t, FrameRecord::Size> FrameRecord::Encode() const
{
    std::array<uint8_t, Size> bytes{};
    common::ByteWriter out(bytes);
    out.u8(0, 2);
    out.u8(1, 1);
    out.u8(2, Channel);
    out.u8(3, HasPicture ? 2 : 0);
    out.le32(4, Index);
    out.le32(8, Offset);
    out.le32(12, Length);
    out.u8(16, SizeCode);
    putTime(out, 17, Time);
    out.le32(37, NextOffset);
    out.u8(41, HasPicture ? 1 : 0);
    return bytes;
}

FrameRecord FrameRecord::Decode(std::span<const uint8_t, Size> bytes)
{
    const common::ByteReader in(bytes);
    FrameRecord record;
    record.Channel = in.u8(2);
    record.Index = in.le32(4);
    record.Offset = in.le32(8);
    record.Length = in.le32(12);
    record.SizeCode = in.u8(16);
    record.Time = in.text(17, TimeWidth);
    record.NextOffset = in.le32(37);
    // Only the value 1 means a picture follows; a record with anything else here is taken as an
    // end record.
    record.HasPicture = in.u8(41) == 1;
    return record;
}

FrameRecord FrameRecord::EndRecord(uint8_t channel, const std::string& time)
{
    // Index, offsets, length and size code keep their default of 0.
    FrameRecord record;
    record.Channel = channel;
    record.Time = time;
    record.HasPicture = false;
    return record;
}

// ---------------------------------------------------------------------------

bool BelowDiskFloor(const std::filesystem::path& folder, uint64_t floorBytes, uint64_t bytes)
{
    if (floorBytes == 0)
        return false;
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec)
        return false;
    // The first test also guards the subtraction, which is unsigned and would wrap if less than
    // the floor were available. With 150 bytes available and a floor of 100, writing 50 is allowed
    // and 51 is not.
    return space.available < floorBytes || space.available - floorBytes < bytes;
}

std::string DiskFloorText(uint64_t floorBytes, const std::filesystem::path& folder)
{
    // Whole megabytes, rounded down: a floor of 1.5 MB reads as 1 MB.
    return "Recording stopped: less than " + std::to_string(floorBytes / (1024 * 1024)) + " MB free in " +
           folder.string();
}

RecordFileWriter::RecordFileWriter(std::unique_ptr<platform::LockedFile> file) : m_file(std::move(file))
{
    if (!m_file) {
        m_failed = true;
        m_error = "No file to write";
    }
}

RecordFileWriter::~RecordFileWriter()
{
    Close();
}

bool RecordFileWriter::Start(const RecordFileHeader& header)
{
    if (m_started || !m_file || !m_file->isOpen())
        return false;
    // Set before the write, so a failed Start cannot be tried again on the same writer.
    m_started = true;
    m_header = header.Encode();
    if (!m_file->writeAt(0, {m_header}, &m_error)) {
        m_failed = true;
        m_file->truncate(0);
        return false;
    }
    // Moves off 0 only once the header is written; Finish takes 0 to mean that there is no header
    // to close.
    m_next = RecordFileHeader::Size;
    return true;
}

bool RecordFileWriter::WritePicture(uint8_t channel, uint8_t sizeCode, const std::string& time,
                                    std::span<const uint8_t> picture)
{
    if (!m_started || m_failed || !m_file->isOpen())
        return false;
    if (picture.size() > MaxPictureBytes) {
        // Sets the error text but not m_failed, so later pictures are still accepted.
        m_error = "A picture of " + std::to_string(picture.size()) + " bytes is too large to record";
        return false;
    }
    // The first picture, at 1000 bytes, starts its record at 168 and puts the next one at 168 + 64
    // + 1000 = 1232. The sum is kept in 64 bits; only the copies stored in the record are cut to
    // 32.
    const uint64_t next = m_next + FrameRecord::Size + picture.size();
    const std::filesystem::path folder = m_file->path().parent_path();
    if (BelowDiskFloor(folder, m_floor, FrameRecord::Size + picture.size())) {
        // Nothing has been written yet, so the file already ends at m_next and needs no
        // truncation.
        m_failed = true;
        m_error = DiskFloorText(m_floor, folder);
        return false;
    }
    const FrameRecord record{channel, m_pictures, uint32_t(m_next), uint32_t(picture.size()), sizeCode,
                             time,    uint32_t(next), true};
    const auto bytes = record.Encode();
    if (!m_file->writeAt(m_next, {bytes, picture}, &m_error)) {
        m_failed = true;
        // Best effort: a file that ends after its last whole picture reads
        // cleanly even if it is never finished.
        m_file->truncate(m_next);
        return false;
    }
    // Position and count advance together and only after a complete write, so Finish never counts
    // a picture that failed.
    m_next = next;
    ++m_pictures;
    return true;
}

// Can return true after a failed picture, because the result covers only the ending and the close;
// Failed() still reports the earlier stop.
bool RecordFileWriter::Finish(const RecordFileEnding& ending)
{
    if (!m_file || !m_file->isOpen())
        return false;
    if (!m_started || m_next == 0) {
        Close();
        return false;
    }
    std::string error;
    // After a failed write the end record goes where the cut picture began,
    // so the file ends with the pictures written whole.
    const auto end = FrameRecord::EndRecord(ending.Channel, ending.EndTime).Encode();
    bool ok = m_file->writeAt(m_next, {end}, &error);
    // Bytes of a cut picture may reach past the end record if the earlier truncation did not
    // succeed, so the file is cut again right behind it.
    if (ok && m_failed)
        m_file->truncate(m_next + end.size());
    // Only a file whose end record is there is marked closed: one whose end
    // record failed still reads as an unfinished recording.
    if (ok) {
        // Works on a copy of the encoded start header, which keeps the fields the ending does not
        // carry, such as the start time and camera address.
        auto header = m_header;
        common::ByteWriter out(header);
        putEnding(out, ending);
        putCount(out, m_pictures);
        out.u8(ClosedAt, 1);
        ok = m_file->writeAt(0, {header}, &error);
        if (ok)
            m_header = header;
    }
    // After a failed picture the first error is kept, as it tells why the recording stopped.
    if (!ok && !m_failed)
        m_error = error;
    if (!m_file->close(ok ? &m_error : nullptr))
        ok = false;
    return ok;
}

bool RecordFileWriter::Close()
{
    // A repeated call still reports whether writing had failed, not merely that the file is
    // closed.
    if (!m_file || !m_file->isOpen())
        return !m_failed;
    const bool closed = m_file->close(m_failed ? nullptr : &m_error);
    return closed && !m_failed;
}

// ---------------------------------------------------------------------------

RecordFileReader::RecordFileReader(const RecordingSource& source) : m_source(source)
{
    // Keeps a reference to the source, which must outlive the reader. When the header cannot be
    // read, m_done makes Next return nothing from the start.
    std::array<uint8_t, RecordFileHeader::Size> bytes{};
    if (!m_source.ReadAt(0, bytes)) {
        m_done = true;
        m_reason = "The file is shorter than its " + std::to_string(bytes.size()) + "-byte header";
        return;
    }
    m_hasHeader = true;
    m_header = RecordFileHeader::Decode(bytes);
    m_position = RecordFileHeader::Size;
}

std::optional<RecordedPicture> RecordFileReader::Stop(std::string reason)
{
    m_done = true;
    m_reason = std::move(reason);
    return std::nullopt;
}

std::optional<RecordedPicture> RecordFileReader::Next()
{
    if (m_done)
        return std::nullopt;
    const uint64_t count = m_header.PictureCount;
    const std::string name = "Record " + std::to_string(m_records + 1) + " at offset " + std::to_string(m_position);
    // With a count of 3, a finished file may give four records: three pictures and the end record.
    // If the fourth was still a picture, the next call stops here.
    if (Finished() && m_records > count)
        return Stop(name + " is beyond the end record that a count of " + std::to_string(count) + " needs");
    const uint64_t size = m_source.Size();
    if (m_position >= size) {
        if (Finished())
            return Stop(name + " is missing: the file ends before its end record");
        m_done = true;  // a recording cut off between two pictures
        return std::nullopt;
    }
    const uint64_t left = size - m_position;
    std::array<uint8_t, FrameRecord::Size> bytes{};
    if (left < bytes.size())
        return Stop(name + " is cut: " + std::to_string(left) + " of its " + std::to_string(bytes.size()) + " bytes");
    if (!m_source.ReadAt(m_position, bytes))
        return Stop(name + " cannot be read");
    const auto record = FrameRecord::Decode(bytes);
    // Counts the end record too, hence the m_records - 1 below when pictures are compared with the
    // count.
    ++m_records;
    if (!record.HasPicture) {
        // Set before the count check, so ReachedEndRecord is true even when the end record came
        // too early and a reason is given.
        m_endRecord = true;
        if (Finished() && m_records - 1 < count)
            return Stop(name + " ends the pictures before the count of " + std::to_string(count));
        m_done = true;
        return std::nullopt;
    }
    const uint64_t length = record.Length;
    if (length > MaxPictureBytes)
        return Stop(name + " announces " + std::to_string(length) + " bytes, more than a picture can hold");
    // The subtraction cannot wrap, since at least a whole record was found to be left. With 500
    // bytes left, a picture may take at most 436.
    if (length > left - bytes.size())
        return Stop(name + " is cut: " + std::to_string(left - bytes.size()) + " of its " + std::to_string(length) +
                    " picture bytes");
    RecordedPicture picture{record, m_position, m_position + bytes.size(), uint32_t(length)};
    // Advances by the checked length and not by the stored NextOffset, so each step moves forward
    // by at least 64 bytes and the walk must end.
    m_position += bytes.size() + length;
    return picture;
}

std::optional<std::vector<uint8_t>> RecordFileReader::ReadPicture(const RecordedPicture& picture) const
{
    return ReadPictureBytes(m_source, picture.PictureOffset, picture.Length);
}

}  // namespace viewer::recording
