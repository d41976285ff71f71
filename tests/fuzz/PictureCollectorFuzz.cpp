// A stream of received datagrams into the picture collector, as the viewer
// files them: the first fragment's frame starts a picture, a fragment of
// another frame starts the next one, and a completed picture is rebuilt
// with its stored header and decoded.
//
// Input: one byte picking the device (whether final fragments carry a
// stamp), then datagrams, each a two-byte big-endian length and its bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <QByteArray>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PictureSupport.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/link/TPic.h"

using namespace viewer::link;

namespace {

void Finish(const TPic& picture, char sizeCode)
{
    QByteArray stream;
    picture.WriteToStream(stream);
    FUZZ_CHECK(size_t(stream.size()) == picture.PayloadSize());
    const QByteArray jpeg = fuzzsupport::StoredHeaders().Rebuild(sizeCode, picture);
    const auto* entry = FindStoredJpegHeader(sizeCode);
    FUZZ_CHECK(size_t(jpeg.size()) == (entry ? size_t(entry->PayloadOffset) : 0) + picture.PayloadSize());
    FUZZ_CHECK(jpeg.endsWith(stream));
    fuzzsupport::Decode(jpeg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Cursor in(data, size);
    const StampDevice device = fuzzsupport::DeviceFromByte(in.u8());

    std::unique_ptr<TPic> picture;
    char sizeCode = 0;
    while (!in.empty()) {
        const auto datagram = in.take(in.be16());
        const auto header = ImageFragmentHeader::Parse(datagram);
        if (!header)
            continue;
        if (!picture || picture->FrameId() != header->FrameId) {
            picture = std::make_unique<TPic>(header->FrameId);
            sizeCode = header->SizeCode;
        }
        const size_t before = picture->FragmentCount();
        const auto added = picture->AddFragment(datagram, device);
        FUZZ_CHECK(picture->FragmentCount() == before + (added.Result == TPic::Filing::Filed ? 1 : 0));
        FUZZ_CHECK(!added.Stamp || (added.Result == TPic::Filing::Filed && header->IsFinal() && device.ReadsStamp()));
        FUZZ_CHECK(picture->FragmentCount() <= TPic::MaxFragments);
        FUZZ_CHECK(picture->PayloadSize() <= picture->FragmentCount() * ImageFragmentHeader::UnpaddedPayload);
        if (picture->IsComplete()) {
            FUZZ_CHECK(picture->Count() > 0 && size_t(picture->Count()) == picture->FragmentCount());
            Finish(*picture, sizeCode);
            picture.reset();
        }
    }
    return 0;
}
