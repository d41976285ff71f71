#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace serialsetup {

// What a picture window does with one collected frame.
struct DecodedFrame {
    enum class Outcome {
        NotAPictureRequest,  // the last request asked for no picture: nothing changes
        WrongToken,          // not a picture frame: nothing changes
        NoPicture,           // size and mark apply, the picture stays as it was
        Undecodable,         // the JPEG data failed: size and mark apply, the picture stays
        Picture,             // Picture holds the stamped picture
    };
    Outcome Result = Outcome::NotAPictureRequest;
    QSize Size;         // the picture size from now on (the last one for an unknown size code)
    QPoint Placement;   // where the picture sits in the 640 x 480 picture area
    bool Marked = false;  // the status bar shows "T"
    QImage Picture;     // RGB32, with the time stamp drawn in
    QString StampText;
    QString Error;      // why the JPEG data failed

    bool shown() const { return Result == Outcome::Picture; }
};

// Decodes the bytes before a frame's end marker: the built-in JPEG header
// followed by the payload, with the frame's time stamp drawn in white at
// x = 0, y = height - 15. `requestCode` is the code of the last request,
// `lastSize` the size the previous frames gave (invalid before the first
// known size code).
DecodedFrame DecodeFrame(std::span<const uint8_t> frame, uint8_t requestCode, QSize lastSize);

// Draws the time-stamp text with its top at y (the picture's own coordinates).
void DrawTimeStamp(QImage& picture, const QString& text, int y);

}  // namespace serialsetup
