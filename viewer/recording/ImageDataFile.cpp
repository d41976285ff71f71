/*
 * Encodes and decodes the headers of image data files, appends records to such a file and walks
 * through the records of an existing one. The writer needs Start before the first picture, and a
 * failed write ends all further writing. The reader takes the file header when constructed; each
 * Next then reads only record headers and steps over the picture bytes, which ReadPicture fetches
 * on request. In a repeating image file the walk also jumps from block to block. When the records
 * end, the reason tells damage from a clean end, where it is empty.
 */
#include "viewer/recording/ImageDataFile.h"

#include <algorithm>

#include "common/Bytes.h"
#include "platform/LockedFile.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

std::array<uint8_t, ImageDataFileHeader::Size> ImageDataFileHeader::Encode() const
{
    std::array<uint8_t, Size> bytes{};
    common::ByteWriter out(bytes);
    out.le32(0, uint32_t(Year));
    out.le32(4, uint32_t(Month));
    out.le32(8, uint32_t(Day));
    return bytes;
}

ImageDataFileHeader ImageDataFileHeader::Decode(std::span<const uint8_t, Size> bytes)
{
    const common::ByteReader in(bytes);
    return {int32_t(in.le32(0)), int32_t(in.le32(4)), int32_t(in.le32(8))};
}

// The fields are packed without padding: 2, 1, 2, 2, 2 and 4 bytes make 13. The delay has to stay
// in the first two bytes, because Next decides on it even when the rest of the header is cut off.
std::array<uint8_t, ImageDataRecordHeader::Size> ImageDataRecordHeader::Encode() const
{
    std::array<uint8_t, Size> bytes{};
    common::ByteWriter out(bytes);
    out.le16(0, Delay);
    out.u8(2, SizeCode);
    out.le16(3, Hour);
    out.le16(5, Minute);
    out.le16(7, Second);
    out.le32(9, uint32_t(Length));
    return bytes;
}

ImageDataRecordHeader ImageDataRecordHeader::Decode(std::span<const uint8_t, Size> bytes)
{
    const common::ByteReader in(bytes);
    ImageDataRecordHeader header;
    header.Delay = in.le16(0);
    header.SizeCode = in.u8(2);
    header.Hour = in.le16(3);
    header.Minute = in.le16(5);
    header.Second = in.le16(7);
    header.Length = int32_t(in.le32(9));
    return header;
}

ImageDataKind ImageDataKindOfYear(int32_t year)
{
    // Both comparisons are strict, so a year equal to RepeatingYearOffset fails both and counts as
    // Plain.
    if (year > RepeatingYearOffset)
        return ImageDataKind::Repeating;
    if (year > CollectionYearOffset && year < RepeatingYearOffset)
        return ImageDataKind::Collection;
    return ImageDataKind::Plain;
}

// ---------------------------------------------------------------------------

ImageDataWriter::ImageDataWriter(std::unique_ptr<platform::LockedFile> file) : m_file(std::move(file))
{
    if (!m_file) {
        m_failed = true;
        m_error = "No file to write";
    }
}

ImageDataWriter::~ImageDataWriter()
{
    // The result is lost here; a caller who must know whether the file was closed properly calls
    // Close first.
    Close();
}

bool ImageDataWriter::Write(std::span<const uint8_t> head, std::span<const uint8_t> picture)
{
    if (m_failed)
        return false;
    // Header and picture go out in one call at m_end, which moves only after success. It therefore
    // marks the end of the last whole record, the place to cut back to.
    if (!m_file->writeAt(m_end, {head, picture}, &m_error)) {
        m_failed = true;
        // Best effort: a file that ends with whole records reads cleanly.
        m_file->truncate(m_end);
        return false;
    }
    m_end += head.size() + picture.size();
    return true;
}

bool ImageDataWriter::Start(const ImageDataFileHeader& header)
{
    if (m_started || !m_file || !m_file->isOpen())
        return false;
    // Set before the write, so a Start whose write failed cannot be tried again.
    m_started = true;
    const auto bytes = header.Encode();
    return Write(bytes, {});
}

bool ImageDataWriter::WritePicture(ImageDataRecordHeader header, std::span<const uint8_t> picture)
{
    if (!m_started || m_failed || !m_file->isOpen())
        return false;
    // Too large a picture is refused before anything is written and does not set m_failed, so the
    // next picture can still be recorded.
    if (picture.size() > MaxPictureBytes) {
        m_error = "A picture of " + std::to_string(picture.size()) + " bytes is too large to record";
        return false;
    }
    // Whatever length the caller filled in is replaced, since the reader finds the next record by
    // this value.
    header.Length = int32_t(picture.size());
    const auto head = header.Encode();
    if (!Write(head, picture))
        return false;
    ++m_pictures;
    return true;
}

bool ImageDataWriter::Close()
{
    if (!m_file || !m_file->isOpen())
        return !m_failed;
    // After a failed write m_error already holds the cause, and an error from closing must not
    // replace it.
    const bool closed = m_file->close(m_failed ? nullptr : &m_error);
    return closed && !m_failed;
}

// ---------------------------------------------------------------------------

