// Fuzz target for what the status and device-information replies say about
// a camera: the first byte is the model the viewer knew before, the rest the
// reply.
#include <cstddef>
#include <cstdint>
#include <span>

#include "viewer/mainwindow/CameraModel.h"

using namespace viewer::mainwindow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> reply(data + 1, size - 1);
    const StatusModel model = DetectModel(reply, data[0]);
    if (!model.SetupAvailable && model.CameraModel != data[0])
        __builtin_trap();
    ReadStatusStates(reply);
    const DeviceInfo info = DecodeDeviceInfo(reply);
    if (info.FourChannelServer != !info.FirmwareHexText.isEmpty())
        __builtin_trap();
    return 0;
}
