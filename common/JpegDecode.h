#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace common {

// The largest picture side the programs decode. Cameras send at most
// 640 x 480; a frame header beyond this is taken as damage and refused
// before anything is allocated for it, which keeps one decode to a few tens
// of megabytes whatever a file or datagram declares.
constexpr int MaxJpegSide = 2048;

struct JpegDecodeResult {
    QImage Image;      // RGB888; null when decoding failed
    QString Error;     // why it failed
    int Warnings = 0;  // libjpeg's warnings (corrupt or truncated data)

    bool ok() const { return !Image.isNull(); }
};

// Decodes a complete JPEG stream of the kind the cameras send: baseline or
// extended sequential, 8-bit, Huffman-coded, one scan, one or three
// components, at most MaxJpegSide a side; anything else is refused before
// decoding. Damaged data fails instead of yielding a partly grey picture:
// libjpeg only warns about corrupt or truncated data, so any warning makes
// the result a failure too.
JpegDecodeResult DecodeJpeg(std::span<const uint8_t> data);
JpegDecodeResult DecodeJpeg(const QByteArray& data);

// The same decode straight into `image` as Format_RGB32, the form the
// screen takes without a conversion. Its pixels are reused when it already
// has the picture's size and format and shares them with no other image, so
// a caller that keeps one image for a stream of pictures allocates nothing
// per picture. False (and `error` says why) when decoding failed; the
// image may then be null or hold anything.
bool DecodeJpegInto(std::span<const uint8_t> data, QImage& image, QString* error = nullptr);

}  // namespace common
