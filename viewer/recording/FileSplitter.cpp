#include "viewer/recording/FileSplitter.h"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <QString>

#include "platform/LockedFile.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

namespace {

std::string Upper(std::string text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

// The records of the source, their headers read ahead on a thread of its
// own: a split waits for the kernel's copies and for one small read per
// record, and this way the reads are done while the copies run. At most
// MaxAhead records wait, so the memory stays the same for any file.
class RecordsAhead {
public:
    RecordsAhead(const RecordingSource& source, ImageDataLayout layout) : m_reader(source, layout)
    {
        if (m_reader.HasHeader())
            m_thread = std::thread([this] { ReadAhead(); });
    }
    ~RecordsAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    RecordsAhead(const RecordsAhead&) = delete;
    RecordsAhead& operator=(const RecordsAhead&) = delete;

    bool HasHeader() const { return m_reader.HasHeader(); }
    const ImageDataFileHeader& Header() const { return m_reader.Header(); }

    // The next record; nothing once the records end.
    std::optional<ImageDataRecord> Next()
    {
        if (m_taken == m_batch.size()) {
            m_batch.clear();
            m_taken = 0;
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
            m_batch.swap(m_ready);
            lock.unlock();
            m_changed.notify_all();
            if (m_batch.empty())
                return std::nullopt;
        }
        return m_batch[m_taken++];
    }

    // Why the records ended, once Next has said they did; empty at a clean end.
    const std::string& EndReason() const { return m_reader.EndReason(); }

private:
    static constexpr size_t MaxAhead = 4096;
    static constexpr size_t BatchSize = 256;

    void ReadAhead()
    {
        std::vector<ImageDataRecord> batch;
        batch.reserve(BatchSize);
        for (;;) {
            bool ended = false;
            while (!ended && batch.size() < BatchSize) {
                if (const auto record = m_reader.Next())
                    batch.push_back(*record);
                else
                    ended = true;
            }
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || m_ready.size() + batch.size() <= MaxAhead; });
            if (m_stop)
                return;
            m_ready.insert(m_ready.end(), batch.begin(), batch.end());
            batch.clear();
            m_done = ended;
            lock.unlock();
            m_changed.notify_all();
            if (ended)
                return;
        }
    }

    ImageDataReader m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ImageDataRecord> m_ready;  // read, not yet taken
    bool m_done = false;                   // the reader has ended
    bool m_stop = false;                   // the split has ended
    std::vector<ImageDataRecord> m_batch;  // taken, being handed out
    size_t m_taken = 0;
    std::thread m_thread;
};

// One part being written.
class PartWriter {
public:
    bool Create(const std::filesystem::path& path, const ImageDataFileHeader& header, std::string& error)
    {
        Close();
        // An earlier split's part is replaced, but never one that is held
        // open (a recording, a reader).
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !platform::LockedFile::removeIfFree(path, &error)) {
            error = "Cannot replace " + path.string() + ": " + error;
            return false;
        }
        CreatedRecordingFile created =
            CreateRecordingFile(path.parent_path(), path.stem().string(), path.extension().string());
        if (!created.File) {
            error = created.Error;
            return false;
        }
        m_file = std::move(created.File);
        m_path = created.Path;
        m_end = 0;
        const auto bytes = header.Encode();
        return Write({bytes}, error);
    }

    // Copies `length` bytes of `source` from `from` after what the part
    // holds. `recordEnds` (ascending, counted from `from`) are where the
    // records in them end: a copy that stops early leaves the part ending
    // with the last whole record.
    bool Copy(const platform::LockedFile& source, uint64_t from, uint64_t length,
              std::span<const uint64_t> recordEnds, std::string& error)
    {
        const uint64_t copied = m_file->copyFrom(source, from, m_end, length, &error);
        if (copied == length) {
            m_end += length;
            return true;
        }
        uint64_t whole = 0;
        for (const uint64_t end : recordEnds)
            if (end <= copied)
                whole = end;
        m_end += whole;
        m_file->truncate(m_end);
        return false;
    }

    bool Write(std::initializer_list<std::span<const uint8_t>> pieces, std::string& error)
    {
        uint64_t size = 0;
        for (const auto& piece : pieces)
            size += piece.size();
        if (!m_file->writeAt(m_end, pieces, &error)) {
            // A part ends with whole records.
            m_file->truncate(m_end);
            return false;
        }
        m_end += size;
        return true;
    }

    bool Close(std::string* error = nullptr)
    {
        if (!m_file)
            return true;
        const bool closed = m_file->close(error);
        m_file.reset();
        return closed;
    }

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::unique_ptr<platform::LockedFile> m_file;
    std::filesystem::path m_path;
    uint64_t m_end = 0;
};

}  // namespace

float FileSplitter::SizeKB(uint64_t size)
{
    return float(double(size) * 0.0009765625);
}

float FileSplitter::BytesPerPart(float sizeKB, int partCount)
{
    if (partCount <= 0)
        return std::numeric_limits<float>::infinity();
    const float perPart = sizeKB / float(partCount);
    return perPart * 1024.0f;
}

std::filesystem::path FileSplitter::PartPath(const std::filesystem::path& folder, const std::string& sourceName,
                                             int k, const std::string& extension)
{
    const std::string stem = sourceName.size() > 4 ? sourceName.substr(0, sourceName.size() - 4) : std::string();
    return folder / (stem + "_(" + std::to_string(k) + ")" + extension);
}

