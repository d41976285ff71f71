#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include <QImage>

#include "viewer/picture/TEnlarge.h"

namespace viewer::panels {

// Where a picture of one size code is laid out in the assembled picture
// stream (stored header, then the camera's payload).
struct YDataFormat {
    int Width = 0;
    int Height = 0;
    size_t PayloadOffset = 0;
    // The payload still starts with the camera's frame and scan headers.
    bool HeadersInPayload = false;
};

// The Y-data layout of a size code; none for "@" and for codes that have no
// Y-data display.
std::optional<YDataFormat> YDataFormatFor(char sizeCode);

// The entropy-coded data of an assembled picture: what follows the payload
// offset and, where the camera sends them, its marker segments up to and
// including the scan header. None when the stream ends before that or a
// segment is broken.
std::optional<std::span<const uint8_t>> YDataScan(std::span<const uint8_t> stream, const YDataFormat& format);

// The viewer's own display path for camera pictures: its scan decoder, the
// colour conversion and the two-times enlarger, giving an image twice the
// picture's size. Keeps its planes between pictures.
class YDataPicture {
public:
    YDataPicture();

    // The picture of `stream` for `sizeCode`, twice its size; a null image
    // when the size code has no Y-data display or the picture does not
    // decode.
    QImage Show(std::span<const uint8_t> stream, char sizeCode);

    // Luma, Cr and Cb as decoded, and red, green and blue before the
    // enlargement, each up to 320 x 240 bytes row by row.
    static constexpr size_t PlaneSize = 320 * 240;
    std::array<std::vector<uint8_t>, 3> YuvPlanes;
    std::array<std::vector<uint8_t>, 3> RgbPlanes;

private:
    // The enlarger's planes and the image come back for every picture:
    // kept, they cost no fresh pages each time.
    std::pmr::unsynchronized_pool_resource m_memory{
        std::pmr::pool_options{.max_blocks_per_chunk = 4, .largest_required_pool_block = 4 << 20}};
    // Kept for the next picture of the same size, with its planes.
    std::optional<picture::TEnlarge> m_enlarger;
    QImage m_image;
};

}  // namespace viewer::panels
