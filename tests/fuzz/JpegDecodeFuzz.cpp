// Any bytes handed to the JPEG decode wrapper, as a file or a rebuilt
// picture reaches it.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "tests/fuzz/PictureSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
