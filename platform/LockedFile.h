#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A file held open with no sharing. Linux lets anyone open, read or unlink a
// file that another process is writing, so a recording being written is
// guarded by a lock: its writer holds an exclusive lock for as long as the
// file is open, readers take a shared one, and the size check and delete
// test the lock first. The locks are open-file-description locks, so they
// belong to the open file, not the process: a probe on a descriptor of its
// own also sees holders in this process, and a killed holder releases its
// lock at once.
class LockedFile {
public:
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Creates `path` for writing and locks it. Never opens an existing file:
    // a name that exists fails with `exists` set, so a caller can pick
    // another name instead of truncating a file that may still be written.
    static std::unique_ptr<LockedFile> createExclusive(const std::filesystem::path& path, std::string* error = nullptr,
                                                       bool* exists = nullptr);
    // Opens `path` for writing, creating it when missing, and locks it: no
    // other writer, in this process or another, takes it while it is held.
    // An existing file keeps its bytes until the holder cuts them. While
    // someone holds the file it fails with `busy` set and the file as it
    // was. `created` tells whether this open made the file.
    static std::unique_ptr<LockedFile> openForWriting(const std::filesystem::path& path, std::string* error = nullptr,
                                                      bool* busy = nullptr, bool* created = nullptr);
    // Opens an existing file for reading; fails while a writer holds it.
    static std::unique_ptr<LockedFile> openForReading(const std::filesystem::path& path, std::string* error = nullptr);

    // Whether some open of the file, in this process or another, holds a lock
    // on it. A file that does not exist is not held.
    static bool isHeldOpen(const std::filesystem::path& path);
    // The size of a file nobody holds; nothing while it is held or missing.
    static std::optional<uint64_t> sizeIfFree(const std::filesystem::path& path, std::string* error = nullptr);
    // The size and the first `count` bytes (all of a shorter file) of a file
    // nobody holds, read without taking a lock; nothing while it is held or
    // missing.
    struct Head {
        uint64_t size = 0;
        std::vector<uint8_t> bytes;
    };
    static std::optional<Head> headIfFree(const std::filesystem::path& path, size_t count,
                                          std::string* error = nullptr);
    // Unlinks a file nobody holds. unlink() itself ignores locks, so the
    // lock is tested first.
    static bool removeIfFree(const std::filesystem::path& path, std::string* error = nullptr);

    const std::filesystem::path& path() const { return m_path; }
    bool isOpen() const { return m_fd >= 0; }

    // Writes the pieces at `offset` in one system call, so a writer killed
    // at any moment leaves earlier writes whole and at most this one cut.
    // Short writes are continued; false and a reason when any byte could not
    // be written.
    bool writeAt(uint64_t offset, std::initializer_list<std::span<const uint8_t>> pieces, std::string* error = nullptr);
    // Copies `length` bytes of `source`, from `sourceOffset`, to `offset` in
    // this file: inside the kernel (copy_file_range) where the file systems
    // allow it and the two offsets lie at the same place in their pages,
    // else through a buffer of a fixed size. Returns the bytes copied;
    // fewer, with a reason, when the source ended early or a write failed.
    uint64_t copyFrom(const LockedFile& source, uint64_t sourceOffset, uint64_t offset, uint64_t length,
                      std::string* error = nullptr);
    // Cuts the file to `size` bytes.
    bool truncate(uint64_t size, std::string* error = nullptr);

    // The current size of the open file.
    std::optional<uint64_t> size() const;
    // Fills `out` from `offset`; false when the file holds fewer bytes.
    bool readAt(uint64_t offset, std::span<uint8_t> out) const;

    // Releases the lock and closes the file. Only the first call closes; the
    // descriptor number is forgotten so it is never closed again after the
    // system has handed it to someone else.
    bool close(std::string* error = nullptr);

private:
    LockedFile(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    std::filesystem::path m_path;
    int m_fd;
};

}  // namespace platform
