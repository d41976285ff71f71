// Fuzz target for the collector of alarm-channel picture fragments. The
// input is a run of datagrams, each its block count (one byte, low five
// bits) and then that many 32-byte blocks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/JpegHeaders.h"
#include "viewer/recording/AlarmPictureCollector.h"

using viewer::recording::AlarmPictureCollector;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AlarmPictureCollector collector;
    constexpr size_t MaxPicture = common::BuiltInJpegHeaderSize + 255 * (992 - 12);
    size_t at = 0;
    while (at < size) {
        const size_t length = 32u * (data[at++] & 0x1F);
        if (length == 0 || size - at < length)
            break;
        const auto outcome = collector.Collect(std::span<const uint8_t>(data + at, length));
        if (outcome == AlarmPictureCollector::Outcome::Assembled && collector.Picture().size() > MaxPicture)
            __builtin_trap();  // more than 255 fragments can carry
        at += length;
    }
    return 0;
}
