/*
 * Gives readers bounds-checked access to a recording's bytes, from memory or from a locked file.
 * ReadPictureBytes adds the picture limit on top of either source. MemorySource keeps a view and
 * no copy, so its bytes must outlive it.
 */
#include "viewer/recording/RecordingSource.h"

#include <algorithm>

#include "platform/LockedFile.h"
#include "viewer/recording/RecordingFiles.h"

namespace viewer::recording {

std::optional<std::vector<uint8_t>> ReadPictureBytes(const RecordingSource& source, uint64_t offset, uint64_t length)
{
    // The subtraction follows the offset check and cannot wrap, whereas offset + length could.
    // With size 100 and offset 90, length 20 is refused because 10 bytes remain.
    if (length > MaxPictureBytes || offset > source.Size() || length > source.Size() - offset)
        return std::nullopt;
    std::vector<uint8_t> picture(length);
    if (!source.ReadAt(offset, picture))
        return std::nullopt;
    return picture;
}

bool MemorySource::ReadAt(uint64_t offset, std::span<uint8_t> out) const
{
    if (offset > m_bytes.size() || out.size() > m_bytes.size() - offset)
        return false;
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

FileSource::FileSource(std::unique_ptr<platform::LockedFile> file, uint64_t size)
    : m_file(std::move(file)), m_size(size)
{
}

FileSource::~FileSource() = default;

std::unique_ptr<FileSource> FileSource::Open(const std::filesystem::path& path, std::string* error)
{
    auto file = platform::LockedFile::openForReading(path, error);
    if (!file)
        return nullptr;
    const auto size = file->size();
    if (!size) {
        if (error)
            *error = "Cannot read the size of " + path.string();
        return nullptr;
    }
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<FileSource>(new FileSource(std::move(file), *size));
}

bool FileSource::ReadAt(uint64_t offset, std::span<uint8_t> out) const
{
    if (offset > m_size || out.size() > m_size - offset)
        return false;
    return m_file->readAt(offset, out);
}

}  // namespace viewer::recording
