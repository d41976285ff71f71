/*
 * Builds the fixed leading bytes of a JPEG stream from the Annex K tables and writes them out as
 * files. SegmentWriter appends marker segments to a byte vector. BuiltInJpegHeader makes the table
 * part once and keeps it; StoredJpegHeader continues those bytes with a comment, a frame header
 * and a scan header. JpegHeaderFiles pairs both forms with file names for WriteJpegHeaderFiles.
 */
#include "common/JpegHeaders.h"

#include <fstream>

#include "common/AnnexK.h"

namespace common {


namespace {

class SegmentWriter {
public:
    void marker(uint8_t code)
    {
        m_out.push_back(0xFF);
        m_out.push_back(code);
    }
    void be16(uint16_t v)
    {
        m_out.push_back(uint8_t(v >> 8));
        m_out.push_back(uint8_t(v));
    }
    void u8(uint8_t v) { m_out.push_back(v); }
    void bytes(std::span<const uint8_t> b) { m_out.insert(m_out.end(), b.begin(), b.end()); }

    void dht(uint8_t classAndId, const annexk::HuffmanTable& table)
    {
        marker(0xC4);
        // The length counts its own two bytes but not the marker, so a table of 12 values gives
        // 31.
        be16(uint16_t(2 + 1 + 16 + table.Values.size()));
        u8(classAndId);
        bytes(table.Bits);
        bytes(table.Values);
    }
    void dqt(uint8_t id, const std::array<uint8_t, 64>& natural)
    {
        marker(0xDB);
        be16(2 + 1 + 64);
        u8(id);  // 8-bit precision in the high nibble
        // The table is held in natural order, while a DQT segment carries its entries in zigzag
        // order.
        for (uint8_t pos : annexk::ZigZag)
            u8(natural[pos]);
    }

    std::vector<uint8_t>& out() { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

std::array<uint8_t, BuiltInJpegHeaderSize> makeBuiltIn()
{
    SegmentWriter w;
    w.marker(0xD8);
    w.dht(0x00, annexk::LuminanceDc);
    w.dht(0x10, annexk::LuminanceAc);
    w.dht(0x01, annexk::ChrominanceDc);
    w.dht(0x11, annexk::ChrominanceAc);
    w.dqt(0, annexk::LuminanceQuant);
    w.dqt(1, annexk::ChrominanceQuant);
    std::array<uint8_t, BuiltInJpegHeaderSize> header{};
    // The copy checks no bounds, so the bytes written must come to BuiltInJpegHeaderSize exactly:
    // 2 + 2 * (33 + 183) + 2 * 69 = 572.
    std::copy(w.out().begin(), w.out().end(), header.begin());
    return header;
}

}  // namespace

const std::array<uint8_t, BuiltInJpegHeaderSize>& BuiltInJpegHeader()
{
    static const std::array<uint8_t, BuiltInJpegHeaderSize> header = makeBuiltIn();
    return header;
}

std::vector<uint8_t> StoredJpegHeader(uint16_t width, uint16_t height)
{
    SegmentWriter w;
    w.bytes(BuiltInJpegHeader());
    // The tables, frame and scan headers take 605 bytes; the older cameras'
    // data starts at 633, so a comment fills the gap.
    std::string comment = "Kestro " + std::to_string(width) + "x" + std::to_string(height);
    // Leaves 24 characters after the comment's marker and length, the frame header (19) and the
    // scan header (14). The longest text, for 65535x65535, has 18, so this only pads.
    comment.resize(StoredJpegHeaderSize - BuiltInJpegHeaderSize - 2 - 2 - 19 - 14, ' ');
    w.marker(0xFE);
    w.be16(uint16_t(2 + comment.size()));
    w.bytes({reinterpret_cast<const uint8_t*>(comment.data()), comment.size()});
    // Baseline frame: 8-bit samples, Y sampled 2x1, Cb and Cr 1x1.
    w.marker(0xC0);
    w.be16(17);
    w.u8(8);
    w.be16(height);
    w.be16(width);
    w.u8(3);
    for (const auto& [id, sampling, quant] : {std::array<uint8_t, 3>{1, 0x21, 0}, {2, 0x11, 1}, {3, 0x11, 1}}) {
        w.u8(id);
        w.u8(sampling);
        w.u8(quant);
    }
    // One interleaved scan over all coefficients.
    w.marker(0xDA);
    w.be16(12);
    w.u8(3);
    // The high nibble picks the DC table and the low one the AC table, by the ids makeBuiltIn gave
    // them.
    for (const auto& [id, tables] : {std::array<uint8_t, 2>{1, 0x00}, {2, 0x11}, {3, 0x11}}) {
        w.u8(id);
        w.u8(tables);
    }
    w.u8(0);
    w.u8(63);
    w.u8(0);
    return std::move(w.out());
}

std::vector<JpegHeaderFile> JpegHeaderFiles()
{
    const auto& builtIn = BuiltInJpegHeader();
    return {
        {"320x240.hdr", StoredJpegHeader(320, 240)},
        {"160x120.hdr", StoredJpegHeader(160, 120)},
        {"120x96.hdr", StoredJpegHeader(120, 96)},
        {"JpgHeader.dat", std::vector<uint8_t>(builtIn.begin(), builtIn.end())},
    };
}

bool WriteJpegHeaderFiles(const std::filesystem::path& folder, std::string* error)
{
    for (const auto& file : JpegHeaderFiles()) {
        const auto path = folder / file.FileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.Content.data()), std::streamsize(file.Content.size()));
        // Closing flushes the buffer, so the one check below catches a failed open, write or
        // flush. Files written before a failure stay in the folder.
        out.close();
        if (!out) {
            if (error)
                *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

}  // namespace common