ImageDataReader::ImageDataReader(const RecordingSource& source, ImageDataLayout layout) : m_source(source)
{
    std::array<uint8_t, ImageDataFileHeader::Size> bytes{};
    if (!m_source.ReadAt(0, bytes)) {
        m_done = true;
        m_reason = "The file is shorter than its " + std::to_string(bytes.size()) + "-byte header";
        return;
    }
    m_hasHeader = true;
    m_header = ImageDataFileHeader::Decode(bytes);
    // The year matters only for the KindOfYear layout; with Records the file is read straight
    // through.
    m_blocks = layout == ImageDataLayout::KindOfYear && ImageDataKindOfYear(m_header.Year) == ImageDataKind::Repeating;
    m_position = ImageDataFileHeader::Size;
    m_blockUsed = ImageDataFileHeader::Size;
}

std::optional<ImageDataRecord> ImageDataReader::Stop(std::string reason)
{
    m_done = true;
    m_reason = std::move(reason);
    return std::nullopt;
}

// The rest of the block holds no records: go on after the header of the
// first block that starts at or after the current position.
bool ImageDataReader::SkipToNextBlock()
{
    // The division rounds up: a position exactly two blocks in gives block 2, one byte further
    // gives block 3. The minimum of 1 keeps the walk from returning to the first block.
    const uint64_t block = std::max<uint64_t>(1, (m_position + RepeatingBlockSize - 1) / RepeatingBlockSize);
    const uint64_t start = block * RepeatingBlockSize;
    if (start + ImageDataFileHeader::Size > m_source.Size()) {
        // A file that ends at or before the block's start has ended cleanly and gets no reason;
        // one that ends inside the block's header is damaged.
        if (start < m_source.Size())
            Stop("The block at offset " + std::to_string(start) + " is cut inside its header");
        m_done = true;
        return false;
    }
    // The block's own header is stepped over without being read, but it counts toward the bytes
    // used in the block.
    m_position = start + ImageDataFileHeader::Size;
    m_blockUsed = ImageDataFileHeader::Size;
    return true;
}

std::optional<ImageDataRecord> ImageDataReader::Next()
{
    const uint64_t size = m_source.Size();
    std::array<uint8_t, ImageDataRecordHeader::Size> bytes{};
    for (;;) {
        if (m_done)
            return std::nullopt;
        if (m_position >= size) {
            m_done = true;
            return std::nullopt;
        }
        // Named only when it ends the reading: most records never are.
        const auto name = [&] {
            return "Record " + std::to_string(m_records + 1) + " at offset " + std::to_string(m_position);
        };
        const uint64_t left = size - m_position;
        const auto cutHeader = [&] {
            return Stop(name() + " is cut: " + std::to_string(left) + " of its " + std::to_string(bytes.size()) +
                        " header bytes");
        };
        // With fewer than two bytes even the delay cannot be read.
        if (left < 2)
            return cutHeader();
        // The buffer is used again after a skipped block, and a short tail fills only part of it;
        // clearing keeps old bytes out of the decoded header.
        bytes.fill(0);
        if (!m_source.ReadAt(m_position, std::span(bytes).first(std::min<uint64_t>(left, bytes.size()))))
            return Stop(name() + " cannot be read");
        const auto header = ImageDataRecordHeader::Decode(bytes);
        // The delay alone decides whether the rest of a block is unused,
        // also in the last few bytes of a short last block.
        if (m_blocks && (m_blockUsed > RepeatingBlockLimit || header.Delay == 0)) {
            // The result can be ignored: when there is no further block m_done is set, and the top
            // of the loop ends the walk.
            SkipToNextBlock();
            continue;
        }
        // Comes after the block test, so that a short unused tail is skipped and not reported as a
        // cut record.
        if (left < bytes.size())
            return cutHeader();
        // Tested before the conversion to unsigned, which would turn -1 into a huge length.
        if (header.Length < 0)
            return Stop(name() + " has a negative length, " + std::to_string(header.Length));
        const auto length = uint64_t(header.Length);
        if (length > MaxPictureBytes)
            return Stop(name() + " announces " + std::to_string(length) + " bytes, more than a picture can hold");
        // The subtraction cannot wrap, as a whole header is known to be left. With 113 bytes left,
        // a picture of 100 fits exactly and one of 101 is cut.
        if (length > left - bytes.size())
            return Stop(name() + " is cut: " + std::to_string(left - bytes.size()) + " of its " +
                        std::to_string(length) + " picture bytes");
        // A record at offset 1000 with 500 picture bytes has its picture at 1013, and the next
        // record is looked for at 1513.
        ImageDataRecord record{header, m_position, m_position + bytes.size(), uint32_t(length)};
        m_position += bytes.size() + length;
        m_blockUsed += bytes.size() + length;
        ++m_records;
        return record;
    }
}

// Does not move the walk, so pictures can be read between calls of Next, in any order, or not at
// all.
std::optional<std::vector<uint8_t>> ImageDataReader::ReadPicture(const ImageDataRecord& record) const
{
    return ReadPictureBytes(m_source, record.PictureOffset, record.Length);
}

}  // namespace viewer::recording
