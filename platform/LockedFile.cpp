#include "platform/LockedFile.h"

#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string reason(const std::filesystem::path& path, const char* what, int err)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

bool lockNow(int fd, short type)
{
    struct flock lock = WholeFileLock(type);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    if (errno == EACCES)
        errno = EAGAIN;
    return false;
}

// Takes the writer's lock on a file just opened for writing. Someone who
// holds it only a moment (a reader that finds a new file empty, a listing)
// is waited for; a writer, which holds it until it has finished, is not.
bool lockForWriting(int fd)
{
    bool locked = lockNow(fd, F_WRLCK);
    for (int tries = 0; !locked && errno == EAGAIN && tries < 50; ++tries) {
        ::usleep(1000);
        locked = lockNow(fd, F_WRLCK);
    }
    return locked;
}

// Opens `path` as a regular file. -1 with errno set when it cannot.
int openRegular(const std::filesystem::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Opens `path` and takes a lock of `type` on it without waiting. -1 with
// errno EAGAIN when someone holds a conflicting lock.
int openLocked(const std::filesystem::path& path, int flags, short type)
{
    const int fd = openRegular(path, flags);
    if (fd < 0)
        return -1;
    if (!lockNow(fd, type)) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Opens `path` and asks whether anyone holds a lock on it. Asking takes no
// lock, so a probe never makes a writer or reader that opens the file at
// the same moment fail. -1 with errno EAGAIN when it is held.
int openUnheld(const std::filesystem::path& path)
{
    const int fd = openRegular(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct flock lock = WholeFileLock(F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) {
        const int err = lock.l_type != F_UNLCK ? EAGAIN : errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string lockReason(const std::filesystem::path& path, const char* what, int err)
{
    if (err == EAGAIN)
        return path.string() + " is in use (being recorded or read)";
    if (err == EINVAL)
        return path.string() + " is not a regular file";
    return reason(path, what, err);
}

}  // namespace

LockedFile::~LockedFile()
{
    close();
}

std::unique_ptr<LockedFile> LockedFile::createExclusive(const std::filesystem::path& path, std::string* error, bool* exists)
{
    if (exists)
        *exists = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (exists)
            *exists = err == EEXIST;
        setError(error, reason(path, "Cannot create", err));
        return nullptr;
    }
    // Only an open between the create and the lock can hold it.
    if (!lockForWriting(fd)) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        setError(error, reason(path, "Cannot lock", err));
        return nullptr;
    }
    return std::unique_ptr<LockedFile>(new LockedFile(path, fd));
}

std::unique_ptr<LockedFile> LockedFile::openForWriting(const std::filesystem::path& path, std::string* error,
                                                       bool* busy, bool* created)
{
    if (busy)
        *busy = false;
    if (created)
        *created = false;
    int fd = -1;
    bool made = false;
    // A name removed between the two opens is made afresh.
    for (int attempt = 0; fd < 0 && attempt < 2; ++attempt) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = openRegular(path, O_WRONLY);
        if (fd < 0 && errno != ENOENT)
            break;
    }
    if (fd < 0) {
        setError(error, lockReason(path, "Cannot open", errno));
        return nullptr;
    }
    if (!lockForWriting(fd)) {
        const int err = errno;
        ::close(fd);
        if (busy)
            *busy = err == EAGAIN;
        setError(error, lockReason(path, "Cannot lock", err));
        return nullptr;
    }
    if (created)
        *created = made;
    return std::unique_ptr<LockedFile>(new LockedFile(path, fd));
}

std::unique_ptr<LockedFile> LockedFile::openForReading(const std::filesystem::path& path, std::string* error)
{
    // A shared lock: readers do not keep each other out, only writers.
    const int fd = openLocked(path, O_RDONLY, F_RDLCK);
    if (fd < 0) {
        setError(error, lockReason(path, "Cannot open", errno));
        return nullptr;
    }
    return std::unique_ptr<LockedFile>(new LockedFile(path, fd));
}

bool LockedFile::isHeldOpen(const std::filesystem::path& path)
{
    const int fd = openUnheld(path);
    if (fd < 0)
        return errno == EAGAIN;
    ::close(fd);
    return false;
}

std::optional<uint64_t> LockedFile::sizeIfFree(const std::filesystem::path& path, std::string* error)
{
    const auto head = headIfFree(path, 0, error);
    if (!head)
        return std::nullopt;
    return head->size;
}

std::optional<LockedFile::Head> LockedFile::headIfFree(const std::filesystem::path& path, size_t count,
                                                       std::string* error)
{
    const int fd = openUnheld(path);
    if (fd < 0) {
        setError(error, lockReason(path, "Cannot open", errno));
        return std::nullopt;
    }
    Head head;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok) {
        head.size = static_cast<uint64_t>(st.st_size);
        head.bytes.resize(size_t(std::min<uint64_t>(count, head.size)));
        size_t done = 0;
        while (done < head.bytes.size()) {
            const ssize_t got = ::pread(fd, head.bytes.data() + done, head.bytes.size() - done, off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ok = false;
            if (got <= 0)  // a file cut meanwhile gives what it still holds
                break;
            done += size_t(got);
        }
        head.bytes.resize(done);
    }
    if (!ok)
        setError(error, reason(path, "Cannot read", errno));
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return head;
}

bool LockedFile::removeIfFree(const std::filesystem::path& path, std::string* error)
{
    // Tested right before the unlink on a descriptor of its own. Nothing
    // opens an existing recording for writing, so a file nobody holds now
    // cannot start being recorded; a reader that opens it in between goes
    // on reading the unlinked file.
    const int fd = openUnheld(path);
    if (fd < 0) {
        setError(error, lockReason(path, "Cannot delete", errno));
        return false;
    }
    // The name must still lead to the file whose lock is held; a file put
    // in its place since the open is left alone.
    struct stat held {}, named {};
    bool ok = fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
              held.st_ino == named.st_ino;
    if (!ok)
        setError(error, path.string() + " changed while it was being deleted");
    else if (::unlink(path.c_str()) != 0) {
        setError(error, reason(path, "Cannot delete", errno));
        ok = false;
    }
    ::close(fd);
    return ok;
}

bool LockedFile::writeAt(uint64_t offset, std::initializer_list<std::span<const uint8_t>> pieces, std::string* error)
{
    if (m_fd < 0) {
        setError(error, m_path.string() + " is closed");
        return false;
    }
    std::vector<iovec> iov;
    iov.reserve(pieces.size());
    for (const auto& piece : pieces) {
        if (!piece.empty())
            iov.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
    }
    size_t first = 0;
    while (first < iov.size()) {
        const ssize_t written = ::pwritev(m_fd, iov.data() + first, int(iov.size() - first), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setError(error, reason(m_path, "Cannot write", errno));
            return false;
        }
        if (written == 0) {
            setError(error, reason(m_path, "Cannot write", ENOSPC));
            return false;
        }
        offset += uint64_t(written);
        // A short write (a full disk, a signal): go on from where it stopped,
        // and the next call reports why when nothing more fits.
        size_t done = size_t(written);
        while (first < iov.size() && done >= iov[first].iov_len)
            done -= iov[first++].iov_len;
        if (first < iov.size()) {
            iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + done;
            iov[first].iov_len -= done;
        }
    }
    return true;
}

uint64_t LockedFile::copyFrom(const LockedFile& source, uint64_t sourceOffset, uint64_t offset, uint64_t length,
                              std::string* error)
{
    if (m_fd < 0 || source.m_fd < 0) {
        setError(error, (m_fd < 0 ? m_path : source.m_path).string() + " is closed");
        return 0;
    }
    uint64_t done = 0;
    const auto ended = [&] {
        setError(error, source.m_path.string() + " ended " + std::to_string(length - done) +
                            " bytes before the end of the copy");
        return done;
    };
    // In the kernel, as cp copies: no byte passes through this process.
    // That holds its speed only while both offsets lie at the same place in
    // their pages, as cp's always do; a range that lands elsewhere in its
    // pages (a record copied behind a part's header) fills every page in
    // two pieces, about a fifth slower on ext4 than whole pages written from
    // a buffer.
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    bool inKernel = page > 0 && sourceOffset % page == offset % page;
    while (inKernel && done < length) {
        loff_t in = loff_t(sourceOffset + done);
        loff_t out = loff_t(offset + done);
        const ssize_t copied = ::copy_file_range(source.m_fd, &in, m_fd, &out, size_t(length - done), 0);
        if (copied > 0) {
            done += uint64_t(copied);
            continue;
        }
        if (copied == 0)
            return ended();
        if (errno == EINTR)
            continue;
        // File systems (or kernels) that cannot copy between these two files
        // say so at once; the rest goes the plain way.
        if (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS || errno == EPERM ||
            errno == ETXTBSY)
            inKernel = false;
        else {
            setError(error, reason(m_path, "Cannot write", errno));
            return done;
        }
    }
    constexpr size_t BufferSize = 1024 * 1024;
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(BufferSize, length - done)));
    while (done < length) {
        const size_t chunk = size_t(std::min<uint64_t>(buffer.size(), length - done));
        const ssize_t got = ::pread(source.m_fd, buffer.data(), chunk, off_t(sourceOffset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            setError(error, reason(source.m_path, "Cannot read", errno));
            return done;
        }
        if (got == 0)
            return ended();
        if (!writeAt(offset + done, {std::span<const uint8_t>(buffer.data(), size_t(got))}, error)) {
            // writeAt went on after short writes; what reached the file is
            // not known here, so only what came before this piece counts.
            return done;
        }
        done += uint64_t(got);
    }
    return done;
}

bool LockedFile::truncate(uint64_t size, std::string* error)
{
    if (m_fd < 0) {
        setError(error, m_path.string() + " is closed");
        return false;
    }
    if (::ftruncate(m_fd, off_t(size)) != 0) {
        setError(error, reason(m_path, "Cannot cut", errno));
        return false;
    }
    return true;
}

std::optional<uint64_t> LockedFile::size() const
{
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool LockedFile::readAt(uint64_t offset, std::span<uint8_t> out) const
{
    if (m_fd < 0)
        return false;
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(m_fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

bool LockedFile::close(std::string* error)
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    // close() releases the descriptor even when it reports an error, so it
    // is never retried.
    if (::close(fd) != 0) {
        setError(error, reason(m_path, "Cannot close", errno));
        return false;
    }
    return true;
}

}  // namespace platform
