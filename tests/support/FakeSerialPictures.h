#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "tests/support/FakeSerialCamera.h"

namespace testsupport {

// A frame that a camera should never send, for the reader's error paths.
enum class BadFrame {
    None,
    WrongToken,       // "DUNEL_NO"
    ZeroLength,       // stated payload length 0
    LengthTooLarge,   // stated length 0x40000
    LengthPastData,   // stated length 1000 bytes more than the payload
    MarkerInPayload,  // the end marker in the middle of the JPEG data
    CorruptJpeg,      // entropy-coded data replaced by noise
    HugeDimensions,   // a frame header declaring 40000 x 40000
    NoMarker,         // 300 KB of picture-like bytes and no end marker
    UnknownSizeCode,  // size code 0x43, the picture as usual
};

// The camera's picture frames: JPEG pictures made with libjpeg-turbo at the
// camera's parameters (Annex K tables, no optimised coding), cut to begin at
// their frame header, framed with the token, the header and the end marker.
struct SerialPictureOptions {
    bool markT = false;
    std::array<uint8_t, 7> stamp{0x04, 0x02, 0x25, 0x03, 0x13, 0x45, 0x30};  // BCD y m d wd h m s
    // Each byte takes 10 bit times of the line's rate, as on a real UART.
    bool paced = false;
    // The sizes of the writes the frame goes out in, the last one repeated
    // for the rest; each write `pieceGapMs` after the one before. Empty: one
    // write (or 256-byte writes when paced).
    std::vector<size_t> pieces;
    int pieceGapMs = 20;
    int seed = 0;
};

// The whole frame for picture code `code` (0x40 .. 0x42).
std::vector<uint8_t> SerialPictureFrame(uint8_t code, const SerialPictureOptions& options = {},
                                        BadFrame bad = BadFrame::None);
// The complete JPEG whose cut the frame carries.
std::vector<uint8_t> SerialPictureJpeg(uint8_t code, int seed = 0);

// Teaches a fake serial camera to answer picture requests in image mode.
class FakeSerialPictures {
public:
    explicit FakeSerialPictures(FakeSerialCamera& camera, SerialPictureOptions options = {});
    ~FakeSerialPictures();
    FakeSerialPictures(const FakeSerialPictures&) = delete;
    FakeSerialPictures& operator=(const FakeSerialPictures&) = delete;

    void setOptions(SerialPictureOptions options);
    // Bad frames for the next picture requests, in order.
    void addBadFrames(std::initializer_list<BadFrame> frames);
    // Picture requests answered so far.
    int framesSent() const;

private:
    std::vector<FakeSerialCamera::TimedPiece> answer(const SerialRequest& request, bool imageMode, int rate);

    FakeSerialCamera& m_camera;
    mutable std::mutex m_mutex;
    SerialPictureOptions m_options;
    std::deque<BadFrame> m_bad;
    int m_sent = 0;
};

}  // namespace testsupport
