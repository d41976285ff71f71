// Frames per second of the main window's AVI writer with the DivX options,
// against the ffmpeg command line encoding the same raw frames the same way
// (MPEG-4 Visual tagged DIVX, every frame intra, one thread, same quantiser).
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

// Distinct frames: a moving gradient with some noise, as a camera's would be.
std::vector<QByteArray> makeFrames()
{
    std::vector<QByteArray> frames;
    std::uint32_t seed = 1;
    for (int k = 0; k < Frames; ++k) {
        QByteArray frame(Width * Height * 3, Qt::Uninitialized);
        auto* p = reinterpret_cast<std::uint8_t*>(frame.data());
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                seed = seed * 1103515245 + 12345;
                const int noise = int(seed >> 28);
                *p++ = std::uint8_t((x + k * 3 + noise) & 0xff);
                *p++ = std::uint8_t((y + k + noise) & 0xff);
                *p++ = std::uint8_t(((x ^ y) + noise) & 0xff);
            }
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    const std::vector<QByteArray> frames = makeFrames();
    std::vector<QImage> pictures;
    for (const QByteArray& frame : frames)
        pictures.emplace_back(reinterpret_cast<const uchar*>(frame.constData()), Width, Height,
                              Width * 3, QImage::Format_BGR888);

    const auto start = std::chrono::steady_clock::now();
    AviWriterRecord* record = AviCreateFile(dir.filePath("ours.avi").toStdString(), 250, nullptr);
    if (!record) {
        std::printf("cannot create the AVI file\n");
        return 1;
    }
    platform::CompressorSettings options{.handler = platform::fourCC('d', 'i', 'v', 'x')};
    AviSetVideoCompression(record, &pictures.front(), &options, false, nullptr);
    for (const QImage& picture : pictures) {
        if (AviAddFrame(record, &picture) != 0) {
            std::printf("AviAddFrame failed\n");
            return 1;
        }
    }
    AviClose(record);
    const double ours =
        Frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("AviAddFrame (divx): %.1f frames/s\n", ours);

    {
        std::ofstream raw(dir.filePath("frames.bgr").toStdString(), std::ios::binary);
        for (const QByteArray& frame : frames)
            raw.write(frame.constData(), frame.size());
    }
    const double seconds = ffmpegRealTime({"-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-f",
                            "rawvideo", "-pix_fmt", "bgr24", "-s", "640x480", "-r", "4", "-i",
                            dir.filePath("frames.bgr"), "-c:v", "mpeg4", "-vtag", "DIVX", "-g",
                            "1", "-bf", "0", "-q:v", "5", "-threads", "1", "-y",
                            dir.filePath("theirs.avi")});
    if (seconds <= 0)
        return 1;
    const double theirs = Frames / seconds;
    std::printf("ffmpeg command line (mpeg4, DIVX, intra): %.1f frames/s\n", theirs);
    std::printf("ratio %.2f (goal at least 0.80)\n", ours / theirs);
    return 0;
}
