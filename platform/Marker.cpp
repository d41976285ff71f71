#include "platform/Marker.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string markerFolder()
{
    if (const char* dir = std::getenv("KESTRO_MARKER_DIR"); dir && *dir)
        return dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/kestro";
    return "/tmp/kestro-" + std::to_string(geteuid());
}

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Marker names become file names in the marker folder.
bool validName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Opens the marker folder, making it first when `create`. A folder that is
// not the user's own, or that others may enter, could let another user fake
// or steal markers: it is refused.
int openFolder(bool create, std::string* error)
{
    const std::string dir = markerFolder();
    bool made = false;
    if (create) {
        if (mkdir(dir.c_str(), 0700) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            setError(error, "Cannot create the marker folder " + dir + ": " + std::strerror(errno));
            return -1;
        }
    }
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat link {};
        const bool isLink = lstat(dir.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        setError(error, "Cannot open the marker folder " + dir + ": " +
                            (isLink ? std::string("it is a symbolic link")
                                    : std::string(std::strerror(err))));
        return -1;
    }
    struct stat st {};
    if (made)
        fchmod(fd, 0700);  // whatever the umask left
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        setError(error, "The marker folder " + dir + " does not belong to this user");
        ::close(fd);
        return -1;
    }
    if ((st.st_mode & 07777) != 0700) {
        setError(error, "The marker folder " + dir + " has permissions " + octal(st.st_mode) +
                            ", not 0700");
        ::close(fd);
        return -1;
    }
    return fd;
}

int openMarkerFile(int folder, const std::string& name, int flags)
{
    const int fd = openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Open-file-description locks: held per open file, released when the
// holder closes it or dies, and testable without being taken.
struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

Marker::~Marker()
{
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
}

std::unique_ptr<Marker> Marker::create(const std::string& name, std::string* error)
{
    if (!validName(name)) {
        setError(error, "Invalid marker name \"" + name + "\"");
        return nullptr;
    }
    const int folder = openFolder(true, error);
    if (folder < 0)
        return nullptr;
    const int fd = openMarkerFile(folder, name, O_RDWR | O_CREAT);
    const int openErr = errno;
    ::close(folder);
    if (fd < 0) {
        setError(error, "Cannot open the marker " + name + " in " + markerFolder() + ": " +
                            std::strerror(openErr));
        return nullptr;
    }
    fchmod(fd, 0600);
    // The file stays when the marker is released: removing it would let a
    // process that opened the old file and one that creates a new one both
    // believe they hold the marker.
    struct flock lock = wholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        ::close(fd);
        setError(error, err == EAGAIN || err == EACCES
                            ? "The marker " + name + " is held by another program"
                            : "Cannot lock the marker " + name + ": " + std::strerror(err));
        return nullptr;
    }
    return std::unique_ptr<Marker>(new Marker(name, fd));
}

bool Marker::exists(const std::string& name)
{
    if (!validName(name))
        return false;
    const int folder = openFolder(false, nullptr);
    if (folder < 0)
        return false;
    const int fd = openMarkerFile(folder, name, O_RDONLY);
    ::close(folder);
    if (fd < 0)
        return false;
    // Asking for the lock's state takes no lock, so a probe can never make a
    // process that is taking the marker at the same moment fail.
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace platform
