// A stream of received datagrams into the live picture loop, as the main
// window files them: pictures collected side by side per frame id, a
// completed one rebuilt and decoded, then it and every older one forgotten.
//
// Input: one byte picking the device (whether final fragments carry a
// stamp), then datagrams, each a two-byte big-endian length and its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PictureSupport.h"
#include "viewer/link/LivePictureLoop.h"

using namespace viewer::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Cursor in(data, size);
    const StampDevice device = fuzzsupport::DeviceFromByte(in.u8());
    fuzzsupport::StoredHeaders();  // writes the header files
    LivePictureLoop loop(fuzzsupport::ScratchFolder() / "headers");
    while (!in.empty()) {
        const auto datagram = in.take(in.be16());
        const auto header = ImageFragmentHeader::Parse(datagram);
        const auto filed = loop.File(datagram, device);
        FUZZ_CHECK(loop.Collecting() <= LivePictureLoop::MaxPictures);
        FUZZ_CHECK(!filed.Completed || header);
        if (!filed.Completed)
            continue;
        FUZZ_CHECK(filed.Completed->IsComplete() && filed.Completed->FrameId() == header->FrameId);
        try {
            fuzzsupport::Decode(loop.Rebuild(header->SizeCode, *filed.Completed));
        } catch (const JpegHeaderFileError&) {
            FUZZ_CHECK(false);
        }
        const auto before = loop.FrameIds();
        const auto at = std::find(before.begin(), before.end(), header->FrameId);
        loop.Release(filed.Completed);
        FUZZ_CHECK(loop.FrameIds() == std::vector<uint32_t>(at + 1, before.end()));
    }
    return 0;
}
