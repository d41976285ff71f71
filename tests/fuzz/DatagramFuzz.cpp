// One received datagram through the framing rule, the header view, the
// picture-fragment header and the stamp search, as a receiver reads it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/fuzz/FuzzSupport.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/ImageFragment.h"

using namespace viewer::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> datagram(data, size);

    const bool whole = IsWholeBlockPacket(datagram);
    // A whole packet is a non-zero number of full blocks, and the count in its header must account
    // for every byte received.
    if (whole) {
        FUZZ_CHECK(size % kBlockSize == 0 && size >= kBlockSize && size <= kMaxDatagram);
        const DatagramHeader header(datagram);
        FUZZ_CHECK(size_t(header.blockCount()) * kBlockSize == size);
        (void)header.kind();
        (void)header.sub();
        (void)header.code();
        (void)header.padCount();
        (void)header.alarmChannel();
        (void)header.isYData();
        // Has to follow the accessor calls: their results are dropped, and this shows that none of
        // them read outside the datagram.
        FUZZ_CHECK(header.reader.ok());
    }

    const auto fragment = ImageFragmentHeader::Parse(datagram);
    if (!fragment)
        return 0;
    // A fragment may be parsed only from a datagram that also passed the framing rule.
    FUZZ_CHECK(whole);
    FUZZ_CHECK(fragment->Length == size);
    // The payload lies inside the datagram, behind the header.
    FUZZ_CHECK(fragment->PayloadLength <= ImageFragmentHeader::UnpaddedPayload);
    FUZZ_CHECK(!fragment->IsPadded() || ImageFragmentHeader::PayloadOffset + fragment->PayloadLength <= size);

    ImageStamp stamp;
    // The stamp's fields are used only after Found.
    if (ImageStamp::Find(datagram, stamp) == ImageStamp::Search::Found) {
        FUZZ_CHECK(stamp.CameraName.size() <= ImageStamp::NameWidth);
        (void)stamp.TimeText();
        (void)stamp.TriggerInputs();
        // Kind 0 sets none of the three flags and kinds 1 to 3 set one each, so the same stamp is
        // formatted for four device variants.
        for (int kind = 0; kind < 4; ++kind) {
            const StampDevice device{.CameraModel = StampDevice::ThirdGenerationModel,
                                     .FourChannelServer = kind == 1,
                                     .DuskhareAC = kind == 2,
                                     .DuskhareB = kind == 3};
            const QString line = stamp.OverlayText(device, QStringLiteral("caption"));
            // An invalid time must blank the whole line, even though a caption was passed.
            FUZZ_CHECK(line.isEmpty() == !stamp.TimeIsValid());
        }
    }
    return 0;
}
