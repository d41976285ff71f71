/*
 * Makes JPEG test data in one fixed camera layout and reads such data back for comparison.
 * Pictures or ready-made coefficients go through libjpeg with the parameters of CameraParameters,
 * while ScanWriter builds entropy-coded data bit by bit from the same Huffman tables. The inner
 * functions that call libjpeg catch its errors with setjmp and return false; the public wrappers
 * own the vectors and buffers and turn false into an exception or an empty optional.
 */
#include "tests/support/JpegFixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

namespace testsupport {

namespace {

// pub must stay the first member: libjpeg only knows a pointer to it, and ErrorExit casts that
// pointer back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process and must not return to its caller, so this one jumps
// to the setjmp of the function that made the call.
void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

void InstallErrors(ErrorManager& errors)
{
    // Fills in the whole pub struct, so the two replacements have to come after it.
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.output_message = Quiet;
}

// The camera's parameters on a compressor whose size is already set.
void CameraParameters(jpeg_compress_struct& c)
{
    c.input_components = 3;
    // Set before jpeg_set_defaults, which chooses the file's colour space and components from it.
    c.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 50, TRUE);   // scale 100: the Annex K tables as they stand
    // Luma has twice the horizontal resolution of chroma, so one coded unit covers 16 by 8 pixels:
    // two luma blocks, one Cb and one Cr.
    c.comp_info[0].h_samp_factor = 2;
    c.comp_info[0].v_samp_factor = 1;
    for (int ci = 1; ci < 3; ++ci) {
        c.comp_info[ci].h_samp_factor = 1;
        c.comp_info[ci].v_samp_factor = 1;
    }
    // Keeps the standard Huffman tables, the ones ScanWriter also uses, instead of tables fitted
    // to each picture.
    c.optimize_coding = FALSE;
    c.restart_interval = 0;
}

// Takes over a buffer that jpeg_mem_dest allocated with malloc, hence free and not delete.
std::vector<uint8_t> TakeBuffer(unsigned char* buffer, unsigned long size)
{
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

int UnitsWide(int width)
{
    // Rounds up to whole 16-pixel units: 352 pixels give 22, 353 give 23.
    return (width + 15) / 16;
}

}  // namespace

// Draws a picture with smooth, flat, striped and noisy areas. Later shapes overwrite earlier ones.
// The noise generator is drawn from only where noise is used, so changing a shape's area also
// changes the noise in the pixels after it.
YccPicture TestPicture(int width, int height, uint32_t seed)
{
    YccPicture p;
    p.width = width;
    p.height = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    p.y.resize(n);
    p.cb.resize(n);
    p.cr.resize(n);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // A ramp from black at the left: at width 320 it runs from 0 to 319 * 255 / 320, which
            // is 254.
            int luma = x * 255 / width;
            const int dx = x - width / 3;
            const int dy = y - height / 2;
            // A white disc around a third of the width and half the height, with a quarter of the
            // height as its radius.
            if (dx * dx + dy * dy < (height / 4) * (height / 4))
                luma = 255;
            if (x > width / 2 && x < width * 3 / 4 && y < height / 3)
                luma = 0;
            if (y > height * 2 / 3)
                luma = ((x / (1 + y % 3)) % 2) ? 255 : 0;   // stripes of 1 to 3 pixels
            // Noise of up to 40 times 3 around 128 gives values from 8 to 248.
            if (x > width * 3 / 4 && y > height / 3 && y <= height * 2 / 3)
                luma = std::clamp(128 + noise(random) * 3, 0, 255);
            p.y[i] = static_cast<uint8_t>(luma);
            // A checkerboard of 8-pixel tiles: the odd ones are 255, the even ones follow a ramp
            // from top to bottom.
            p.cb[i] = static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 255 : std::clamp(y * 255 / height, 0, 255));
            p.cr[i] = static_cast<uint8_t>(
                x < width / 4 ? 0 : std::clamp(128 + noise(random) + (x - y), 0, 255));
        }
    }
    return p;
}

