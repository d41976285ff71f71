#include "common/JpegDecode.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace common {

namespace {

// libjpeg's default error exit ends the process; ours jumps back to the
// decoder, which cleans up and reports a failure.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Called for the first warning; later ones are only counted by libjpeg.
// Nothing goes to stderr.
void outputMessage(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
}

// Everything the jump may come back to lives here, outside the frame that
// calls setjmp, so nothing holds a stale value after a longjmp.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    QImage image;
    QString error;
};

// Pixels in the order of a 32-bit 0xffRRGGBB word in memory.
constexpr J_COLOR_SPACE kScreenOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// With `screenReady`, the pixels go into d.image as RGB32, reusing its
// buffer when it already has the size and format and is not shared.
bool decode(Decoder& d, std::span<const uint8_t> data, bool screenReady)
{
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = errorExit;
    d.err.pub.output_message = outputMessage;
    d.err.message[0] = 0;
    if (setjmp(d.err.jump)) {
        d.error = QString::fromLatin1(d.err.message);
        jpeg_destroy_decompress(&d.cinfo);
        d.image = QImage();
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) {
        d.error = QStringLiteral("no picture in the JPEG data");
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    // Only what the cameras send: one 8-bit Huffman-coded scan holding every
    // component. Progressive and multi-scan files cost many times more to
    // decode than their size suggests.
    if (d.cinfo.progressive_mode || d.cinfo.arith_code || d.cinfo.data_precision != 8
        || jpeg_has_multiple_scans(&d.cinfo)
        || (d.cinfo.num_components != 1 && d.cinfo.num_components != 3)) {
        d.error = QStringLiteral("JPEG coding the cameras never use refused");
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    if (d.cinfo.image_width == 0 || d.cinfo.image_height == 0 || d.cinfo.image_width > MaxJpegSide
        || d.cinfo.image_height > MaxJpegSide) {
        d.error = QStringLiteral("JPEG picture of %1 x %2 pixels refused")
                      .arg(d.cinfo.image_width)
                      .arg(d.cinfo.image_height);
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    d.cinfo.out_color_space = screenReady ? kScreenOrder : JCS_RGB;
    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.output_components != (screenReady ? 4 : 3)) {
        d.error = QStringLiteral("unexpected JPEG colour layout");
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    const QSize size(int(d.cinfo.output_width), int(d.cinfo.output_height));
    const QImage::Format format = screenReady ? QImage::Format_RGB32 : QImage::Format_RGB888;
    if (d.image.size() != size || d.image.format() != format)
        d.image = QImage(size, format);
    if (d.image.isNull()) {
        d.error = QStringLiteral("out of memory for a JPEG picture");
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = d.image.scanLine(int(d.cinfo.output_scanline));
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    const long warnings = d.err.pub.num_warnings;
    jpeg_destroy_decompress(&d.cinfo);
    if (warnings > 0) {
        d.error = QString::fromLatin1(d.err.message);
        d.image = QImage();
        return false;
    }
    return true;
}

}  // namespace

JpegDecodeResult DecodeJpeg(std::span<const uint8_t> data)
{
    JpegDecodeResult result;
    if (data.empty()) {
        result.Error = QStringLiteral("empty JPEG data");
        return result;
    }
    auto d = std::make_unique<Decoder>();
    decode(*d, data, false);
    result.Image = std::move(d->image);
    result.Error = d->error;
    result.Warnings = int(d->err.pub.num_warnings);
    return result;
}

JpegDecodeResult DecodeJpeg(const QByteArray& data)
{
    return DecodeJpeg(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                               size_t(data.size())));
}

bool DecodeJpegInto(std::span<const uint8_t> data, QImage& image, QString* error)
{
    if (data.empty()) {
        if (error)
            *error = QStringLiteral("empty JPEG data");
        return false;
    }
    auto d = std::make_unique<Decoder>();
    d->image = std::move(image);
    const bool ok = decode(*d, data, true);
    image = std::move(d->image);
    if (error)
        *error = d->error;
    return ok;
}

}  // namespace common
