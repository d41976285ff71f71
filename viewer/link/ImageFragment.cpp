#include "viewer/link/ImageFragment.h"

#include <QDate>
#include <QTime>

#include "common/Bytes.h"
#include "platform/Latin1.h"

namespace viewer::link {

std::optional<ImageFragmentHeader> ImageFragmentHeader::Parse(std::span<const uint8_t> datagram)
{
    if (!IsWholeBlockPacket(datagram))
        return std::nullopt;
    const common::ByteReader r(datagram);
    const size_t length = datagram.size();
    ImageFragmentHeader h;
    h.Length = length;
    h.BlockByte = r.u8(0);
    h.Kind = r.u8(1);
    if (!IsImageFragmentKind(h.Kind))
        return std::nullopt;
    h.Number = r.be16(2);
    h.FrameId = r.be32(4);
    h.SizeCode = char(r.u8(8));
    h.AlarmByte = r.u8(9);
    if (h.IsPadded()) {
        const size_t pad = r.u8(length - 1);
        if (pad > length - PayloadOffset)
            return std::nullopt;
        h.PayloadLength = length - PayloadOffset - pad;
    } else {
        // The camera sends unpadded fragments only at full length; the
        // viewer always takes 980 bytes from them.
        h.PayloadLength = UnpaddedPayload;
    }
    if (!r.ok())
        return std::nullopt;
    return h;
}

ImageStamp::Search ImageStamp::Find(std::span<const uint8_t> datagram, ImageStamp& stamp)
{
    const common::ByteReader r(datagram);
    const size_t length = r.size();
    for (size_t i = ImageFragmentHeader::PayloadOffset; i + MarkerLength < length; ++i) {
        // The marker is four A5 bytes not followed by a fifth: in a longer
        // run the stamp starts after the last of them.
        bool marker = r.u8(i + MarkerLength) != MarkerByte;
        for (size_t k = 0; marker && k < MarkerLength; ++k)
            marker = r.u8(i + k) == MarkerByte;
        if (!marker)
            continue;
        const size_t start = i + MarkerLength;
        if (!r.has(start, Size))
            return Search::RunsPastEnd;
        stamp = Read(r.bytes(start, Size).first<Size>());
        return Search::Found;
    }
    return Search::NotFound;
}

ImageStamp ImageStamp::Read(std::span<const uint8_t, Size> bytes)
{
    const common::ByteReader r(bytes);
    ImageStamp s;
    s.Clock = {r.u8(0), r.u8(1), r.u8(2), r.u8(3), r.u8(4), r.u8(5), r.u8(6)};
    s.TriggerA = r.u8(8);
    s.TriggerB = r.u8(9);
    s.TriggerC = r.u8(10);
    s.CameraName = r.text(12, NameWidth);
    s.ChannelByte = r.u8(40);
    return s;
}

namespace {

// A nibble above 9 is written as its own two digits, as the camera's clock
// bytes are taken to be BCD without a check.
QString bcdText(uint8_t b)
{
    return QString::number(b >> 4) + QString::number(b & 0x0F);
}

enum ClockIndex { Year, Month, Day, Weekday, Hour, Minute, Second };

}  // namespace

QString ImageStamp::TimeText() const
{
    return QStringLiteral("20%1/%2/%3 %4:%5:%6")
        .arg(bcdText(Clock[Year]), bcdText(Clock[Month]), bcdText(Clock[Day]), bcdText(Clock[Hour]),
             bcdText(Clock[Minute]), bcdText(Clock[Second]));
}

bool ImageStamp::TimeIsValid() const
{
    // The numbers the time text shows, worked out without writing it: each
    // byte reads as its two nibbles' decimal digits side by side, and the
    // year has "20" in front of them. Checked for every picture.
    const auto digits = [](int n) { return n > 9 ? 2 : 1; };
    const auto shown = [&](uint8_t b) {
        const int high = b >> 4, low = b & 0x0F;
        return high * (low > 9 ? 100 : 10) + low;
    };
    const uint8_t yearByte = Clock[Year];
    const int yearDigits = digits(yearByte >> 4) + digits(yearByte & 0x0F);
    const int year = 20 * (yearDigits == 2 ? 100 : yearDigits == 3 ? 1000 : 10000) + shown(yearByte);
    const auto field = [&](ClockIndex i) { return shown(Clock[i]); };
    return year <= 9999 && QDate(year, field(Month), field(Day)).isValid()
        && QTime(field(Hour), field(Minute), field(Second)).isValid();
}

QString ImageStamp::Name() const
{
    return platform::fromLatin1(CameraName);
}

std::array<bool, 8> ImageStamp::TriggerInputs() const
{
    const uint8_t v = TriggerA & (TriggerB ^ uint8_t(~TriggerC));
    std::array<bool, 8> inputs{};
    for (int i = 0; i < 8; ++i)
        inputs[size_t(i)] = (v >> i) & 1;
    return inputs;
}

QString ImageStamp::OverlayText(const StampDevice& device, const QString& caption) const
{
    if (!TimeIsValid())
        return {};
    if (device.FourChannelServer)
        return TimeText() + " Name: " + Name() + " CH: " + QString::number(Channel());
    if (device.DuskhareB)
        return TimeText() + " Name: " + Name();
    return TimeText() + " Name: " + caption;
}

}  // namespace viewer::link