// libjpeg leaves through longjmp on an error: the functions that call it keep
// every object with a destructor in their caller's frame.
namespace {

bool Encode(const YccPicture& picture, unsigned char*& buffer, unsigned long& size)
{
    jpeg_compress_struct c{};
    ErrorManager errors{};
    InstallErrors(errors);
    c.err = &errors.pub;
    // ErrorExit lands here with a nonzero value. The jump must be set before the first libjpeg
    // call that can fail.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(picture.width);
    c.image_height = static_cast<JDIMENSION>(picture.height);
    CameraParameters(c);
    jpeg_start_compress(&c, TRUE);
    const size_t width = static_cast<size_t>(picture.width);
    // The line comes from libjpeg's own pool, so destroying the compressor frees it even after an
    // error jump; a vector in this frame would not be destroyed properly.
    JSAMPARRAY line = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(width * 3), 1);
    while (c.next_scanline < c.image_height) {
        // Taken before the write, which moves next_scanline on.
        const size_t row = static_cast<size_t>(c.next_scanline) * width;
        for (size_t x = 0; x < width; ++x) {
            line[0][3 * x] = picture.y[row + x];
            line[0][3 * x + 1] = picture.cb[row + x];
            line[0][3 * x + 2] = picture.cr[row + x];
        }
        jpeg_write_scanlines(&c, line, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

bool EncodeCoefficients(int width, int height, const std::array<ComponentBlocks, 3>& components,
                        unsigned char*& buffer, unsigned long& size)
{
    jpeg_compress_struct c{};
    ErrorManager errors{};
    InstallErrors(errors);
    c.err = &errors.pub;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    CameraParameters(c);
    jvirt_barray_ptr arrays[3];
    for (int ci = 0; ci < 3; ++ci) {
        // This only reserves the arrays, zeroed and accessed one block row at a time; they have no
        // memory yet.
        arrays[ci] = (*c.mem->request_virt_barray)(
            reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, TRUE,
            static_cast<JDIMENSION>(components[ci].blocksWide),
            static_cast<JDIMENSION>(components[ci].blocksHigh), 1);
    }
    // Gives the arrays their memory, so they can be filled only from here on. The blocks are coded
    // in jpeg_finish_compress, so the filling must be done before that call.
    jpeg_write_coefficients(&c, arrays);
    for (int ci = 0; ci < 3; ++ci) {
        const ComponentBlocks& comp = components[ci];
        for (int by = 0; by < comp.blocksHigh; ++by) {
            JBLOCKARRAY row = (*c.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&c), arrays[ci],
                                                          static_cast<JDIMENSION>(by), 1, TRUE);
            for (int bx = 0; bx < comp.blocksWide; ++bx) {
                // Blocks are stored row by row. The 64 values are quantised coefficients in
                // natural order, not zigzag order, as a libjpeg block holds them.
                const auto& block = comp.blocks[static_cast<size_t>(by * comp.blocksWide + bx)];
                for (int k = 0; k < 64; ++k)
                    row[0][bx][k] = block[static_cast<size_t>(k)];
            }
        }
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

bool ReadCoefficients(const std::vector<uint8_t>& jpeg, std::vector<std::array<int, 64>>& out)
{
    jpeg_decompress_struct d{};
    ErrorManager errors{};
    InstallErrors(errors);
    d.err = &errors.pub;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    const int units = UnitsWide(static_cast<int>(d.image_width));
    // Counts whole block rows only: a height of 100 gives 12 rows and leaves the last 4 lines out.
    for (JDIMENSION by = 0; by < d.image_height / 8; ++by) {
        JBLOCKARRAY rows[3];
        for (int ci = 0; ci < 3; ++ci)
            rows[ci] = (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[ci], by, 1, FALSE);
        for (int unit = 0; unit < units; ++unit) {
            // The order of blocks in the scan, as component and column: unit 3 takes luma columns
            // 6 and 7, then column 3 of Cb and of Cr.
            const int order[4][2] = {{0, 2 * unit}, {0, 2 * unit + 1}, {1, unit}, {2, unit}};
            for (const auto& [ci, column] : order) {
                // Coefficients and table are both in natural order, so the same k fits both.
                const JQUANT_TBL* quant = d.comp_info[ci].quant_table;
                std::array<int, 64> block{};
                for (int k = 0; k < 64; ++k)
                    block[static_cast<size_t>(k)] = rows[ci][0][column][k] * quant->quantval[k];
                out.push_back(block);
            }
        }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

bool DecodeFloat(const std::vector<uint8_t>& jpeg, YccPicture& p)
{
    jpeg_decompress_struct d{};
    ErrorManager errors{};
    InstallErrors(errors);
    d.err = &errors.pub;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    // These settings go between jpeg_read_header, which resets them to defaults, and
    // jpeg_start_decompress, which uses them. They keep the samples in YCbCr and repeat each
    // chroma sample over its two pixels without smoothing.
    d.out_color_space = JCS_YCbCr;
    d.dct_method = JDCT_FLOAT;
    d.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d);
    p.width = static_cast<int>(d.output_width);
    p.height = static_cast<int>(d.output_height);
    const size_t width = d.output_width;
    const size_t n = width * d.output_height;
    p.y.resize(n);
    p.cb.resize(n);
    p.cr.resize(n);
    JSAMPARRAY line = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(width * 3), 1);
    while (d.output_scanline < d.output_height) {
        const size_t row = static_cast<size_t>(d.output_scanline) * width;
        jpeg_read_scanlines(&d, line, 1);
        for (size_t x = 0; x < width; ++x) {
            p.y[row + x] = line[0][3 * x];
            p.cb[row + x] = line[0][3 * x + 1];
            p.cr[row + x] = line[0][3 * x + 2];
        }
    }
    // libjpeg only warns about damaged data and decodes on, so a full picture can still count as a
    // failure here.
    const bool clean = d.err->num_warnings == 0;
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return clean;
}

}  // namespace

std::vector<uint8_t> EncodeCameraJpeg(const YccPicture& picture)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(picture, buffer, size);
    // Runs before the check so that the buffer is freed on failure too.
    std::vector<uint8_t> out = TakeBuffer(buffer, size);
    if (!ok)
        throw std::runtime_error("libjpeg could not encode the fixture");
    return out;
}

// Makes all-zero blocks in the sizes EncodeCameraCoefficients expects for the same width and
// height: 352 by 240 gives 44 by 30 luma blocks and 22 by 30 for each chroma component.
std::array<ComponentBlocks, 3> EmptyCameraBlocks(int width, int height)
{
    std::array<ComponentBlocks, 3> out;
    for (int ci = 0; ci < 3; ++ci) {
        out[ci].blocksWide = UnitsWide(width) * (ci == 0 ? 2 : 1);
        out[ci].blocksHigh = height / 8;
        out[ci].blocks.assign(static_cast<size_t>(out[ci].blocksWide * out[ci].blocksHigh), {});
    }
    return out;
}

std::vector<uint8_t> EncodeCameraCoefficients(int width, int height,
                                              const std::array<ComponentBlocks, 3>& components)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = EncodeCoefficients(width, height, components, buffer, size);
    std::vector<uint8_t> out = TakeBuffer(buffer, size);
    if (!ok)
        throw std::runtime_error("libjpeg could not write the coefficients");
    return out;
}

std::vector<uint8_t> ScanData(const std::vector<uint8_t>& jpeg)
{
    size_t pos = 2;   // after the start-of-image marker
    // Each step reads 0xFF, a marker byte and a big-endian length that counts its own two bytes: a
    // length of 67 moves pos on by 69.
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        const size_t length = (static_cast<size_t>(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        // At the start-of-scan marker the rest after its header is returned, end-of-image marker
        // included. A header length beyond the end gives an empty result.
        if (marker == 0xDA)
            return std::vector<uint8_t>(jpeg.begin() + static_cast<long>(std::min(pos + 2 + length, jpeg.size())),
                                        jpeg.end());
        pos += 2 + length;
    }
    throw std::runtime_error("no scan header in the fixture");
}

std::vector<std::array<int, 64>> DequantisedBlocksInScanOrder(const std::vector<uint8_t>& jpeg)
{
    std::vector<std::array<int, 64>> out;
    if (!ReadCoefficients(jpeg, out))
        throw std::runtime_error("libjpeg could not read the coefficients");
    return out;
}

std::optional<YccPicture> DecodeYccFloat(const std::vector<uint8_t>& jpeg)
{
    YccPicture p;
    if (!DecodeFloat(jpeg, p))
        return std::nullopt;
    return p;
}

ScanWriter::ScanWriter()
{
    // libjpeg's defaults are the Annex K tables; take the codes from there.
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_YCbCr;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    // The order sets the table indexes used below: 0 and 1 are DC for luma and chroma, 2 and 3 are
    // AC for luma and chroma.
    const JHUFF_TBL* sources[4] = {c.dc_huff_tbl_ptrs[0], c.dc_huff_tbl_ptrs[1], c.ac_huff_tbl_ptrs[0],
                                   c.ac_huff_tbl_ptrs[1]};
    // Codes of one length count up, and moving to the next length appends a zero bit. In the luma
    // DC table symbol 0 gets 00, symbols 1 to 5 get 010 to 110, and symbol 6 gets 1110.
    for (size_t t = 0; t < 4; ++t) {
        uint16_t code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            for (int i = 0; i < sources[t]->bits[length]; ++i)
                m_tables[t][sources[t]->huffval[index++]] = Code{code++, length};
            code = static_cast<uint16_t>(code << 1);
        }
    }
    jpeg_destroy_compress(&c);
}

// Writes the lowest `count` bits, highest first. A finished 0xFF byte is followed by 0x00, so that
// a decoder does not take it for a marker.
void ScanWriter::bits(uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        m_acc = (m_acc << 1) | ((value >> i) & 1u);
        if (++m_count == 8) {
            const auto byte = static_cast<uint8_t>(m_acc);
            m_data.push_back(byte);
            if (byte == 0xFF)
                m_data.push_back(0x00);
            m_acc = 0;
            m_count = 0;
        }
    }
}

