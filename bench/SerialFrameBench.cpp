// Cost of turning a serial picture frame into a shown picture: the frame
// collector fed in data events of 1, 64 and 4096 bytes plus the decode with
// its time stamp, against libjpeg-turbo decoding the same complete JPEG to
// RGB alone. Both paths run in the same run, alternating; the median of the
// rounds is printed. Only prints; nothing is asserted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <QGuiApplication>

#include "bench/PlainJpegDecode.h"
#include "serialsetup/DecodeFrame.h"
#include "serialsetup/FrameCollector.h"
#include "tests/support/FakeSerialPictures.h"

namespace {

using bench::median;
using bench::plainDecode;

// Collects the frame from events of `chunk` bytes, then decodes it.
size_t collectAndDecode(serialsetup::FrameCollector& collector, const std::vector<uint8_t>& frame, size_t chunk,
                        uint8_t code)
{
    collector.startFrame();
    size_t sink = 0;
    for (size_t at = 0; at < frame.size(); at += chunk) {
        const auto event = std::span(frame).subspan(at, std::min(chunk, frame.size() - at));
        if (collector.collect(event) == serialsetup::FrameCollector::Step::FrameReady) {
            const auto decoded = serialsetup::DecodeFrame(collector.frame(), code, {});
            sink += size_t(decoded.Picture.sizeInBytes());
        }
    }
    return sink;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the stamp's font
    constexpr int Frames = 6;
    constexpr int Rounds = 11;
    std::printf("Per frame, median of %d rounds. plain: libjpeg-turbo decodes the complete JPEG to RGB;\n"
                "events N: the collector fed N bytes per data event, then the decode with its time stamp;\n"
                "ratio = events / plain (goal: at most 1.3).\n\n",
                Rounds);
    std::printf("%-8s %8s %10s %12s %7s %12s %7s %12s %7s\n", "size", "bytes", "plain us", "events 1 us", "ratio",
                "events 64 us", "ratio", "events 4096", "ratio");
    serialsetup::FrameCollector collector;
    size_t sink = 0;
    for (uint8_t code : {uint8_t(0x41), uint8_t(0x40)}) {
        std::vector<std::vector<uint8_t>> jpegs, frames;
        size_t bytes = 0;
        for (int seed = 0; seed < Frames; ++seed) {
            jpegs.push_back(testsupport::SerialPictureJpeg(code, seed));
            frames.push_back(testsupport::SerialPictureFrame(code, {.seed = seed}));
            bytes += frames.back().size();
            if (collectAndDecode(collector, frames.back(), 4096, code) == 0) {
                std::fprintf(stderr, "frame %02X/%d does not decode\n", code, seed);
                return 1;
            }
        }
        const double once = bench::microsecondsPerItem(1, jpegs.size(), [&](size_t i) { plainDecode(jpegs[i]); });
        const int repeats = std::max(1, int(20000.0 / (once * Frames)));
        std::vector<double> plain;
        std::vector<double> ours[3];
        const size_t chunks[3] = {1, 64, 4096};
        for (int round = 0; round < Rounds; ++round) {
            plain.push_back(bench::microsecondsPerItem(repeats, jpegs.size(), [&](size_t i) { sink += plainDecode(jpegs[i]); }));
            for (int c = 0; c < 3; ++c)
                ours[c].push_back(bench::microsecondsPerItem(repeats, frames.size(), [&](size_t i) {
                    sink += collectAndDecode(collector, frames[i], chunks[c], code);
                }));
        }
        const double p = median(plain);
        std::printf("%-8s %8zu %10.0f", code == 0x40 ? "640x480" : "320x240", bytes / Frames, p);
        for (auto& o : ours) {
            const double m = median(o);
            std::printf(" %12.0f %7.2f", m, m / p);
        }
        std::printf("\n");
    }
    return sink == 0 ? 1 : 0;
}
