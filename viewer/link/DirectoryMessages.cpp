/*
 * Builds the directory requests and reads the replies, both by fixed byte offsets and with no
 * state kept between calls. Each builder starts from the same zeroed 64 bytes and writes at most
 * one field into them. The readers test that a field lies inside the datagram before taking it, so
 * a short reply yields defaults or fewer entries. ReadSearchResult does not look at byte 2, so
 * IsSearchResult has to be asked first.
 */
#include "viewer/link/DirectoryMessages.h"

#include "common/Bytes.h"
#include "platform/Latin1.h"

namespace viewer::link {

namespace {

constexpr size_t kRequestSize = 64;
// The request's fields lie back to back: bytes 3 to 26, 27 to 50, then 51 and 52.
constexpr size_t kPublisherOffset = 3;
constexpr size_t kCameraNameOffset = 27;
constexpr size_t kNameWidth = 24;
constexpr size_t kCategoryOffset = 51;

constexpr size_t kEntryTotalOffset = 3;
constexpr size_t kInfoSiteOffset = 7;
constexpr size_t kDomainOffset = 31;
constexpr size_t kTextWidth = 24;
constexpr size_t kEntryAddressOffset = 55;
constexpr size_t kFirstNumberOffset = 59;
constexpr size_t kSecondNumberOffset = 61;

constexpr size_t kResultCountOffset = 53;
constexpr size_t kResultEntriesOffset = 64;
constexpr size_t kResultEntrySize = 8;

Datagram directoryRequest(uint8_t sub)
{
    Datagram d(kRequestSize, 0);
    // The 2 is the length in blocks of 32 bytes, so it must change together with kRequestSize.
    d[0] = static_cast<uint8_t>(Block::PadFlag | 2);
    d[1] = Kind::DirectoryRequest;
    d[2] = sub;
    return d;
}

// The offset is compared first because the unsigned subtraction would wrap for a field that starts
// past the end. Offset 31 and width 24 in a 40-byte datagram give 9 bytes.
QString cleanText(const common::ByteReader& reader, size_t offset, size_t width)
{
    // A field cut short by the datagram's end gives what is there.
    const size_t available = offset < reader.size() ? std::min(width, reader.size() - offset) : 0;
    if (available == 0)
        return {};
    // Control characters go before the trim, so that blanks next to them at either end are trimmed
    // too.
    return platform::fromLatin1(platform::stripControlChars(reader.text(offset, available))).trimmed();
}

}  // namespace

Datagram BuildDirectoryListRequest()
{
    return directoryRequest(DirectorySub::List);
}

Datagram BuildSearchRequest(SearchMethod method, uint16_t categoryIndex, const QString& text)
{
    Datagram d;
    const std::string name = text == QLatin1String("***") ? std::string() : platform::toLatin1(text);
    switch (method) {
    case SearchMethod::Category:
        d = directoryRequest(DirectorySub::ByCategory);
        common::ByteWriter(d).le16(kCategoryOffset, categoryIndex);
        break;
    case SearchMethod::CameraName:
        d = directoryRequest(DirectorySub::ByCameraName);
        common::ByteWriter(d).text(kCameraNameOffset, kNameWidth, name);
        break;
    case SearchMethod::PublisherName:
        d = directoryRequest(DirectorySub::ByPublisher);
        common::ByteWriter(d).text(kPublisherOffset, kNameWidth, name);
        break;
    }
    // Still empty if `method` is none of the three values.
    return d;
}

QString DirectoryEntry::PortText() const
{
    return QString::number(Second) + "," + QString::number(First);
}

std::optional<DirectoryEntry> ReadDirectoryEntry(std::span<const uint8_t> datagram)
{
    const common::ByteReader r(datagram);
    if (r.size() < 3 || r.u8(2) != DirectorySub::List)
        return std::nullopt;
    DirectoryEntry e;
    e.Total = r.has(kEntryTotalOffset, 2) ? r.le16(kEntryTotalOffset) : 0;
    e.InfoSite = cleanText(r, kInfoSiteOffset, kTextWidth);
    e.DomainName = cleanText(r, kDomainOffset, kTextWidth);
    if (r.has(kEntryAddressOffset, 4)) {
        const auto ip = r.bytes(kEntryAddressOffset, 4);
        e.Address = QString("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
    }
    if (r.has(kFirstNumberOffset, 2))
        e.First = r.le16(kFirstNumberOffset);
    if (r.has(kSecondNumberOffset, 2))
        e.Second = r.le16(kSecondNumberOffset);
    return e;
}

bool IsSearchResult(std::span<const uint8_t> datagram)
{
    // The search sub-commands are 0, 1 and 2, so a list entry (9) or a hello (7) fails here.
    return datagram.size() > 2 && datagram[2] < 3;
}

int AnnouncedResultCount(std::span<const uint8_t> datagram)
{
    const common::ByteReader r(datagram);
    return r.has(kResultCountOffset, 2) ? r.le16(kResultCountOffset) : 0;
}

std::vector<SearchResultEntry> ReadSearchResult(std::span<const uint8_t> datagram)
{
    const common::ByteReader r(datagram);
    std::vector<SearchResultEntry> entries;
    const size_t announced = static_cast<size_t>(AnnouncedResultCount(datagram));
    for (size_t i = 0; i < announced; ++i) {
        const size_t offset = kResultEntriesOffset + i * kResultEntrySize;
        // A count larger than the datagram stops at the last whole entry.
        if (!r.has(offset, kResultEntrySize))
            break;
        // Read as 32 bits and checked before the narrowing: 65616 would otherwise pass as port 80.
        const uint32_t port = r.le32(offset + 4);
        if (port < 1 || port > 65535)
            continue;
        entries.push_back({IpNumberToText(r.le32(offset)), static_cast<uint16_t>(port)});
    }
    return entries;
}

QString IpNumberToText(uint32_t value)
{
    return QString("%1.%2.%3.%4")
        .arg(value & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 24) & 0xFF);
}

}  // namespace viewer::link
