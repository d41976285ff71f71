// Cost of turning a camera's fragments into a shown picture: rebuilding the
// JPEG stream (stored header + payload of every fragment) and decoding it,
// against libjpeg-turbo decoding the camera's complete JPEG alone. The same
// pictures go through both paths in the same run, alternating, and the
// median of the rounds is printed. Only prints; nothing is asserted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/PlainJpegDecode.h"
#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/link/TPic.h"

namespace {

using bench::median;

using bench::plainDecode;

// Averages over repeats × pictures calls, so one sample is the mean cost of a picture and not the
// time of a single decode.
template <typename F>
double microsecondsPerPicture(int repeats, size_t pictures, F&& f)
{
    return bench::microsecondsPerItem(repeats, pictures, std::forward<F>(f));
}

}  // namespace

int main()
{
    // The process id in the name gives two runs at the same time separate folders, so the removal
    // at the end of one does not take the other's header files.
    const auto folder = std::filesystem::temp_directory_path() / ("kestro-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (!common::WriteJpegHeaderFiles(folder)) {
        std::fprintf(stderr, "cannot write the header files into %s\n", folder.c_str());
        return 1;
    }
    viewer::link::StoredJpegHeaders headers(folder);
    const viewer::link::StampDevice device{0xA1, false, false, false};
    constexpr int Pictures = 8;
    // Odd, so that median() picks a true middle: index 15 / 2 = 7 of the sorted samples has seven
    // on either side.
    constexpr int Rounds = 15;

    std::printf("Per picture, median of %d rounds. plain: libjpeg-turbo decodes the camera's complete JPEG;\n"
                "decode: our decode function on that JPEG; rebuild+decode: stored header + fragments, then\n"
                "our decode; ratio = rebuild+decode / plain (goal: at most 1.15).\n\n",
                Rounds);
    std::printf("%-5s %-8s %9s %10s %10s %15s %11s %7s\n", "code", "size", "bytes", "plain us", "decode us",
                "rebuild+dec us", "rebuild us", "ratio");
    for (char code : {'0', '1', '2', 'A', 'B'}) {
        std::vector<testsupport::CameraPicture> originals;
        std::vector<viewer::link::TPic> pics;
        size_t bytes = 0;
        for (int seed = 0; seed < Pictures; ++seed) {
            originals.push_back(testsupport::EncodeCameraPicture(code, seed));
            bytes += size_t(originals.back().Jpeg.size());
            pics.emplace_back(1);
            for (const auto& d : testsupport::SplitIntoFragments(originals.back()))
                pics.back().AddFragment({reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size())}, device);
            // The rebuilt stream must equal the camera's JPEG byte for byte before anything is
            // timed. Otherwise the paths would decode different data and the ratio would mean
            // nothing.
            if (!pics.back().IsComplete() || headers.Rebuild(code, pics.back()) != originals.back().Jpeg) {
                std::fprintf(stderr, "picture %c/%d does not rebuild\n", code, seed);
                return 1;
            }
        }
        // About 20 ms per sample.
        const double once = microsecondsPerPicture(1, pics.size(), [&](size_t i) { plainDecode(originals[i].Jpeg); });
        // One pass over the pictures takes once * 8 microseconds: at 500 us a picture that is
        // 4000, giving 5 repeats. A pass longer than 20 ms would truncate to 0, hence the floor of
        // 1. The count comes from the plain decode and serves all four measurements, so the slower
        // ones take longer samples.
        const int repeats = std::max(1, int(20000.0 / (once * Pictures)));

        std::vector<double> plain, decodeOnly, ours, rebuildOnly;
        // Collects something from every timed result and is read after the rounds, so the compiler
        // cannot drop the work as unused.
        size_t sink = 0;
        for (int round = 0; round < Rounds; ++round) {
            // All four measurements take their turn within each round, so a change in the
            // machine's load falls on them alike.
            plain.push_back(microsecondsPerPicture(repeats, pics.size(), [&](size_t i) {
                sink += plainDecode(originals[i].Jpeg);
            }));
            decodeOnly.push_back(microsecondsPerPicture(repeats, pics.size(), [&](size_t i) {
                sink += size_t(common::DecodeJpeg(originals[i].Jpeg).Image.sizeInBytes());
            }));
            // The rebuild sits inside the timed call, so building the joined stream counts toward
            // the ratio.
            ours.push_back(microsecondsPerPicture(repeats, pics.size(), [&](size_t i) {
                sink += size_t(common::DecodeJpeg(headers.Rebuild(code, pics[i])).Image.sizeInBytes());
            }));
            rebuildOnly.push_back(microsecondsPerPicture(repeats, pics.size(), [&](size_t i) {
                sink += size_t(headers.Rebuild(code, pics[i]).size());
            }));
        }
        const QSize size = testsupport::CameraPictureSize(code);
        const double p = median(plain), o = median(ours);
        // The size printed is the mean over the eight pictures, rounded down by the integer
        // division.
        std::printf("%-5c %3dx%-4d %9zu %10.1f %10.1f %15.1f %11.2f %7.3f\n", code, size.width(), size.height(),
                    bytes / Pictures, p, median(decodeOnly), o, median(rebuildOnly), o / p);
        if (sink == 0)
            std::printf("(nothing decoded)\n");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
