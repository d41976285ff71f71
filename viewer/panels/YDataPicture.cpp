/*
 * Turns an assembled camera picture stream into an image of twice its size. Show looks up the
 * layout for the size code, cuts out the entropy-coded data, decodes it to luma, Cr and Cb,
 * converts those to red, green and blue and has the enlarger write the pixels. The planes are
 * allocated once at the largest size, and the enlarger kept between pictures goes on reading from
 * them, so they must not be reallocated while it exists.
 */
#include "viewer/panels/YDataPicture.h"

#include <algorithm>

#include "viewer/picture/TEnlarge.h"
#include "viewer/picture/TSDImage.h"
#include "viewer/picture/YuvToRgb.h"

namespace viewer::panels {

namespace {

// Where the payload starts behind the two kinds of stored header.
constexpr size_t kSizedHeaderLength = 633;
constexpr size_t kBuiltInHeaderLength = 572;

constexpr uint8_t kScanHeader = 0xDA;

}  // namespace

// Show cuts its spans from the planes without a check of its own, so every size listed here has to
// fit in PlaneSize.
std::optional<YDataFormat> YDataFormatFor(char sizeCode)
{
    switch (sizeCode) {
    case '0':
        return YDataFormat{320, 240, kSizedHeaderLength, false};
    case '1':
        return YDataFormat{160, 120, kSizedHeaderLength, false};
    case '2':
        return YDataFormat{120, 96, kSizedHeaderLength, false};
    case 'A':
        return YDataFormat{320, 240, kBuiltInHeaderLength, true};
    case 'B':
        return YDataFormat{160, 120, kBuiltInHeaderLength, true};
    default:
        return std::nullopt;
    }
}

std::optional<std::span<const uint8_t>> YDataScan(std::span<const uint8_t> stream, const YDataFormat& format)
{
    // Without headers in the payload, a stream that ends exactly at the offset passes and yields
    // an empty scan, which Show refuses.
    if (stream.size() < format.PayloadOffset)
        return std::nullopt;
    size_t pos = format.PayloadOffset;
    if (format.HeadersInPayload) {
        // Marker segments up to the scan header; the decoder only reads
        // the entropy-coded data behind it.
        for (;;) {
            if (pos + 4 > stream.size() || stream[pos] != 0xFF)
                return std::nullopt;
            const uint8_t marker = stream[pos + 1];
            if (marker == 0xFF) {  // fill byte
                // Moves one byte on, so that the second 0xFF is tried as the start of a marker;
                // the bounds are tested again on the next pass.
                ++pos;
                continue;
            }
            // Big-endian, counting its own two bytes but not the marker: FF DB 00 43 gives 67, and
            // pos moves on by 69. A length below 2 is therefore malformed.
            const size_t length = (size_t(stream[pos + 2]) << 8) | stream[pos + 3];
            if (length < 2 || pos + 2 + length > stream.size())
                return std::nullopt;
            pos += 2 + length;
            if (marker == kScanHeader)
                break;
        }
    }
    return stream.subspan(pos);
}

YDataPicture::YDataPicture()
{
    for (auto& plane : YuvPlanes)
        plane.assign(PlaneSize, 0);
    for (auto& plane : RgbPlanes)
        plane.assign(PlaneSize, 0);
}

QImage YDataPicture::Show(std::span<const uint8_t> stream, char sizeCode)
{
    const std::optional<YDataFormat> format = YDataFormatFor(sizeCode);
    if (!format)
        return {};
    const std::optional<std::span<const uint8_t>> scan = YDataScan(stream, *format);
    if (!scan || scan->empty())
        return {};
    auto decoder = picture::TSDImage::Create(scan->size(), format->Width, format->Height);
    if (!decoder)
        return {};
    std::copy(scan->begin(), scan->end(), decoder->Data().begin());

    // The decoder writes every sample of a picture it decodes; one it does
    // not decode is not shown.
    const size_t pixels = size_t(format->Width) * format->Height;
    // A smaller picture fills the front of each plane: 160 x 120 takes 19200 of the 76800 bytes.
    const std::span<uint8_t> y(YuvPlanes[0].data(), pixels);
    const std::span<uint8_t> cr(YuvPlanes[1].data(), pixels);
    const std::span<uint8_t> cb(YuvPlanes[2].data(), pixels);
    if (decoder->Decode(y, cr, cb) != picture::TSDImage::Result::Ok)
        return {};
    decoder.reset();

    uint8_t* r = RgbPlanes[0].data();
    uint8_t* g = RgbPlanes[1].data();
    uint8_t* b = RgbPlanes[2].data();
    // Cb goes in before Cr here, while the planes are stored with Cr first.
    picture::YuvToRgbPlanes(y.data(), cb.data(), cr.data(), r, g, b, pixels);

    const int outWidth = 2 * format->Width;
    const int outHeight = 2 * format->Height;
    // With an unchanged size the enlarger already looks at the right planes, and a new picture
    // just needs another run.
    if (!m_enlarger || m_enlarger->OutWidth() != outWidth || m_enlarger->OutHeight() != outHeight)
        m_enlarger.emplace(outWidth, outHeight, std::span<const uint8_t>(r, pixels),
                           std::span<const uint8_t>(g, pixels), std::span<const uint8_t>(b, pixels), &m_memory);
    if (m_image.size() != QSize(outWidth, outHeight))
        m_image = QImage(outWidth, outHeight, QImage::Format_RGB32);
    // bits() gives a picture of its own when the last one is still held.
    auto* out = reinterpret_cast<uint32_t*>(m_image.bits());
    // The stride is passed in pixels, not bytes: a 640 pixel line of 2560 bytes gives 640.
    if (m_enlarger->RunToRgb32(out, size_t(m_image.bytesPerLine()) / sizeof(uint32_t)) !=
        picture::TEnlarge::Result::Ok)
        return {};
    return m_image;
}

}  // namespace viewer::panels
