// Writes an AVI file frame by frame for tests that kill a writer midway:
//   kestro_avi_child OUT --writer main|converter [--period MS | --fps N]
//                    [--codec divx|none] [--frames N] [--size WxH] [--size-change-at K]
// Prints "frame <k>" after each frame added, "error 0x..." on a failure and
// "closed" once the file is finished. Without --frames it writes until killed.
//
// Or converts an alarm recording as the viewer's converter does, for tests
// of two processes converting to one name:
//   kestro_avi_child --convert SOURCE [--hold]
// Prints "busy" when another writer holds the AVI file, else "frame <k>"
// after each frame and "converted <n>" at the end; with --hold it waits for
// a line on its input after the first frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QImage>

#include "tests/support/AviProbe.h"
#include "viewer/recording/AviWriter.h"
#include "viewer/recording/RecordingConverter.h"
#include "viewer/recording/TMyAVI.h"

using namespace viewer::recording;

namespace {

int fail(platform::AviResult code)
{
    std::printf("error 0x%08X\n", unsigned(code));
    std::fflush(stdout);
    return 1;
}

int convert(const std::string& source, bool hold)
{
    RecordingConverter converter(source);
    const RecordingConverter::Status status = converter.Open();
    if (status == RecordingConverter::Status::Busy) {
        std::printf("busy\n");
        return 0;
    }
    if (status != RecordingConverter::Status::Ready) {
        std::printf("error status %d\n", int(status));
        return 1;
    }
    int frames = 0;
    const auto outcome = converter.Convert(15, platform::CompressorSettings{}, [&](uint32_t) {
        std::printf("frame %d\n", ++frames);
        std::fflush(stdout);
        if (hold && frames == 1) {
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return false;
        }
        return true;
    });
    std::printf("converted %d\n", outcome.Frames);
    return outcome.Result == RecordingConverter::Status::Converted ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: kestro_avi_child OUT --writer main|converter [--period MS | --fps N] "
                 "[--codec divx|none] [--frames N] [--size WxH] [--size-change-at K]\n"
                 "       kestro_avi_child --convert SOURCE [--hold]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (std::strcmp(argv[1], "--convert") == 0 && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--hold") == 0)))
        return convert(argv[2], argc == 4);
    const std::string out = argv[1];
    std::string writer = "main";
    std::string codec = "none";
    int period = 250;
    int fps = 15;
    std::optional<long> frames;
    int width = 640;
    int height = 480;
    std::optional<long> sizeChangeAt;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--writer")
            writer = value;
        else if (option == "--period")
            period = std::atoi(value);
        else if (option == "--fps")
            fps = std::atoi(value);
        else if (option == "--codec")
            codec = value;
        else if (option == "--frames")
            frames = std::atol(value);
        else if (option == "--size") {
            if (std::sscanf(value, "%dx%d", &width, &height) != 2)
                return usage();
        } else if (option == "--size-change-at")
            sizeChangeAt = std::atol(value);
        else
            return usage();
    }
    if ((writer != "main" && writer != "converter") || (codec != "divx" && codec != "none"))
        return usage();

    const QImage full = testsupport::quadrantPicture(width, height);
    const QImage half = testsupport::quadrantPicture(std::max(2, width / 2), std::max(2, height / 2));
    auto pictureFor = [&](long k) -> const QImage& {
        return sizeChangeAt && k >= *sizeChangeAt ? half : full;
    };
    auto announce = [](long k) {
        std::printf("frame %ld\n", k);
        std::fflush(stdout);
    };
    auto pace = [&] {
        if (!frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };

    if (writer == "main") {
        AviWriterRecord* record = AviCreateFile(out, period, nullptr);
        if (!record)
            return fail(platform::AVIERR_FILEOPEN);
        for (long k = 1; !frames || k <= *frames; ++k) {
            const QImage& picture = pictureFor(k - 1);
            if (k == 1 && codec == "divx") {
                platform::CompressorSettings options{.handler = platform::fourCC('d', 'i', 'v', 'x')};
                if (const auto result = AviSetVideoCompression(record, &picture, &options, false, nullptr))
                    return AviClose(record), fail(result);
            }
            if (const auto result = AviAddFrame(record, &picture))
                return AviClose(record), fail(result);
            announce(k);
            pace();
        }
        AviClose(record);
    } else {
        auto avi = std::make_unique<TMyAVI>();
        avi->FrameRate = fps;
        avi->Width = width;
        avi->Height = height;
        if (const auto result = avi->OpenAVIFile(out, TMyAVI::CreateMode))
            return fail(result);
        if (codec == "divx") {
            if (const auto result = avi->SetCompressor({.handler = platform::fourCC('D', 'I', 'V', 'X')}))
                return fail(result);
        }
        for (long k = 1; !frames || k <= *frames; ++k) {
            if (const auto result = avi->WriteFrame(pictureFor(k - 1)))
                return fail(result);
            announce(k);
            pace();
        }
        avi.reset();
    }
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}
