/*
 * Checks the ready-made JPEG headers byte by byte, since they are joined to the cameras' scan data
 * and must fit it exactly. The fixed layout is checked first, then the tables are compared with
 * those libjpeg writes. The longer header with frame and scan is checked against the built-in one,
 * and the files written from them against the copies in the viewer's folder.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"

namespace {

// Copies the bytes, so the result may outlive the span.
QByteArray bytesOf(std::span<const uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// What libjpeg-turbo itself writes as the tables of a quality-50 picture
// (scale 100 %): SOI, the DQT and DHT segments, EOI.
QByteArray libjpegTablesAtQuality50()
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 50, TRUE);
    // Writes a stream of tables alone; no scan line has to be supplied.
    jpeg_write_tables(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray tables(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return tables;
}

}  // namespace

TEST(BuiltInJpegHeader, IsLaidOutAsMarkerSegmentsInTheirFixedPlaces)
{
    const auto& h = common::BuiltInJpegHeader();
    ASSERT_EQ(h.size(), 572u);
    EXPECT_EQ(h[0], 0xFF);
    EXPECT_EQ(h[1], 0xD8);
    struct Segment {
        size_t offset;
        uint8_t marker;
        uint16_t length;
        uint8_t table;
    };
    // Each segment begins where the last one ends, at offset + 2 marker bytes + length: 2 + 2 + 31
    // = 35, 35 + 2 + 181 = 218, and finally 503 + 2 + 67 = 572, the whole size. C4 marks Huffman
    // tables and DB quantisation tables.
    const Segment layout[] = {
        {2, 0xC4, 31, 0x00}, {35, 0xC4, 181, 0x10}, {218, 0xC4, 31, 0x01},
        {251, 0xC4, 181, 0x11}, {434, 0xDB, 67, 0x00}, {503, 0xDB, 67, 0x01},
    };
    for (const auto& s : layout) {
        SCOPED_TRACE(s.offset);
        EXPECT_EQ(h[s.offset], 0xFF);
        EXPECT_EQ(h[s.offset + 1], s.marker);
        EXPECT_EQ((h[s.offset + 2] << 8) | h[s.offset + 3], s.length);
        // For a Huffman table the high digit is the class and the low one the number, so 0x10 is
        // AC table 0.
        EXPECT_EQ(h[s.offset + 4], s.table);
    }
}

TEST(BuiltInJpegHeader, TablesEqualLibjpegTurbosOwnAtQuality50)
{
    const auto theirs = testsupport::JpegSegmentsUpToScan(libjpegTablesAtQuality50());
    const auto ours = testsupport::JpegSegmentsUpToScan(bytesOf(common::BuiltInJpegHeader()));
    ASSERT_EQ(ours.size(), 6u);
    int compared = 0;
    for (const auto& segment : ours) {
        for (const auto& other : theirs) {
            // Paired by marker and table byte, because the two streams hold their segments in a
            // different order. Byte 4 follows the marker and the length.
            if (other.Marker == segment.Marker && other.Bytes[4] == segment.Bytes[4]) {
                EXPECT_EQ(segment.Bytes.toHex(), other.Bytes.toHex());
                ++compared;
            }
        }
    }
    // A segment without a partner is passed over silently above; the count shows that all six were
    // compared.
    EXPECT_EQ(compared, 6);
}

TEST(StoredJpegHeader, ExtendsTheBuiltInHeaderWithFrameAndScanUpTo633Bytes)
{
    const auto header = common::StoredJpegHeader(120, 96);
    ASSERT_EQ(header.size(), 633u);
    const auto& builtIn = common::BuiltInJpegHeader();
    EXPECT_TRUE(std::equal(builtIn.begin(), builtIn.end(), header.begin()));
    const auto segments = testsupport::JpegSegmentsUpToScan(bytesOf(header));
    ASSERT_EQ(segments.back().Marker, 0xDA);  // the camera's data follows the scan header
    const auto sof = std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.Marker == 0xC0; });
    ASSERT_NE(sof, segments.end());
    // Skips marker, length and precision to reach the two size fields.
    EXPECT_EQ(sof->Bytes.mid(5, 4).toHex(), "00600078");  // height 96, width 120
}

TEST(JpegHeaderFiles, AreWrittenWithTheirLengthsAndLaidBesideTheViewer)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(common::WriteJpegHeaderFiles(dir.path()));
    const std::pair<const char*, size_t> expected[] = {
        {"320x240.hdr", 633}, {"160x120.hdr", 633}, {"120x96.hdr", 633}, {"JpgHeader.dat", 572}};
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::filesystem::file_size(dir / name), size);
        // The file laid beside the viewer must equal the one just written, so a change to the
        // header code also needs new files there.
        std::ifstream built(std::filesystem::path(KESTRO_VIEWER_DIR) / name, std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(built), {}};
        EXPECT_EQ(content, dir.read(name));
    }
    // A folder that does not exist must be reported as false.
    EXPECT_FALSE(common::WriteJpegHeaderFiles(dir / "missing" / "folder"));
}
