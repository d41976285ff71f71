// Fuzz target for the readers of recording files. The first byte picks the
// reader (alarm recording, image data as plain records, image data by the
// kind its year names, the recording browser's description by the kind the
// header tells), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/LangFile.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingBrowser.h"
#include "viewer/recording/RecordingSource.h"

using namespace viewer::recording;

namespace {

template <typename Reader>
void readAll(Reader& reader)
{
    while (auto record = reader.Next()) {
        if (!reader.ReadPicture(*record))
            __builtin_trap();  // Next promised the bytes are there
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const MemorySource source(std::span(data + 1, size - 1));
    switch (data[0] % 4) {
    case 0: {
        RecordFileReader reader(source);
        readAll(reader);
        break;
    }
    case 1: {
        ImageDataReader reader(source, ImageDataLayout::Records);
        readAll(reader);
        break;
    }
    case 2: {
        ImageDataReader reader(source, ImageDataLayout::KindOfYear);
        readAll(reader);
        break;
    }
    default: {
        static const common::LangFile noTexts(std::filesystem::path("/nonexistent/Kestro_AP_Lang.ini"));
        DescribeRecording(source, noTexts);
        break;
    }
    }
    return 0;
}
