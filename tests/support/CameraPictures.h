#pragma once

// Camera pictures as the cameras make and send them: JPEG pictures coded
// with libjpeg-turbo at the cameras' parameters (Annex K tables unscaled,
// Y sampled 2x1, baseline, no restarts), with the stored header cut off and
// the rest split into fragment datagrams. Used by the fake camera and by the
// tests of the picture path.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace testsupport {

inline constexpr std::array<char, 6> AllSizeCodes{'0', '1', '2', '@', 'A', 'B'};

// The picture size of a size code; an invalid size for other codes.
QSize CameraPictureSize(char sizeCode);

// A deterministic picture with gradients and fine detail.
QImage TestPattern(QSize size, int seed = 0);

struct CameraPicture {
    char SizeCode = 0;
    QByteArray Jpeg;       // the complete picture, as the viewer must rebuild it
    int HeaderLength = 0;  // the stored header the camera leaves out: 633 or 572

    // What the camera sends of it.
    QByteArray Payload() const { return Jpeg.mid(HeaderLength); }
};

// Codes `image` (scaled to the size code's size when it differs). Throws
// std::runtime_error when libjpeg-turbo's tables or headers do not match
// the stored ones, which would make the split meaningless.
CameraPicture EncodeCameraPicture(char sizeCode, const QImage& image);
CameraPicture EncodeCameraPicture(char sizeCode, int seed = 0);

// The 41 bytes that follow the stamp marker A5 A5 A5 A5.
struct StampFields {
    std::array<uint8_t, 7> Clock{0x25, 0x01, 0x02, 0x04, 0x10, 0x20, 0x30};  // BCD y m d wd h m s
    uint8_t TriggerA = 0;
    uint8_t TriggerB = 0;
    uint8_t TriggerC = 0xFF;
    std::string CameraName = "Camera";
    uint8_t ChannelByte = 0;
};
QByteArray MakeStamp(const StampFields& fields);

struct FragmentOptions {
    uint32_t FrameId = 1;
    uint8_t AlarmByte = 0;
    // Put behind the marker after the final fragment's payload; none when
    // empty. When it does not fit there, the last data goes into a padded
    // middle fragment and the final fragment carries the stamp alone.
    QByteArray Stamp;
};

// The fragment datagrams of a payload in sending order, as a camera sends
// them: 992-byte unpadded fragments of 980 data bytes, then a padded final
// fragment (unpadded when its data fills it exactly).
std::vector<QByteArray> SplitIntoFragments(const QByteArray& payload, char sizeCode,
                                           const FragmentOptions& options = {});
std::vector<QByteArray> SplitIntoFragments(const CameraPicture& picture, const FragmentOptions& options = {});

// The datagrams of a picture for a fake camera to send.
std::vector<QByteArray> CameraPictureDatagrams(char sizeCode, uint32_t frameId, int seed = 0,
                                               const QByteArray& stamp = {});

// Fragments picked by fragment number (1 = the first sent) in the order
// given: a number left out is dropped, one named twice is duplicated.
std::vector<QByteArray> Arrange(const std::vector<QByteArray>& fragments, std::initializer_list<int> numbers);
std::vector<QByteArray> Arrange(const std::vector<QByteArray>& fragments, const std::vector<int>& numbers);
// The same fragments in a pseudo-random order.
std::vector<QByteArray> Shuffled(std::vector<QByteArray> fragments, unsigned seed);

// The marker segments of a JPEG stream up to and including its scan header.
struct JpegSegment {
    uint8_t Marker = 0;
    QByteArray Bytes;  // from the 0xFF on
};
std::vector<JpegSegment> JpegSegmentsUpToScan(const QByteArray& jpeg);

}  // namespace testsupport
