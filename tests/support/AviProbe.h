#pragma once

#include <filesystem>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace testsupport {

// What ffprobe reads of an AVI file's first video stream.
struct AviProbe {
    bool ok = false;          // ffprobe read the file
    QString error;            // its complaint otherwise
    QString codecName;        // "mpeg4", "rawvideo", ...
    QString codecTag;         // "DIVX", ...
    QString pixelFormat;
    int width = 0;
    int height = 0;
    QString frameRate;        // r_frame_rate, "num/den"
    int frames = 0;           // frames decoded
    int packets = 0;
    int keyPackets = 0;
};
AviProbe probeAvi(const std::filesystem::path& path);

// num/den as a double ("50/7" is 7.142...).
double ratio(const QString& fraction);

// Every frame of the file decoded by ffmpeg to 8-bit grey, width x height each.
std::vector<QByteArray> decodeGrey(const std::filesystem::path& path, int width, int height);

// Every frame of the file as ffmpeg decodes it, in the stream's own pixel
// format, one frame after the other; empty when ffmpeg fails.
QByteArray decodeRaw(const std::filesystem::path& path);

// The test picture: the top-left quadrant white, the rest black; a pixel of
// `stamp` grey in the bottom-right corner makes pictures distinct.
QImage quadrantPicture(int width, int height, int stamp = 0,
                       QImage::Format format = QImage::Format_RGB888);

// Mean grey of a rectangle of one decoded frame.
double meanGrey(const QByteArray& frame, int width, int x0, int y0, int x1, int y1);

}  // namespace testsupport
