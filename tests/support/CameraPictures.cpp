/*
 * Makes camera pictures and the datagrams that carry them. A test pattern is compressed with
 * libjpeg-turbo, its tables are checked against the stored headers, and the encoder's header is
 * replaced by the one belonging to the size code. The payload is then cut into numbered fragments,
 * with an optional stamp behind the last data, and helpers reorder, repeat or drop fragments to
 * imitate a poor network. Any mismatch with the stored headers throws, because the scan data would
 * no longer fit the header put in front of it.
 */
#include "tests/support/CameraPictures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

#include "common/JpegHeaders.h"

namespace testsupport {

namespace {

constexpr int PayloadOffset = 12;
// 31 blocks of 32 bytes, the most that the five low bits of byte 0 can count.
constexpr int MaxDatagram = 992;
constexpr int FullPayload = MaxDatagram - PayloadOffset;
// Four marker bytes of 0xA5, then the 41 bytes of the stamp.
constexpr int StampWithMarker = 4 + 41;

QByteArray bytesOf(std::span<const uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

struct CompressError {
    // This must stay the first member: libjpeg keeps a pointer to it, and the error handler casts
    // that pointer back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler would end the process, and it does not allow a replacement to return. The
// jump leads back to the setjmp in compress(), with the message already formatted.
[[noreturn]] void compressErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<CompressError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// The caller owns this state, so the output pointer and the message can still be read after a jump
// out of the compressor.
struct Compressor {
    jpeg_compress_struct cinfo;
    CompressError err;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
};

// libjpeg-turbo at the cameras' parameters; writes SOI, DQT, SOF, DHT, SOS,
// data, EOI.
bool compress(Compressor& c, const QImage& rgb)
{
    c.cinfo.err = jpeg_std_error(&c.err.pub);
    c.err.pub.error_exit = compressErrorExit;
    // The jump target has to be set before the compressor is created, since creating it can
    // already raise an error.
    if (setjmp(c.err.jump)) {
        jpeg_destroy_compress(&c.cinfo);
        return false;
    }
    jpeg_create_compress(&c.cinfo);
    jpeg_mem_dest(&c.cinfo, &c.out, &c.outSize);
    c.cinfo.image_width = JDIMENSION(rgb.width());
    c.cinfo.image_height = JDIMENSION(rgb.height());
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and overwrite the other parameters,
    // so every deviation has to follow this call.
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, 50, TRUE);  // scale 100 %: the Annex K tables as published
    c.cinfo.write_JFIF_header = FALSE;
    // Optimised coding would write Huffman tables made for this picture, and the comparison with
    // the built-in header would fail.
    c.cinfo.optimize_coding = FALSE;
    c.cinfo.restart_interval = 0;
    // Brightness keeps full resolution while both colour components are halved in width but not in
    // height (4:2:2).
    c.cinfo.comp_info[0].h_samp_factor = 2;
    c.cinfo.comp_info[0].v_samp_factor = 1;
    for (int i = 1; i < 3; ++i) {
        c.cinfo.comp_info[i].h_samp_factor = 1;
        c.cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&c.cinfo, TRUE);
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        // QImage pads its lines to a multiple of four bytes, so rows are passed one by one by
        // address. The cast is needed because libjpeg takes a non-const row, though it just reads
        // it.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.cinfo.next_scanline)));
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    jpeg_destroy_compress(&c.cinfo);
    return true;
}

QByteArray encodeJpeg(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Compressor c{};
    const bool ok = compress(c, rgb);
    QByteArray jpeg = ok ? QByteArray(reinterpret_cast<const char*>(c.out), qsizetype(c.outSize)) : QByteArray();
    // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller, so it is
    // released here on success and failure alike, after the copy is made.
    std::free(c.out);
    if (!ok)
        throw std::runtime_error(std::string("libjpeg-turbo: ") + c.err.message);
    return jpeg;
}

// Byte 4 is the first one after the marker and the length; in a table segment it names the table,
// and -1 accepts any. Only the first table of a segment is looked at. The result points into the
// vector, which must outlive it.
const JpegSegment* findSegment(const std::vector<JpegSegment>& segments, uint8_t marker, int tableByte = -1)
{
    for (const auto& s : segments)
        if (s.Marker == marker && (tableByte < 0 || (s.Bytes.size() > 4 && uint8_t(s.Bytes[4]) == tableByte)))
            return &s;
    return nullptr;
}

void append(QByteArray& out, uint8_t b)
{
    out.append(char(b));
}

void appendBe16(QByteArray& out, uint16_t v)
{
    append(out, uint8_t(v >> 8));
    append(out, uint8_t(v));
}

void appendBe32(QByteArray& out, uint32_t v)
{
    appendBe16(out, uint16_t(v >> 16));
    appendBe16(out, uint16_t(v));
}

QByteArray fragment(uint8_t kind, uint16_t number, char sizeCode, const FragmentOptions& options,
                    const QByteArray& data, bool padded, const QByteArray& stamp)
{
    QByteArray d;
    const int used = PayloadOffset + int(data.size()) + (stamp.isEmpty() ? 0 : StampWithMarker);
    // One byte beyond the content is reserved for the pad count before rounding up to whole
    // blocks. With 100 data bytes and no stamp, 113 bytes round up to 128.
    const int length = padded ? (used + 1 + 31) / 32 * 32 : MaxDatagram;
    append(d, uint8_t((padded ? 0x20 : 0x00) | (length / 32)));
    append(d, kind);
    appendBe16(d, number);
    appendBe32(d, options.FrameId);
    append(d, uint8_t(sizeCode));
    append(d, options.AlarmByte);
    appendBe16(d, 0);
    d.append(data);
    if (!stamp.isEmpty()) {
        d.append(4, char(0xA5));
        d.append(stamp);
    }
    d.append(length - int(d.size()), '\0');
    // The count runs from the end of the picture data, so it covers the marker and stamp too. For
    // 100 data bytes it is 16 without a stamp (128 - 12 - 100) and 48 with one (160 - 12 - 100).
    if (padded)
        d[length - 1] = char(length - PayloadOffset - int(data.size()));
    return d;
}

}  // namespace

QSize CameraPictureSize(char sizeCode)
{
    switch (sizeCode) {
    case '0':
    case 'A':
        return {320, 240};
    case '1':
    case 'B':
        return {160, 120};
    case '2':
        return {120, 96};
    case '@':
        return {640, 480};
    default:
        // An unknown code yields an invalid size, which callers must test for.
        return {};
    }
}

QImage TestPattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    // The generator's sequence is fixed by the standard, and its raw values are used without a
    // distribution, so a seed gives the same picture on every platform.
    std::mt19937 noise(unsigned(seed) * 7919u + 1u);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(noise() % 48);
            // The clamp is needed near the right edge: at x = 319 of 320 the ramp gives 254, and
            // noise can add up to 23.
            line[3 * x] = uchar(std::min(255, x * 255 / size.width() + n / 2));
            line[3 * x + 1] = uchar(std::min(255, y * 255 / size.height() + ((x / 8 + y / 8 + seed) % 2) * 40));
            line[3 * x + 2] = uchar(((x + y) * 4 + seed * 31 + n) & 0xFF);
        }
    }
    return image;
}

