#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/LockedFile.h"

namespace viewer::recording {

class RecordingSource;

// The file header of an image data file, and of every block of a repeating
// image file. The year field also tells the kind (ImageDataKindOfYear).
struct ImageDataFileHeader {
    static constexpr size_t Size = 12;
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;

    std::array<uint8_t, Size> Encode() const;
    static ImageDataFileHeader Decode(std::span<const uint8_t, Size> bytes);
};

// What comes before each picture.
struct ImageDataRecordHeader {
    static constexpr size_t Size = 13;
    uint16_t Delay = 0;  // 100-ms ticks since the picture before
    uint8_t SizeCode = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    int32_t Length = 0;  // signed as the readers of the format take it

    std::array<uint8_t, Size> Encode() const;
    static ImageDataRecordHeader Decode(std::span<const uint8_t, Size> bytes);
};

enum class ImageDataKind { Plain, Collection, Repeating };

// Collections carry the year + 10000, repeating image files the year +
// 20000; exactly 20000 counts as plain.
ImageDataKind ImageDataKindOfYear(int32_t year);
constexpr int32_t CollectionYearOffset = 10000;
constexpr int32_t RepeatingYearOffset = 20000;

// A repeating image file is cut into blocks that each start with a file
// header; a block takes no record once its used part passes the limit.
constexpr uint64_t RepeatingBlockSize = 104857;
constexpr uint64_t RepeatingBlockLimit = RepeatingBlockSize - 20000;

// Writes a plain image data file into a file made by CreateRecordingFile.
// Each record reaches the file in one write, so a writer killed at any
// moment leaves whole records and at most one cut one at the end. A write
// that fails stops the file: the cut record is removed where possible and
// nothing more is written.
class ImageDataWriter {
public:
    explicit ImageDataWriter(std::unique_ptr<platform::LockedFile> file);
    ~ImageDataWriter();
    ImageDataWriter(const ImageDataWriter&) = delete;
    ImageDataWriter& operator=(const ImageDataWriter&) = delete;

    bool Start(const ImageDataFileHeader& header);
    // Writes `header` with its length set to the picture's, then the
    // picture. A picture over MaxPictureBytes is refused and not written;
    // the file goes on.
    bool WritePicture(ImageDataRecordHeader header, std::span<const uint8_t> picture);
    // Closes the file; later calls do nothing.
    bool Close();

    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }
    uint32_t PictureCount() const { return m_pictures; }
    // The end of the last whole record.
    uint64_t Size() const { return m_end; }

private:
    bool Write(std::span<const uint8_t> head, std::span<const uint8_t> picture);

    std::unique_ptr<platform::LockedFile> m_file;
    uint64_t m_end = 0;
    uint32_t m_pictures = 0;
    bool m_started = false;
    bool m_failed = false;
    std::string m_error;
};

struct ImageDataRecord {
    ImageDataRecordHeader Header;
    uint64_t Offset = 0;         // of the record header
    uint64_t PictureOffset = 0;  // of the JPEG data
    uint32_t Length = 0;         // checked: within the file and at most MaxPictureBytes
};

// How a reader walks the records after the first header.
enum class ImageDataLayout {
    // Records follow each other to the end of the file (plain files and
    // collections; the player reads every file this way).
    Records,
    // Blocks when the year marks a repeating image file, else records.
    KindOfYear,
};

// Reads an image data file record by record. Lengths come from outside:
// a record that is cut, negative, past the end of the file or over
// MaxPictureBytes ends the reading with a reason that names it; the records
// before it stay good.
class ImageDataReader {
public:
    ImageDataReader(const RecordingSource& source, ImageDataLayout layout);

    bool HasHeader() const { return m_hasHeader; }
    const ImageDataFileHeader& Header() const { return m_header; }
    bool ReadsBlocks() const { return m_blocks; }

    // The next record; nothing at the end of the records or at a fault.
    std::optional<ImageDataRecord> Next();
    // The JPEG data of a record that Next returned.
    std::optional<std::vector<uint8_t>> ReadPicture(const ImageDataRecord& record) const;

    // Empty when the records ended cleanly; otherwise why reading stopped.
    const std::string& EndReason() const { return m_reason; }

private:
    std::optional<ImageDataRecord> Stop(std::string reason);
    bool SkipToNextBlock();

    const RecordingSource& m_source;
    ImageDataFileHeader m_header;
    bool m_hasHeader = false;
    bool m_blocks = false;
    bool m_done = false;
    uint64_t m_position = 0;
    uint64_t m_blockUsed = 0;
    uint64_t m_records = 0;
    std::string m_reason;
};

}  // namespace viewer::recording
