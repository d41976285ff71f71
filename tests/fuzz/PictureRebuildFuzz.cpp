// A camera's picture data behind its stored header, decoded: the size code
// byte picks the header, the rest is what the fragments carried. The data
// is filed as whole fragments, so every input reaches the decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PictureSupport.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/link/TPic.h"

using namespace viewer::link;

namespace {

// A padded fragment datagram of `payload`, 980 bytes at most.
std::vector<uint8_t> Fragment(std::span<const uint8_t> payload, uint16_t number, bool last, char sizeCode)
{
    const size_t blocks = (ImageFragmentHeader::PayloadOffset + payload.size() + 1 + kBlockSize - 1) / kBlockSize;
    std::vector<uint8_t> d(std::min(blocks * kBlockSize, kMaxDatagram), 0);
    d[0] = uint8_t(Block::PadFlag | (d.size() / kBlockSize));
    d[1] = uint8_t(last ? (number == 1 ? FragmentKind::Single : FragmentKind::Final)
                        : (number == 1 ? FragmentKind::First : FragmentKind::Middle));
    d[2] = uint8_t(number >> 8);
    d[3] = uint8_t(number);
    d[7] = 1;  // frame 1
    d[8] = uint8_t(sizeCode);
    std::copy(payload.begin(), payload.end(), d.begin() + ImageFragmentHeader::PayloadOffset);
    const size_t pad = d.size() - ImageFragmentHeader::PayloadOffset - payload.size();
    d.back() = uint8_t(pad);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Cursor in(data, size);
    static const char codes[] = {'0', '1', '2', '@', 'A', 'B', 'Z'};
    const char sizeCode = codes[in.u8() % sizeof codes];
    // One padded fragment holds at most 979 bytes: the pad count needs one.
    constexpr size_t perFragment = ImageFragmentHeader::UnpaddedPayload - 1;
    if (in.left() > perFragment * TPic::MaxFragments)
        return 0;

    TPic picture(1);
    uint16_t number = 0;
    do {
        const auto payload = in.take(perFragment);
        const auto d = Fragment(payload, ++number, in.empty(), sizeCode);
        FUZZ_CHECK(picture.AddFragment(d, StampDevice{}).Result == TPic::Filing::Filed);
    } while (!in.empty());
    FUZZ_CHECK(picture.IsComplete());

    const QByteArray jpeg = fuzzsupport::StoredHeaders().Rebuild(sizeCode, picture);
    fuzzsupport::Decode(jpeg);
    return 0;
}