SplitResult FileSplitter::Split(const std::filesystem::path& source, int partCount,
                                const std::filesystem::path& folder)
{
    const std::string ext = Upper(source.extension().string());
    if (ext == ".DAT")
        return SplitDataFile(source, partCount, folder);
    if (ext == ".DIC" || ext == ".DRI")
        return SplitCollectionFile(source, partCount, folder);
    return {{}, "Only image data files (.dat, .dic, .dri) can be split: " + source.string()};
}

SplitResult FileSplitter::SplitDataFile(const std::filesystem::path& source, int partCount,
                                        const std::filesystem::path& folder)
{
    return Copy(source, partCount, folder, ImageDataLayout::Records);
}

SplitResult FileSplitter::SplitCollectionFile(const std::filesystem::path& source, int partCount,
                                              const std::filesystem::path& folder)
{
    return Copy(source, partCount, folder, ImageDataLayout::KindOfYear);
}

SplitResult FileSplitter::Copy(const std::filesystem::path& source, int partCount,
                               const std::filesystem::path& folder, ImageDataLayout layout)
{
    SplitResult result;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec) && !std::filesystem::create_directory(folder, ec)) {
        result.Error = "Cannot create the folder " + folder.string() + ": " + ec.message();
        return result;
    }
    std::string error;
    const auto file = FileSource::Open(source, &error);
    if (!file) {
        result.Error = error.empty() ? "Cannot open " + source.string() : error;
        return result;
    }
    RecordsAhead reader(*file, layout);
    if (!reader.HasHeader()) {
        result.Error = source.string() + ": " + reader.EndReason();
        return result;
    }

    ImageDataFileHeader header = reader.Header();
    std::string extension = ".dat";
    if (layout == ImageDataLayout::KindOfYear) {
        switch (ImageDataKindOfYear(header.Year)) {
        case ImageDataKind::Repeating:
            header.Year -= CollectionYearOffset;
            extension = ".dri";
            break;
        case ImageDataKind::Collection:
            extension = ".dic";
            break;
        case ImageDataKind::Plain:
            break;
        }
    }

    const float sizeKB = SizeKB(file->Size());
    const float bytesPerPart = BytesPerPart(sizeKB, partCount);
    const auto maximum = int64_t(sizeKB);
    int64_t position = 0;
    const std::string name = source.filename().string();

    PartWriter part;
    int k = 1;
    const auto startPart = [&] {
        if (!part.Close(&error) || !part.Create(PartPath(folder, name, k, extension), header, error)) {
            result.Error = error;
            return false;
        }
        result.Parts.push_back(part.Path());
        return true;
    };
    if (!startPart())
        return result;

    // The records go over as they lie in the source, a run of neighbouring
    // ones in one copy that need not pass through memory: only the 13-byte
    // record headers are read, and what a run remembers has a fixed bound.
    // A run also ends at a part's start and at a gap (a block's unused
    // rest), and is cut into pieces small enough for the progress to move.
    constexpr uint64_t MaxRunBytes = 16 * 1024 * 1024;
    constexpr size_t MaxRunRecords = 4096;
    uint64_t runFrom = 0;
    uint64_t runLength = 0;
    std::vector<uint64_t> runEnds;
    runEnds.reserve(MaxRunRecords);
    int64_t runKB = 0;
    const auto flush = [&] {
        if (runLength == 0)
            return true;
        if (!part.Copy(file->File(), runFrom, runLength, runEnds, error)) {
            result.Error = "Cannot copy the records at offset " + std::to_string(runFrom) + " of " +
                           source.string() + " into " + part.Path().string() + ": " + error;
            return false;
        }
        runLength = 0;
        runEnds.clear();
        position += runKB;
        runKB = 0;
        if (m_progress)
            m_progress(std::min(position, maximum), maximum);
        return true;
    };
    while (const auto record = reader.Next()) {
        const uint64_t size = ImageDataRecordHeader::Size + uint64_t(record->Length);
        if (runLength > 0 && (record->Offset != runFrom + runLength || runLength + size > MaxRunBytes ||
                              runEnds.size() == MaxRunRecords) &&
            !flush())
            return result;
        if (runLength == 0)
            runFrom = record->Offset;
        runLength += size;
        runEnds.push_back(runLength);
        runKB += record->Length / 1024;
        const uint64_t consumed = record->PictureOffset + record->Length;
        // Once every part has begun (or for a count of 0 or less, whose
        // share is not a number) the records go on into the last part.
        if (k > partCount)
            continue;
        const double limit = std::trunc(double(k) * double(bytesPerPart));
        if (!(limit < double(std::numeric_limits<int64_t>::max())))
            continue;
        if (int64_t(limit) - 100 < int64_t(consumed)) {
            ++k;
            if (k <= partCount && (!flush() || !startPart()))
                return result;
        }
    }
    if (!flush())
        return result;
    if (!reader.EndReason().empty()) {
        result.Error = "The split stopped at a damaged record of " + source.string() + ": " + reader.EndReason();
        return result;
    }
    if (!part.Close(&error)) {
        result.Error = error;
        return result;
    }
    if (m_progress)
        m_progress(maximum, maximum);
    return result;
}

}  // namespace viewer::recording
