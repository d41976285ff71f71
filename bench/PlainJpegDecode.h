#pragma once

// What the JPEG benchmarks measure against, and how they time: libjpeg-turbo
// decoding a complete picture to RGB on its own, a loop timed per item, the
// median of the rounds.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include <jpeglib.h>

#include <QByteArray>

namespace bench {

// libjpeg-turbo on its own: the complete picture into an RGB buffer.
inline size_t plainDecode(std::span<const uint8_t> jpeg)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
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

inline size_t plainDecode(const QByteArray& jpeg)
{
    return plainDecode({reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())});
}

// Runs f(0 .. items-1) `repeats` times; microseconds per call.
template <typename F>
double microsecondsPerItem(int repeats, size_t items, F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        for (size_t i = 0; i < items; ++i)
            f(i);
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(repeats * int(items));
}

// Best time of several rounds of about 0.3 s each, in seconds per call.
template <typename F>
double bestSecondsPerCall(F&& work)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const auto start = Clock::now();
        std::chrono::duration<double> elapsed{};
        do {
            work();
            ++calls;
            elapsed = Clock::now() - start;
        } while (elapsed.count() < 0.3);
        best = std::min(best, elapsed.count() / calls);
    }
    return best;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
