#pragma once

// libjpeg-turbo on its own, the floor the benchmarks measure the picture
// path against: a complete JPEG into an RGB buffer, nothing else.

#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include <QByteArray>

namespace bench {

// Returns a value that depends on the decoded pixels, so the work cannot be
// left out.
inline size_t plainDecode(const QByteArray& jpeg)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()), (unsigned long)jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 3;
    // Left uninitialised, as a QImage's pixels are.
    const size_t size = stride * cinfo.output_height;
    const std::unique_ptr<unsigned char[]> rgb(new unsigned char[size]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return size + rgb[size - 1];
}

}  // namespace bench
