// Pictures per second of the viewer's own scan decoder against libjpeg-turbo
// decoding the same scans to Y, Cb, Cr, and of the two-times enlarger against
// a plain bilinear two-times upscale, measured in the same run.
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "bench/PlainJpegDecode.h"
#include "tests/support/JpegFixtures.h"
#include "viewer/picture/TEnlarge.h"
#include "viewer/picture/TSDImage.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

// Best rate of several rounds of about 0.3 s each, in calls per second.
double Rate(const std::function<void()>& work)
{
    return 1.0 / bench::bestSecondsPerCall(work);
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// One libjpeg decompressor reused for every picture, as a viewer would.
class LibjpegYcc {
public:
    LibjpegYcc() : m_line(Width * 3)
    {
        jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = ErrorExit;
        m_d.err = &m_errors.pub;
        jpeg_create_decompress(&m_d);
    }
    ~LibjpegYcc() { jpeg_destroy_decompress(&m_d); }

    bool decode(const std::vector<uint8_t>& jpeg)
    {
        if (setjmp(m_errors.jump)) {
            jpeg_abort_decompress(&m_d);
            return false;
        }
        jpeg_mem_src(&m_d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&m_d, TRUE);
        m_d.out_color_space = JCS_YCbCr;
        m_d.do_fancy_upsampling = FALSE;   // chroma repeated, as the own decoder does
        jpeg_start_decompress(&m_d);
        JSAMPROW rows[1] = {m_line.data()};
        while (m_d.output_scanline < m_d.output_height)
            jpeg_read_scanlines(&m_d, rows, 1);
        jpeg_finish_decompress(&m_d);
        return true;
    }

private:
    jpeg_decompress_struct m_d{};
    ErrorManager m_errors{};
    std::vector<uint8_t> m_line;
};

// A softer picture than the test pattern: gradients and blurred shapes, as
// most of a camera's view is.
testsupport::YccPicture SmoothPicture()
{
    testsupport::YccPicture p;
    p.width = Width;
    p.height = Height;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int dx = x - 200, dy = y - 100;
            const int disc = std::max(0, 120 - (dx * dx + dy * dy) / 40);
            p.y.push_back(static_cast<uint8_t>(std::min(255, 40 + x / 3 + y / 4 + disc)));
            p.cb.push_back(static_cast<uint8_t>(110 + x / 16));
            p.cr.push_back(static_cast<uint8_t>(140 - y / 12 + disc / 8));
        }
    }
    return p;
}

// Bilinear two-times upscale with the usual quarter weights, in integers:
// each output leans 3:1 toward its nearer input sample.
inline int Far(int o, int n)
{
    return std::clamp(o % 2 ? o / 2 + 1 : o / 2 - 1, 0, n - 1);
}

void Bilinear2x(const uint8_t* in, int w, int h, uint8_t* out)
{
    const int ow = 2 * w;
    for (int oy = 0; oy < 2 * h; ++oy) {
        const uint8_t* rn = in + (oy / 2) * w;
        const uint8_t* rf = in + Far(oy, h) * w;
        uint8_t* dst = out + oy * ow;
        for (int ox = 0; ox < ow; ++ox) {
            const int xn = ox / 2;
            const int xf = Far(ox, w);
            dst[ox] = static_cast<uint8_t>((9 * rn[xn] + 3 * rn[xf] + 3 * rf[xn] + rf[xf] + 8) >> 4);
        }
    }
}

}  // namespace

int main()
{
    std::printf("320 x 240, pictures per second (best of 5 rounds)\n");
    const std::pair<const char*, testsupport::YccPicture> pictures[] = {
        {"test pattern", testsupport::TestPicture(Width, Height, 1)},
        {"smooth picture", SmoothPicture()},
    };
    for (const auto& [name, picture] : pictures) {
        const auto jpeg = testsupport::EncodeCameraJpeg(picture);
        const auto scan = testsupport::ScanData(jpeg);
        std::vector<uint8_t> y(Width * Height), cr(Width * Height), cb(Width * Height);

        const double ours = Rate([&] {
            auto decoder = viewer::picture::TSDImage::Create(scan.size(), Width, Height);
            std::copy(scan.begin(), scan.end(), decoder->Data().begin());
            if (decoder->Decode(y, cr, cb) != viewer::picture::TSDImage::Result::Ok)
                std::abort();
        });
        LibjpegYcc libjpeg;
        const double theirs = Rate([&] {
            if (!libjpeg.decode(jpeg))
                std::abort();
        });
        std::printf("%-15s (%zu scan bytes): TSDImage %8.0f/s, libjpeg-turbo %8.0f/s, ratio %.2f\n", name,
                    scan.size(), ours, theirs, ours / theirs);
    }

    const auto rgb = testsupport::TestPicture(Width, Height, 2);
    std::vector<uint8_t> out(4 * Width * Height);
    const double enlarge = Rate([&] {
        viewer::picture::TEnlarge e(2 * Width, 2 * Height, rgb.y, rgb.cb, rgb.cr);
        if (e.Run() != viewer::picture::TEnlarge::Result::Ok)
            std::abort();
    });
    const double bilinear = Rate([&] {
        for (const auto* plane : {&rgb.y, &rgb.cb, &rgb.cr})
            Bilinear2x(plane->data(), Width, Height, out.data());
    });
    std::printf("three planes to 640 x 480: TEnlarge %8.0f/s, bilinear %8.0f/s, ratio %.2f\n", enlarge, bilinear,
                enlarge / bilinear);
    return 0;
}
