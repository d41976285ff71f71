#include "common/JpegHeaders.h"

#include <fstream>

namespace common {

namespace annexk {

const std::array<uint8_t, 64> LuminanceQuant{
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,
};

const std::array<uint8_t, 64> ChrominanceQuant{
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,
};

const std::array<uint8_t, 64> ZigZag{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,   //
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,  //
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,  //
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {
const std::array<uint8_t, 12> DcValues{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

const std::array<uint8_t, 162> LuminanceAcValues{
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

const std::array<uint8_t, 162> ChrominanceAcValues{
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
}  // namespace

const HuffmanTable LuminanceDc{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, DcValues};
const HuffmanTable ChrominanceDc{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, DcValues};
const HuffmanTable LuminanceAc{{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, LuminanceAcValues};
const HuffmanTable ChrominanceAc{{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, ChrominanceAcValues};

}  // namespace annexk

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