std::vector<JpegSegment> JpegSegmentsUpToScan(const QByteArray& jpeg)
{
    std::vector<JpegSegment> segments;
    // Skips the two-byte start marker, which has no length field.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF) {
        const uint8_t marker = uint8_t(jpeg[pos + 1]);
        const int length = (uint8_t(jpeg[pos + 2]) << 8) | uint8_t(jpeg[pos + 3]);
        if (pos + 2 + length > jpeg.size())
            break;
        // The length field counts itself but not the marker, hence the 2 added. A segment running
        // past the end has already stopped the walk.
        segments.push_back({marker, jpeg.mid(pos, 2 + length)});
        pos += 2 + length;
        // Compressed data follows the scan header, and its bytes cannot be read as segments.
        if (marker == 0xDA)
            break;
    }
    return segments;
}

CameraPicture EncodeCameraPicture(char sizeCode, const QImage& image)
{
    const QSize size = CameraPictureSize(sizeCode);
    if (!size.isValid())
        throw std::invalid_argument("no camera picture size for this size code");
    const QByteArray full = encodeJpeg(image.size() == size ? image : image.scaled(size));

    const auto made = JpegSegmentsUpToScan(full);
    const QByteArray builtIn = bytesOf(common::BuiltInJpegHeader());
    // The explicit length keeps the zero byte, which would end an ordinary C string.
    const auto stored = JpegSegmentsUpToScan(builtIn + QByteArray("\xFF\xDA\x00\x02", 4));
    // 0xDB marks the two quantisation tables and 0xC4 the four Huffman tables, whose high digit is
    // 0 for DC and 1 for AC. The scan is decoded with the stored tables, so each has to equal the
    // encoder's byte for byte.
    for (const auto& [marker, table] : {std::pair{0xDB, 0}, {0xDB, 1}, {0xC4, 0x00}, {0xC4, 0x10}, {0xC4, 0x01}, {0xC4, 0x11}}) {
        const auto* ours = findSegment(stored, uint8_t(marker), table);
        const auto* theirs = findSegment(made, uint8_t(marker), table);
        if (!ours || !theirs || ours->Bytes != theirs->Bytes)
            throw std::runtime_error("libjpeg-turbo's tables differ from the built-in header");
    }
    const auto* sof = findSegment(made, 0xC0);
    const auto* sos = findSegment(made, 0xDA);
    if (!sof || !sos)
        throw std::runtime_error("libjpeg-turbo wrote no baseline frame or scan");
    // Searching for the whole scan header finds its end, where the compressed data begins; the end
    // marker of the picture stays attached.
    const qsizetype scanData = full.indexOf(sos->Bytes) + sos->Bytes.size();

    CameraPicture picture;
    picture.SizeCode = sizeCode;
    if (sizeCode == '0' || sizeCode == '1' || sizeCode == '2') {
        const QByteArray header = bytesOf(common::StoredJpegHeader(uint16_t(size.width()), uint16_t(size.height())));
        const auto headerSegments = JpegSegmentsUpToScan(header);
        const auto* hsof = findSegment(headerSegments, 0xC0);
        const auto* hsos = findSegment(headerSegments, 0xDA);
        // For these codes the frame and scan headers also come from the stored header, so they are
        // compared as well. The other codes carry the encoder's own two behind the built-in
        // header, outside HeaderLength.
        if (!hsof || !hsos || hsof->Bytes != sof->Bytes || hsos->Bytes != sos->Bytes)
            throw std::runtime_error("libjpeg-turbo's frame or scan header differs from the stored header");
        picture.HeaderLength = int(common::StoredJpegHeaderSize);
        picture.Jpeg = header + full.mid(scanData);
    } else {
        picture.HeaderLength = int(common::BuiltInJpegHeaderSize);
        picture.Jpeg = builtIn + sof->Bytes + sos->Bytes + full.mid(scanData);
    }
    return picture;
}

