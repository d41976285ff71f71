#pragma once

// The picture path's end for the fuzz targets that rebuild pictures.

#include <cstdint>

#include <QByteArray>

#include "viewer/link/ImageFragment.h"

namespace viewer::link {
class StoredJpegHeaders;
}

namespace fuzzsupport {

// The stored header files, written once into the scratch folder.
viewer::link::StoredJpegHeaders& StoredHeaders();

// Decodes a rebuilt picture and checks what the decoder promises of a
// picture it returns; returns whether it decoded.
bool Decode(const QByteArray& jpeg);

// The device a target's first input byte picks: bit 0 a third-generation
// camera, bit 1 a four-channel server, bits 2 and 3 the Duskhare kinds.
inline viewer::link::StampDevice DeviceFromByte(uint8_t b)
{
    return {.CameraModel = uint8_t(b & 1 ? viewer::link::StampDevice::ThirdGenerationModel : 0),
            .FourChannelServer = (b & 2) != 0,
            .DuskhareAC = (b & 4) != 0,
            .DuskhareB = (b & 8) != 0};
}

}  // namespace fuzzsupport
