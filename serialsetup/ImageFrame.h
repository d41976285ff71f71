#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <QByteArray>
#include <QSize>
#include <QString>

namespace serialsetup {

// Picture codes of a picture request; the camera answers with the same code
// as the frame's size code.
constexpr uint8_t kPicture640x480 = 0x40;
constexpr uint8_t kPicture320x240 = 0x41;
constexpr uint8_t kPicture160x120 = 0x42;

// Ends every picture frame. Nothing escapes it inside the JPEG data, so a
// payload that happens to hold these bytes ends its frame early.
inline const QByteArray FrameEndMarker = QByteArrayLiteral("+-*/");

constexpr size_t kFrameHeaderSize = 34;
constexpr uint32_t kMaxPayloadLength = 0x3FFFF;
// The largest valid frame, marker included: what the collector must hold.
constexpr size_t kMaxFrameSize = kFrameHeaderSize + kMaxPayloadLength + 4;

// The bytes of a picture request: "AT+R", the picture code, two zeros, CR.
QByteArray PictureRequest(uint8_t code);

// The picture size of a size code; an invalid size for any other code.
QSize PictureSizeOf(uint8_t sizeCode);

// "2004/02/25 Wed. 13:45:30" from the seven BCD bytes year, month, day,
// weekday (1 Monday .. 7 Sunday), hour, minute, second. Each byte is written
// as two hex digits, so BCD reads as decimal; an unknown weekday leaves its
// name out (two spaces remain).
QString TimeStampText(const std::array<uint8_t, 7>& stamp);

// One picture frame as collected up to its end marker: token, header, then
// the payload that continues the built-in JPEG header from its frame header
// on. Every field is read through a bounds check: a short frame yields
// nothing rather than bytes from beyond it.
class ImageFrame {
public:
    // `bytes` is what came before the end marker; the view keeps no copy.
    explicit ImageFrame(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    // The acknowledgement token, byte for byte (upper case).
    bool hasToken() const;
    std::optional<uint8_t> sizeCode() const;
    // The 'T' mark.
    bool marked() const;
    std::optional<std::array<uint8_t, 7>> timeStamp() const;
    // The stated payload length, valid or not.
    std::optional<uint32_t> statedLength() const;
    // The payload when its length is valid (1 .. kMaxPayloadLength) and that
    // many bytes came after the header; nothing otherwise.
    std::optional<std::span<const uint8_t>> payload() const;

    std::span<const uint8_t> bytes() const { return m_bytes; }

private:
    std::optional<uint8_t> byteAt(size_t offset) const;

    std::span<const uint8_t> m_bytes;
};

}  // namespace serialsetup
