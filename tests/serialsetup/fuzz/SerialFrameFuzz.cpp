// Picture frames from the serial line: any bytes, in data events of any
// size, through the collector and the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "serialsetup/DecodeFrame.h"
#include "serialsetup/FrameCollector.h"
#include "serialsetup/ImageFrame.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The stamp is drawn with a font, which needs the application.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "serial_frame_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    fuzzsupport::Cursor in(data, size);
    // Event sizes of 1 to 4096 bytes; picture codes around the valid ones.
    const size_t event = 1 + size_t(in.be16() % 4096);
    const uint8_t mode = in.u8();
    const uint8_t requestCode = uint8_t(0x3F + mode % 5);
    const bool queueFirst = mode & 0x80;
    serialsetup::FrameCollector collector;
    QSize lastSize;
    size_t fed = 0;
    size_t taken = 0;
    while (!in.empty()) {
        const auto bytes = in.take(event);
        fed += bytes.size();
        // Both ways in: queued first, or handed to the collect call.
        if (queueFirst)
            collector.append(bytes);
        for (auto step = collector.collect(queueFirst ? std::span<const uint8_t>() : bytes);
             step != serialsetup::FrameCollector::Step::NeedMore; step = collector.collect()) {
            if (step == serialsetup::FrameCollector::Step::Overflow) {
                FUZZ_CHECK(collector.dropped() == serialsetup::kMaxFrameSize);
                taken += collector.dropped();
                continue;
            }
            const auto frame = collector.frame();
            FUZZ_CHECK(frame.size() + 4 <= serialsetup::kMaxFrameSize);
            taken += frame.size() + 4;
            const auto decoded = serialsetup::DecodeFrame(frame, requestCode, lastSize);
            if (decoded.shown()) {
                FUZZ_CHECK(decoded.Picture.width() <= 2048 && decoded.Picture.height() <= 2048);
                lastSize = decoded.Size;
            }
            collector.startFrame();
        }
    }
    // Whatever was not part of a frame still waits in the buffer.
    FUZZ_CHECK(taken + size_t(collector.length()) == fed);
    return 0;
}
