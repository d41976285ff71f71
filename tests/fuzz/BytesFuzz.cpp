// The bounds-checked byte readers and writers at offsets and widths taken
// from the input, over a record that is the rest of the input. A read that
// fits returns the record's bytes; one that does not returns nothing and
// marks the reader failed; a write lands where it was aimed or not at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/Bytes.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Cursor in(data, size);
    // Offsets near the top of size_t, where a careless sum wraps.
    const bool nearTop = in.u8() & 1;
    std::vector<std::pair<size_t, size_t>> probes;
    for (int i = 0; i < 8; ++i) {
        size_t offset = in.be16();
        size_t width = in.u8();
        if (nearTop && i % 2)
            offset = SIZE_MAX - offset;
        if (nearTop && i % 4 == 3)
            width = SIZE_MAX - width;
        probes.emplace_back(offset, width);
    }
    const auto record = in.rest();

    for (const auto& [offset, width] : probes) {
        const common::ByteReader r(record);
        const bool fits = offset <= record.size() && width <= record.size() - offset;
        FUZZ_CHECK(r.has(offset, width) == fits);

        const auto piece = r.bytes(offset, width);
        FUZZ_CHECK(r.ok() == fits);
        FUZZ_CHECK(fits ? piece.data() == record.data() + offset && piece.size() == width : piece.empty());

        const common::ByteReader t(record);
        const std::string text = t.text(offset, width);
        FUZZ_CHECK(t.ok() == fits);
        FUZZ_CHECK(text.size() <= width && text.find('\0') == std::string::npos);
        if (fits)
            FUZZ_CHECK(text == std::string(record.begin() + std::ptrdiff_t(offset),
                                           record.begin() + std::ptrdiff_t(offset + text.size())));

        const common::ByteReader n(record);
        const uint8_t b0 = n.u8(offset), b1 = n.u8(offset + 1), b2 = n.u8(offset + 2), b3 = n.u8(offset + 3);
        const bool four = offset < record.size() && record.size() - offset >= 4;
        if (four) {
            FUZZ_CHECK(n.ok());
            FUZZ_CHECK(n.be16(offset) == ((b0 << 8) | b1) && n.le16(offset) == ((b1 << 8) | b0));
            FUZZ_CHECK(n.be32(offset) == (uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3));
            FUZZ_CHECK(n.le32(offset) == (uint32_t(b3) << 24 | uint32_t(b2) << 16 | uint32_t(b1) << 8 | b0));
        } else {
            FUZZ_CHECK(n.be32(offset) == 0 && n.le32(offset) == 0 && !n.ok());
        }

        std::vector<uint8_t> buffer(record.size(), 0xEE);
        common::ByteWriter w(buffer);
        w.text(offset, width, std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
        FUZZ_CHECK(w.ok() == fits);
        if (!fits)
            FUZZ_CHECK(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
        else
            FUZZ_CHECK(common::ByteReader(buffer).text(offset, width) == std::string(
                record.begin(), std::find(record.begin(), record.begin() + std::ptrdiff_t(std::min(width, record.size())), 0)));

        std::vector<uint8_t> words(record.size(), 0);
        common::ByteWriter v(words);
        v.be32(offset, 0x01020304u);
        FUZZ_CHECK(v.ok() == four);
        if (four) {
            v.le16(offset, 0xA1B2);
            FUZZ_CHECK(v.ok() && common::ByteReader(words).be32(offset) == 0xB2A10304u);
        } else {
            FUZZ_CHECK(std::all_of(words.begin(), words.end(), [](uint8_t b) { return b == 0; }));
        }
    }
    return 0;
}
