#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/LockedFile.h"

namespace viewer::recording {

// The bytes of a recording file as its readers see them: a fixed size, taken
// when the file was opened, and reads at any offset. Readers check every
// length against Size() before they read or allocate.
class RecordingSource {
public:
    virtual ~RecordingSource() = default;
    virtual uint64_t Size() const = 0;
    // Fills `out` from `offset`; false when the bytes are not there.
    virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;
};

// Reads the `length` bytes of a picture at `offset`; nothing when they are
// not all in the source or exceed MaxPictureBytes.
std::optional<std::vector<uint8_t>> ReadPictureBytes(const RecordingSource& source, uint64_t offset,
                                                     uint64_t length);

class MemorySource : public RecordingSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

private:
    std::span<const uint8_t> m_bytes;
};

// A recording file opened for reading. The open fails while the file is
// being recorded, so its size cannot change under the reader.
class FileSource : public RecordingSource {
public:
    ~FileSource() override;
    static std::unique_ptr<FileSource> Open(const std::filesystem::path& path, std::string* error = nullptr);
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) const override;
    // The open file, for copies of its bytes that need not pass through
    // memory.
    const platform::LockedFile& File() const { return *m_file; }

private:
    FileSource(std::unique_ptr<platform::LockedFile> file, uint64_t size);
    std::unique_ptr<platform::LockedFile> m_file;
    uint64_t m_size;
};

}  // namespace viewer::recording
