/*
 * Reads and writes integers, text fields and byte runs at explicit offsets, in a byte order fixed
 * by the method and not by the machine. Each accessor first passes its whole range to check(), so
 * a field is handled completely or not at all. A failed check clears m_ok and nothing here sets it
 * again, so one late ok() covers all the accesses before it. There is no cursor: a failed access
 * does not stop or shift later ones.
 */
#include "common/Bytes.h"

#include <algorithm>
#include <cstring>

namespace common {

bool ByteReader::check(size_t offset, size_t count) const
{
    if (has(offset, count))
        return true;
    m_ok = false;
    return false;
}

uint8_t ByteReader::u8(size_t offset) const
{
    return check(offset, 1) ? m_data[offset] : 0;
}

uint16_t ByteReader::be16(size_t offset) const
{
    if (!check(offset, 2))
        return 0;
    return static_cast<uint16_t>((m_data[offset] << 8) | m_data[offset + 1]);
}

uint16_t ByteReader::le16(size_t offset) const
{
    if (!check(offset, 2))
        return 0;
    return static_cast<uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
}

uint32_t ByteReader::be32(size_t offset) const
{
    if (!check(offset, 4))
        return 0;
    // Each byte is widened before the shift; as a promoted int, a byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    return (uint32_t{m_data[offset]} << 24) | (uint32_t{m_data[offset + 1]} << 16) |
           (uint32_t{m_data[offset + 2]} << 8) | uint32_t{m_data[offset + 3]};
}

uint32_t ByteReader::le32(size_t offset) const
{
    if (!check(offset, 4))
        return 0;
    return uint32_t{m_data[offset]} | (uint32_t{m_data[offset + 1]} << 8) |
           (uint32_t{m_data[offset + 2]} << 16) | (uint32_t{m_data[offset + 3]} << 24);
}

std::string ByteReader::text(size_t offset, size_t width) const
{
    if (!check(offset, width))
        return {};
    const auto field = m_data.subspan(offset, width);
    // Without a zero byte, find returns the end and the text takes the full width.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return std::string(field.begin(), end);
}

std::span<const uint8_t> ByteReader::bytes(size_t offset, size_t count) const
{
    if (!check(offset, count))
        return {};
    return m_data.subspan(offset, count);
}

bool ByteWriter::check(size_t offset, size_t count)
{
    // Subtracting after the offset test cannot wrap, while offset + count could. With 10 bytes,
    // offset 8 and count 4 fail because only 2 remain.
    if (offset <= m_data.size() && count <= m_data.size() - offset)
        return true;
    m_ok = false;
    return false;
}

void ByteWriter::u8(size_t offset, uint8_t value)
{
    if (check(offset, 1))
        m_data[offset] = value;
}

void ByteWriter::be16(size_t offset, uint16_t value)
{
    if (!check(offset, 2))
        return;
    m_data[offset] = static_cast<uint8_t>(value >> 8);
    m_data[offset + 1] = static_cast<uint8_t>(value);
}

void ByteWriter::le16(size_t offset, uint16_t value)
{
    if (!check(offset, 2))
        return;
    m_data[offset] = static_cast<uint8_t>(value);
    m_data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ByteWriter::be32(size_t offset, uint32_t value)
{
    if (!check(offset, 4))
        return;
    // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        m_data[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void ByteWriter::le32(size_t offset, uint32_t value)
{
    if (!check(offset, 4))
        return;
    for (int i = 0; i < 4; ++i)
        m_data[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ByteWriter::bytes(size_t offset, std::span<const uint8_t> value)
{
    // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
    if (check(offset, value.size()) && !value.empty())
        std::memcpy(m_data.data() + offset, value.data(), value.size());
}

void ByteWriter::text(size_t offset, size_t width, std::string_view value)
{
    // An empty field over an empty buffer has no address to write to.
    if (!check(offset, width) || width == 0)
        return;
    uint8_t* field = m_data.data() + offset;
    // Clearing the whole field first leaves no old bytes behind a shorter text.
    std::memset(field, 0, width);
    const size_t n = std::min(width, value.size());
    if (n > 0)
        std::memcpy(field, value.data(), n);
}

}  // namespace common