void ScanWriter::symbol(const Table& table, int value)
{
    const Code& code = table[static_cast<size_t>(value)];
    // A length of 0 marks a value the table has no code for.
    if (code.length == 0)
        throw std::logic_error("symbol has no code in the table");
    bits(code.bits, code.length);
}

void ScanWriter::magnitude(int value, int size)
{
    // A negative value is written as value + 2^size - 1: with size 2, 3 becomes 11 and -3 becomes
    // 00. Size 0 writes nothing.
    if (size > 0)
        bits(static_cast<uint32_t>(value < 0 ? value + (1 << size) - 1 : value), size);
}

namespace {
// The number of bits in the absolute value: 0 gives 0, -3 gives 2, 255 gives 8.
int Category(int value)
{
    int size = 0;
    for (int v = value < 0 ? -value : value; v != 0; v >>= 1)
        ++size;
    return size;
}
}  // namespace

// The caller passes the difference from the component's previous DC value, as no predictor is kept
// here. A luma difference of 5 has size 3 and is written as 100, then 101.
void ScanWriter::dc(bool luma, int difference)
{
    const int size = Category(difference);
    symbol(m_tables[luma ? 0 : 1], size);
    magnitude(difference, size);
}

// The run is the number of zeros before the value, 0 to 15; 20 zeros take a zeroRun and then a run
// of 4. The value must not be 0, since run 0 would then write the end-of-block symbol. Run 2 with
// value -3 gives symbol 0x22.
void ScanWriter::ac(bool luma, int run, int value)
{
    const int size = Category(value);
    symbol(m_tables[luma ? 2 : 3], (run << 4) | size);
    magnitude(value, size);
}

void ScanWriter::endOfBlock(bool luma)
{
    symbol(m_tables[luma ? 2 : 3], 0x00);
}

void ScanWriter::zeroRun(bool luma)
{
    // Stands for sixteen zero coefficients.
    symbol(m_tables[luma ? 2 : 3], 0xF0);
}

void ScanWriter::flush()
{
    // Pads with ones up to the byte boundary, where bits() resets m_count to 0: three pending bits
    // get five more. On a boundary nothing is added.
    while (m_count != 0)
        bits(1, 1);
}

void ScanWriter::raw(std::vector<uint8_t> bytes)
{
    // The bytes must start on a byte boundary. They go in as they are, without a 0x00 after 0xFF,
    // so markers can be written this way.
    flush();
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
}

}  // namespace testsupport
