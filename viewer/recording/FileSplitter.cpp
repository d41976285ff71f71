#include "viewer/recording/FileSplitter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <system_error>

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
    ImageDataReader reader(*file, layout);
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

    // One buffer for every picture: it grows to the largest one, which the
    // reader has checked against the file and MaxPictureBytes.
    std::vector<uint8_t> picture;
    while (const auto record = reader.Next()) {
        picture.resize(record->Length);
        if (!file->ReadAt(record->PictureOffset, picture)) {
            result.Error = "Record at offset " + std::to_string(record->Offset) + " of " + source.string() +
                           " cannot be read";
            return result;
        }
        const auto head = record->Header.Encode();
        if (!part.Write({head, picture}, error)) {
            result.Error = error;
            return result;
        }
        const uint64_t consumed = record->PictureOffset + record->Length;
        position += record->Length / 1024;
        if (m_progress)
            m_progress(std::min(position, maximum), maximum);
        // Once every part has begun (or for a count of 0 or less, whose
        // share is not a number) the records go on into the last part.
        if (k > partCount)
            continue;
        const double limit = std::trunc(double(k) * double(bytesPerPart));
        if (!(limit < double(std::numeric_limits<int64_t>::max())))
            continue;
        if (int64_t(limit) - 100 < int64_t(consumed)) {
            ++k;
            if (k <= partCount && !startPart())
                return result;
        }
    }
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
