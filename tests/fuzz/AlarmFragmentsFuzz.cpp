// Fuzz target for the collector of alarm-channel picture fragments. The
// input is a run of datagrams, each its block count (one byte, low five
// bits) and then that many 32-byte blocks.
#include <cstddef>
#include <cstdint>

#include "common/JpegHeaders.h"
#include "tests/fuzz/FuzzSupport.h"
#include "viewer/recording/AlarmPictureCollector.h"

using viewer::recording::AlarmPictureCollector;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 255 fragments at most, each adding at most 980 bytes.
    constexpr size_t MaxPicture = common::BuiltInJpegHeaderSize + 255 * (992 - 12);
    AlarmPictureCollector collector;
    fuzzsupport::Cursor input(data, size);
    while (!input.empty()) {
        const size_t length = 32u * (input.u8() & 0x1F);
        const auto datagram = input.take(length);
        if (length == 0 || datagram.size() < length)
            break;
        if (collector.Collect(datagram) == AlarmPictureCollector::Outcome::Assembled)
            FUZZ_CHECK(collector.Picture().size() <= MaxPicture);
    }
    return 0;
}
