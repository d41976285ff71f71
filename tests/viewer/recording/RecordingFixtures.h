#pragma once

// Recording files built byte by byte, and the camera pictures they carry.

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

inline Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

// The records of an alarm recording byte for byte, laid out here from the
// file format itself rather than by the writer's own encoding, so a test
// compares whole records and a wrong byte anywhere shows.
struct ExpectedHeader {
    uint8_t Kind = 2;
    std::array<uint8_t, 4> Address{};
    uint32_t Port = 0;
    std::string CameraName;
    std::string PublisherName;
    uint8_t Channel = 0;
    uint32_t Count = 0;
    std::string StartTime;
    std::string EndTime;
    uint32_t Duration = 0;
    uint8_t Closed = 0;
};

inline void PutLe32(Bytes& to, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        to[at + i] = uint8_t(value >> (8 * i));
}

// Zero-padded; no terminator when the text fills the field.
inline void PutText(Bytes& to, size_t at, size_t width, const std::string& text)
{
    std::copy_n(text.begin(), std::min(width, text.size()), to.begin() + long(at));
}

inline Bytes HeaderBytes(const ExpectedHeader& h)
{
    Bytes b(168, 0);
    b[1] = h.Kind;
    b[2] = 1;
    std::copy(h.Address.begin(), h.Address.end(), b.begin() + 3);
    PutLe32(b, 7, h.Port);
    PutText(b, 11, 24, h.CameraName);
    PutText(b, 35, 24, h.PublisherName);
    b[59] = h.Channel;
    b[60] = uint8_t(h.Count);
    PutLe32(b, 61, h.Count);
    PutText(b, 65, 19, h.StartTime);
    PutText(b, 85, 19, h.EndTime);
    PutLe32(b, 105, h.Duration);
    b[113] = h.Closed;
    return b;
}

inline Bytes PictureRecordBytes(uint8_t channel, uint32_t index, uint32_t offset, uint32_t length, uint8_t sizeCode,
                                const std::string& time)
{
    Bytes b(64, 0);
    b[0] = 2;
    b[1] = 1;
    b[2] = channel;
    b[3] = 2;
    PutLe32(b, 4, index);
    PutLe32(b, 8, offset);
    PutLe32(b, 12, length);
    b[16] = sizeCode;
    PutText(b, 17, 19, time);
    PutLe32(b, 37, offset + 64 + length);
    b[41] = 1;
    return b;
}

inline Bytes EndRecordBytes(uint8_t channel, const std::string& time)
{
    Bytes b(64, 0);
    b[0] = 2;
    b[1] = 1;
    b[2] = channel;
    PutText(b, 17, 19, time);
    return b;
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
