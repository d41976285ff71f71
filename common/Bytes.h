#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

// Bounds-checked reads of bytes that came from outside (datagrams, records,
// files, serial frames). A read past the end yields zero and marks the reader
// as failed; callers check ok() once after reading a record instead of
// checking every offset.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    size_t size() const { return m_data.size(); }
    bool ok() const { return m_ok; }
    bool has(size_t offset, size_t count) const
    {
        return offset <= m_data.size() && count <= m_data.size() - offset;
    }

    uint8_t u8(size_t offset) const;
    uint16_t be16(size_t offset) const;
    uint16_t le16(size_t offset) const;
    uint32_t be32(size_t offset) const;
    uint32_t le32(size_t offset) const;
    // A fixed-width text field up to its first zero byte.
    std::string text(size_t offset, size_t width) const;
    // A sub-range; empty (and failed) when it does not fit.
    std::span<const uint8_t> bytes(size_t offset, size_t count) const;

private:
    bool check(size_t offset, size_t count) const;

    std::span<const uint8_t> m_data;
    mutable bool m_ok = true;
};

// Bounds-checked writes into a buffer of fixed size. A write that does not
// fit writes nothing and marks the writer as failed.
class ByteWriter {
public:
    explicit ByteWriter(std::span<uint8_t> data) : m_data(data) {}

    bool ok() const { return m_ok; }
    size_t size() const { return m_data.size(); }

    void u8(size_t offset, uint8_t value);
    void be16(size_t offset, uint16_t value);
    void le16(size_t offset, uint16_t value);
    void be32(size_t offset, uint32_t value);
    void le32(size_t offset, uint32_t value);
    void bytes(size_t offset, std::span<const uint8_t> value);
    // A fixed-width text field: cut at `width`, zero-padded, no terminator
    // when the text fills the field.
    void text(size_t offset, size_t width, std::string_view value);

private:
    bool check(size_t offset, size_t count);

    std::span<uint8_t> m_data;
    bool m_ok = true;
};

}  // namespace common