CameraPicture EncodeCameraPicture(char sizeCode, int seed)
{
    // For an unknown code the pattern is a null image, and the call then throws on the invalid
    // size.
    return EncodeCameraPicture(sizeCode, TestPattern(CameraPictureSize(sizeCode), seed));
}

QByteArray MakeStamp(const StampFields& fields)
{
    QByteArray s(41, '\0');
    // Bytes 7 and 11 stay zero, as does the unused part of the name field at 12 to 39.
    for (int i = 0; i < 7; ++i)
        s[i] = char(fields.Clock[size_t(i)]);
    s[8] = char(fields.TriggerA);
    s[9] = char(fields.TriggerB);
    s[10] = char(fields.TriggerC);
    // Cutting the name at 28 bytes keeps it from running into the channel byte at 40.
    const std::string name = fields.CameraName.substr(0, 28);
    std::copy(name.begin(), name.end(), s.begin() + 12);
    s[40] = char(fields.ChannelByte);
    return s;
}

std::vector<QByteArray> SplitIntoFragments(const QByteArray& payload, char sizeCode, const FragmentOptions& options)
{
    // Cut into chunks of 980; the last one keeps the rest (it may be empty
    // only when the whole payload is).
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < payload.size(); at += FullPayload)
        chunks.push_back(payload.mid(at, FullPayload));
    // An empty payload still needs a fragment, which becomes a single padded datagram of 32 bytes.
    if (chunks.empty())
        chunks.emplace_back();

    struct Piece {
        QByteArray Data;
        bool Padded;
        QByteArray Stamp;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < chunks.size(); ++i)
        pieces.push_back({chunks[i], false, {}});
    const QByteArray& last = chunks.back();
    // One byte is held back for the pad count, leaving room for 979 data bytes, or 934 with a
    // stamp.
    const int room = FullPayload - 1 - (options.Stamp.isEmpty() ? 0 : StampWithMarker);
    if (last.size() <= room) {
        pieces.push_back({last, true, options.Stamp});
    } else if (options.Stamp.isEmpty()) {
        pieces.push_back({last, false, {}});  // fills the datagram exactly
    } else {
        // The stamp no longer fits, so it travels in a fragment of its own. With 950 bytes left,
        // the data goes out padded to 992 and a fragment of 64 bytes follows with no picture data,
        // its pad count being 52.
        pieces.push_back({last, last.size() < FullPayload, {}});
        pieces.push_back({{}, true, options.Stamp});
    }

    std::vector<QByteArray> datagrams;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool first = i == 0;
        const bool final = i + 1 == pieces.size();
        // The first fragment adds 0x80 and the final one 0x40 to 0x20. This waits until all pieces
        // are known, because a separate stamp fragment moves the end.
        const uint8_t kind = first && final ? 0xE0 : first ? 0xA0 : final ? 0x60 : 0x20;
        datagrams.push_back(fragment(kind, uint16_t(i + 1), sizeCode, options, pieces[i].Data, pieces[i].Padded,
                                     pieces[i].Stamp));
    }
    return datagrams;
}

