// Frames per second of the main window's AVI writer with the DivX options,
// against the ffmpeg command line encoding the same raw frames the same way
// (MPEG-4 Visual tagged DIVX, every frame intra, one thread, same quantiser).
// The frames are what the main window hands the writer: pictures decoded
// for the screen, 32 bits per pixel (QImage::Format_RGB32, bytes B, G, R,
// 0xFF in memory), which ffmpeg reads as bgra. The two take turns, round
// after round, and the best round of each is compared, so that other work on
// the machine cannot favour either side.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include "bench/FfmpegTime.h"
#include "viewer/recording/AviWriter.h"

using namespace viewer::recording;

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Frames = 300;
constexpr int Rounds = 5;

// Distinct frames: a moving gradient with some noise, as a camera's would be.
std::vector<QByteArray> makeFrames()
{
    std::vector<QByteArray> frames;
    std::uint32_t seed = 1;
    for (int k = 0; k < Frames; ++k) {
        QByteArray frame(Width * Height * 4, Qt::Uninitialized);
        auto* p = reinterpret_cast<std::uint8_t*>(frame.data());
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                seed = seed * 1103515245 + 12345;
                const int noise = int(seed >> 28);
                *p++ = std::uint8_t((x + k * 3 + noise) & 0xff);
                *p++ = std::uint8_t((y + k + noise) & 0xff);
                *p++ = std::uint8_t(((x ^ y) + noise) & 0xff);
                *p++ = 0xff;
            }
        frames.push_back(frame);
    }
    return frames;
}

// Frames per second of one recording through the writer; 0 when it fails.
double writeOnce(const std::filesystem::path& path, const std::vector<QImage>& pictures)
{
    const auto start = std::chrono::steady_clock::now();
    AviWriterRecord* record = AviCreateFile(path, 250, nullptr);
    if (!record) {
        std::printf("cannot create the AVI file\n");
        return 0;
    }
    platform::CompressorSettings options{.handler = platform::fourCC('d', 'i', 'v', 'x')};
    AviSetVideoCompression(record, &pictures.front(), &options, false, nullptr);
    for (const QImage& picture : pictures) {
        if (AviAddFrame(record, &picture) != 0) {
            std::printf("AviAddFrame failed\n");
            AviClose(record);
            return 0;
        }
    }
    AviClose(record);
    return Frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    const std::vector<QByteArray> frames = makeFrames();
    std::vector<QImage> pictures;
    for (const QByteArray& frame : frames)
        pictures.emplace_back(reinterpret_cast<const uchar*>(frame.constData()), Width, Height,
                              Width * 4, QImage::Format_RGB32);
    {
        std::ofstream raw(dir.filePath("frames.bgra").toStdString(), std::ios::binary);
        for (const QByteArray& frame : frames)
            raw.write(frame.constData(), frame.size());
    }
    const QStringList ffmpeg{"-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-f", "rawvideo",
                             "-pix_fmt", "bgra", "-s", "640x480", "-r", "4", "-i",
                             dir.filePath("frames.bgra"), "-c:v", "mpeg4", "-vtag", "DIVX", "-g", "1",
                             "-bf", "0", "-q:v", "5", "-threads", "1", "-filter_threads", "1", "-y",
                             dir.filePath("theirs.avi")};
    double ours = 0, theirs = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const double oursNow = writeOnce(dir.filePath("ours.avi").toStdString(), pictures);
        if (oursNow <= 0)
            return 1;
        const double seconds = ffmpegRealTime(ffmpeg);
        if (seconds <= 0)
            return 1;
        const double theirsNow = Frames / seconds;
        std::printf("round %d: AviAddFrame %.1f, ffmpeg %.1f frames/s\n", round, oursNow, theirsNow);
        ours = std::max(ours, oursNow);
        theirs = std::max(theirs, theirsNow);
    }
    std::printf("AviAddFrame (divx), best of %d: %.1f frames/s\n", Rounds, ours);
    std::printf("ffmpeg command line (mpeg4, DIVX, intra), best of %d: %.1f frames/s\n", Rounds, theirs);
    std::printf("ratio %.2f (goal at least 0.80)\n", ours / theirs);
    return 0;
}
