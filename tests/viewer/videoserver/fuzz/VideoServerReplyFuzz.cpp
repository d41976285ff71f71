// Fuzz target for the replies the video-server dialogs read: every record
// they decode, read into the controls of each dialog variant.
#include <cstddef>
#include <cstdint>
#include <span>

#include "viewer/videoserver/VideoServerForms.h"
#include "viewer/videoserver/VideoServerRecords.h"

using namespace viewer::videoserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FormContext ctx;
    ctx.variant = static_cast<Variant>(data[0] % 3);
    ctx.gateway = (data[0] & 0x80) != 0;
    const std::span<const uint8_t> d(data + 1, size - 1);
    VideoServerControls c;
    ReadVideoSettings(VideoSettingsRecord::decode(d), c, ctx);
    ReadVideoNames(VideoNamesRecord::decode(d), c, ctx);
    ReadMacAddress(MacAddressRecord::decode(d), c);
    ReadNetworkSettings(d, c, ctx);
    ReadMailSettings(viewer::link::MailSettingsRecord::decode(d), c);
    (void)ReadStatus(viewer::link::StatusRecord::decode(d), c);
    // What was read must write back without trouble.
    std::vector<uint8_t> out(256, 0);
    WriteVideoSettings(c, ctx).encode(out);
    WriteNetworkSettings(c, ctx).encode(out);
    WriteMailSettings(c).encode(out);
    WriteScheduleClock(c).encode(out);
    return 0;
}
