#pragma once

// Recording files built byte by byte, and the camera pictures they carry.

#include <array>
#include <csignal>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>

#include <sys/resource.h>

#include "tests/support/CameraPictures.h"

namespace recordingtests {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& to, std::span<const uint8_t> bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

inline Bytes BytesOf(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

template <size_t N>
inline Bytes BytesOf(const std::array<uint8_t, N>& data)
{
    return Bytes(data.begin(), data.end());
}

inline Bytes BytesOf(const std::string& data)
{
    return Bytes(data.begin(), data.end());
}

// A whole JPEG picture as the viewer records it.
inline Bytes CameraJpeg(char sizeCode, int seed)
{
    return BytesOf(testsupport::EncodeCameraPicture(sizeCode, seed).Jpeg);
}

// A picture's stand-in where the test is about layout, not decoding.
inline Bytes Filler(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Runs `write` with the file size limit at `limit` bytes, so that writes past
// it fail as on a full disk (SIGXFSZ ignored: the write returns the error).
template <typename Write>
void WithFileSizeLimit(uint64_t limit, Write write)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    write();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

}  // namespace recordingtests
