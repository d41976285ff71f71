#pragma once

#include <fcntl.h>

namespace platform {

// Open-file-description locks: held per open file (a second open in the
// same process conflicts too), released when the holder closes it or dies,
// and testable with F_OFD_GETLK without being taken.
inline struct flock WholeFileLock(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace platform
