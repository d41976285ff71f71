/*
 * Checks that reads and writes which do not fit are refused and remembered in ok(), with the
 * neighbouring bytes left as they were.
 */
#include <array>

#include <gtest/gtest.h>

#include "common/Bytes.h"

using common::ByteReader;
using common::ByteWriter;

TEST(ByteReader, ReadsBothByteOrdersAndFailsPastTheEnd)
{
    const std::array<uint8_t, 6> data{0x12, 0x34, 0x56, 0x78, 'A', 0};
    ByteReader r(data);
    EXPECT_EQ(r.be16(0), 0x1234);
    EXPECT_EQ(r.le16(0), 0x3412);
    EXPECT_EQ(r.be32(0), 0x12345678u);
    EXPECT_EQ(r.le32(0), 0x78563412u);
    EXPECT_EQ(r.text(4, 2), "A");
    EXPECT_TRUE(r.ok());
    // Needs bytes 4 to 7 of 6, so the result is 0 and the reader turns not ok. A second reader is
    // used below because this one has already failed.
    EXPECT_EQ(r.be32(4), 0u);
    EXPECT_FALSE(r.ok());
    ByteReader r2(data);
    EXPECT_TRUE(r2.bytes(SIZE_MAX, 2).empty());  // offset + count overflow
    EXPECT_FALSE(r2.ok());
}

TEST(ByteWriter, FixedTextIsCutAndZeroPadded)
{
    std::array<uint8_t, 12> buf;
    // A filler other than 0 tells padding apart from bytes that were not touched.
    buf.fill(0xEE);
    ByteWriter w(buf);
    w.text(0, 8, "abc");
    EXPECT_EQ(buf[2], 'c');
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(buf[i], 0) << i;
    w.text(0, 8, "0123456789");
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 8), "01234567");
    EXPECT_EQ(buf[8], 0xEE);
    w.be16(11, 1);  // does not fit: nothing written
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(buf[11], 0xEE);
}

TEST(ByteWriter, EmptyFieldsOverAnEmptyBufferWriteNothing)
{
    ByteWriter w(std::span<uint8_t>{});
    w.text(0, 0, "abc");
    w.bytes(0, {});
    EXPECT_TRUE(w.ok());
}
