/*
 * Builds the request for a picture and reads the fields of the frame that answers it. The readers
 * share one borrowed byte view and fixed header offsets, and since they change nothing they can be
 * called in any order. The bytes must outlive the frame object and the spans it returns.
 */
#include "serialsetup/ImageFrame.h"

#include <algorithm>

#include "serialsetup/SerialLink.h"

namespace serialsetup {

namespace {

constexpr size_t kSizeCodeAt = 8;
constexpr size_t kMarkAt = 10;
constexpr size_t kStampAt = 20;
constexpr size_t kLengthAt = 28;
constexpr uint8_t kMark = 'T';

}  // namespace

QByteArray PictureRequest(uint8_t code)
{
    QByteArray request = QByteArrayLiteral("AT+R");
    request.append(char(code));
    request.append(2, '\0');
    request.append(char(kCr));
    return request;
}

QSize PictureSizeOf(uint8_t sizeCode)
{
    switch (sizeCode) {
    case kPicture640x480: return {640, 480};
    case kPicture320x240: return {320, 240};
    case kPicture160x120: return {160, 120};
    default: return {};
    }
}

QString TimeStampText(const std::array<uint8_t, 7>& stamp)
{
    static const char* const names[] = {"", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."};
    // Base 16 shows the BCD digits unchanged: 0x25 becomes "25", where base 10 would give "37".
    const auto two = [](uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
    const char* name = stamp[3] >= 1 && stamp[3] <= 7 ? names[stamp[3]] : names[0];
    return QStringLiteral("20%1/%2/%3 %4 %5:%6:%7")
        .arg(two(stamp[0]), two(stamp[1]), two(stamp[2]), QLatin1String(name), two(stamp[4]), two(stamp[5]),
             two(stamp[6]));
}

std::optional<uint8_t> ImageFrame::byteAt(size_t offset) const
{
    if (offset >= m_bytes.size())
        return std::nullopt;
    return m_bytes[offset];
}

bool ImageFrame::hasToken() const
{
    const auto token = std::span(reinterpret_cast<const uint8_t*>(ReplyToken.constData()), size_t(ReplyToken.size()));
    return m_bytes.size() >= token.size() && std::equal(token.begin(), token.end(), m_bytes.begin());
}

std::optional<uint8_t> ImageFrame::sizeCode() const
{
    return byteAt(kSizeCodeAt);
}

bool ImageFrame::marked() const
{
    // An empty optional never equals a value, so a frame of ten bytes or fewer counts as unmarked.
    return byteAt(kMarkAt) == kMark;
}

std::optional<std::array<uint8_t, 7>> ImageFrame::timeStamp() const
{
    if (m_bytes.size() < kStampAt + 7)
        return std::nullopt;
    std::array<uint8_t, 7> stamp{};
    std::copy_n(m_bytes.begin() + kStampAt, 7, stamp.begin());
    return stamp;
}

std::optional<uint32_t> ImageFrame::statedLength() const
{
    if (m_bytes.size() < kLengthAt + 4)
        return std::nullopt;
    const auto* p = m_bytes.data() + kLengthAt;
    // Low byte first: 00 20 01 00 gives 0x12000, or 73728. The casts keep the shift by 24 out of
    // signed arithmetic.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::optional<std::span<const uint8_t>> ImageFrame::payload() const
{
    const auto length = statedLength();
    if (!length || *length == 0 || *length > kMaxPayloadLength)
        return std::nullopt;
    // The header size is compared first because the unsigned subtraction would wrap for a shorter
    // frame. A 100-byte frame has room for a payload of 66.
    if (m_bytes.size() < kFrameHeaderSize || m_bytes.size() - kFrameHeaderSize < *length)
        return std::nullopt;
    return m_bytes.subspan(kFrameHeaderSize, *length);
}

}  // namespace serialsetup
