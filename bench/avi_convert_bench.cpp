// avi_convert_bench                 pictures per second of the recording
//                                   converter against the ffmpeg command line
// avi_convert_bench --convert FILE [--fps N] [--codec divx|none]
//
// The first form converts a 300-picture alarm recording of 'A' pictures to
// DivX at 15 fps with the converter's class and has the ffmpeg command line
// decode the same JPEG pictures and encode them to 640x480 (neighbour
// scaling) MPEG-4 Visual tagged DIVX, every frame intra, one thread, the
// same quantiser. The two take turns, round after round, and the best round
// of each is compared, so that other work on the machine cannot favour
// either side. Its last line is the ratio of the two bests.
//
// The second form converts FILE exactly as the browser's converter form
// does (same class, same output name) and prints "output <path>",
// "frames <n>" and, when damage stopped it, "stopped <reason>". It exits 1
// when it refuses the file or the AVI fails, 2 on a bad command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/LockedFile.h"
#include "tests/support/CameraPictures.h"
#include "bench/FfmpegTime.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingConverter.h"

using namespace viewer::recording;

namespace {

constexpr int Pictures = 300;
constexpr int Rate = 15;
constexpr int Rounds = 5;

int usage()
{
    std::fprintf(stderr, "usage: avi_convert_bench [--convert FILE [--fps N] [--codec divx|none]]\n");
    return 2;
}

platform::CompressorSettings codec(const std::string& name)
{
    platform::CompressorSettings settings;
    if (name == "divx")
        settings.handler = platform::fourCC('D', 'I', 'V', 'X');
    return settings;
}

// 0: converted; 1: refused or the AVI failed.
int convert(const std::filesystem::path& file, int fps, const platform::CompressorSettings& settings,
            bool quiet = false)
{
    RecordingConverter converter(file);
    switch (converter.Open()) {
    case RecordingConverter::Status::Ready:
        break;
    case RecordingConverter::Status::SameFile:
        std::fprintf(stderr, "refused: the AVI file would be the recording itself\n");
        return 1;
    default:
        std::fprintf(stderr, "refused: File is recording, please choose other!\n");
        return 1;
    }
    const RecordingConverter::Outcome outcome = converter.Convert(fps, settings);
    if (!quiet) {
        std::printf("output %s\n", converter.Output().c_str());
        std::printf("frames %d\n", outcome.Frames);
        if (!outcome.Stopped.isEmpty())
            std::printf("stopped %s\n", outcome.Stopped.toUtf8().constData());
    }
    if (outcome.Result == RecordingConverter::Status::AviFailed) {
        std::fprintf(stderr, "%s\n", outcome.Error.toUtf8().constData());
        return 1;
    }
    return 0;
}

int benchmark()
{
    QTemporaryDir dir;
    const std::filesystem::path recording = dir.filePath("bench.dat").toStdString();
    {
        RecordFileWriter writer(platform::LockedFile::createExclusive(recording));
        RecordFileHeader header;
        header.StartTime = "2024-03-05-14-07-09";
        writer.Start(header);
        for (int k = 0; k < Pictures; ++k) {
            const QByteArray jpeg = testsupport::EncodeCameraPicture('A', k % 30).Jpeg;
            const auto* bytes = reinterpret_cast<const uint8_t*>(jpeg.constData());
            writer.WritePicture(1, 'A', "2024-03-05-14-07-10", {bytes, size_t(jpeg.size())});
            std::ofstream(dir.filePath(QString("pic%1.jpg").arg(k, 3, 10, QChar('0'))).toStdString(),
                          std::ios::binary)
                .write(jpeg.constData(), jpeg.size());
        }
        if (!writer.Finish({"Bench", "Bench", 1, "2024-03-05-14-07-29", 20})) {
            std::printf("cannot write the recording: %s\n", writer.Error().c_str());
            return 1;
        }
    }

    const QStringList ffmpeg{"-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-framerate",
                             QString::number(Rate), "-i", dir.filePath("pic%03d.jpg"), "-vf",
                             "scale=640:480:flags=neighbor", "-c:v", "mpeg4", "-vtag", "DIVX", "-g", "1",
                             "-bf", "0", "-q:v", "5", "-threads", "1", "-filter_threads", "1", "-y",
                             dir.filePath("theirs.avi")};
    double ours = 0, theirs = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (convert(recording, Rate, codec("divx"), true) != 0)
            return 1;
        const double oursNow =
            Pictures / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = ffmpegRealTime(ffmpeg);
        if (seconds <= 0)
            return 1;
        const double theirsNow = Pictures / seconds;
        std::printf("round %d: RecordingConverter %.1f, ffmpeg %.1f pictures/s\n", round, oursNow, theirsNow);
        ours = std::max(ours, oursNow);
        theirs = std::max(theirs, theirsNow);
    }
    std::printf("RecordingConverter (divx), best of %d: %.1f pictures/s\n", Rounds, ours);
    std::printf("ffmpeg command line (jpeg in, mpeg4 DIVX intra out), best of %d: %.1f pictures/s\n", Rounds,
                theirs);
    std::printf("ratio %.2f (goal at least 0.80)\n", ours / theirs);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 1)
        return benchmark();
    if (std::strcmp(argv[1], "--convert") != 0 || argc < 3)
        return usage();
    int fps = Rate;
    std::string codecName = "divx";
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc)
            return usage();
        if (std::strcmp(argv[i], "--fps") == 0) {
            fps = std::atoi(argv[i + 1]);
            if (fps < 1 || fps > 15)
                return usage();
        } else if (std::strcmp(argv[i], "--codec") == 0) {
            codecName = argv[i + 1];
            if (codecName != "divx" && codecName != "none")
                return usage();
        } else {
            return usage();
        }
    }
    return convert(argv[2], fps, codec(codecName));
}