std::vector<QByteArray> SplitIntoFragments(const CameraPicture& picture, const FragmentOptions& options)
{
    return SplitIntoFragments(picture.Payload(), picture.SizeCode, options);
}

std::vector<QByteArray> CameraPictureDatagrams(char sizeCode, uint32_t frameId, int seed, const QByteArray& stamp)
{
    FragmentOptions options;
    options.FrameId = frameId;
    options.Stamp = stamp;
    return SplitIntoFragments(EncodeCameraPicture(sizeCode, seed), options);
}

// Numbers count from 1; repeating one duplicates a fragment and omitting one loses it. A number
// outside the range, 0 included, throws from at().
std::vector<QByteArray> Arrange(const std::vector<QByteArray>& fragments, const std::vector<int>& numbers)
{
    std::vector<QByteArray> out;
    for (int n : numbers)
        out.push_back(fragments.at(size_t(n - 1)));
    return out;
}

std::vector<QByteArray> Arrange(const std::vector<QByteArray>& fragments, std::initializer_list<int> numbers)
{
    return Arrange(fragments, std::vector<int>(numbers));
}

// The vector is taken by value, so the caller's order is left alone, and the same seed repeats the
// same shuffle with a given standard library.
std::vector<QByteArray> Shuffled(std::vector<QByteArray> fragments, unsigned seed)
{
    std::mt19937 random(seed);
    std::shuffle(fragments.begin(), fragments.end(), random);
    return fragments;
}

}  // namespace testsupport
