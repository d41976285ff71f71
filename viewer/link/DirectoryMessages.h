#pragma once

// The messages of the camera directory: the list of info servers that a
// directory server sends, and the search an info server answers. Requests
// are 64 bytes; numbers are little-endian, addresses first octet first.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QString>

#include "viewer/link/CameraDatagram.h"

namespace viewer::link {

// The searches an info server takes, by the index of the search page's
// method list.
enum class SearchMethod { Category = 0, CameraName = 1, PublisherName = 2 };

// Sub-commands of DirectoryRequest (byte 2).
namespace DirectorySub {
inline constexpr uint8_t ByCategory = 0;
inline constexpr uint8_t ByPublisher = 1;
inline constexpr uint8_t ByCameraName = 2;
inline constexpr uint8_t Hello = 7;
inline constexpr uint8_t List = 9;
}  // namespace DirectorySub

// The request for a directory server's list of info servers.
Datagram BuildDirectoryListRequest();
// A search. `categoryIndex` counts for Category only, `text` (Latin-1, cut
// at 24 bytes) for the two name searches; "***" stands for the empty name.
Datagram BuildSearchRequest(SearchMethod method, uint16_t categoryIndex, const QString& text);

// One info server as a directory server lists it.
struct DirectoryEntry {
    int Total = 0;  // entries of the whole list
    QString InfoSite;
    QString DomainName;
    QString Address;  // dotted; empty when the entry is too short to hold one
    uint16_t First = 0;
    uint16_t Second = 0;

    // What the list's Port column shows: the second number, a comma, the first.
    QString PortText() const;
};
// Reads whatever fields the datagram holds; texts are trimmed and cleaned of
// control characters. Nothing when it is no directory entry (byte 2 not 9).
std::optional<DirectoryEntry> ReadDirectoryEntry(std::span<const uint8_t> datagram);

// A camera that a search found.
struct SearchResultEntry {
    QString Address;
    uint16_t Port = 0;
};
// Whether an info server's reply is a search result (byte 2 below 3).
bool IsSearchResult(std::span<const uint8_t> datagram);
// The result's count as announced (bytes 53-54).
int AnnouncedResultCount(std::span<const uint8_t> datagram);
// The entries that the datagram really holds, up to the announced count;
// entries whose port lies outside 1 to 65535 are left out.
std::vector<SearchResultEntry> ReadSearchResult(std::span<const uint8_t> datagram);

// A 32-bit address, least significant byte first, as dotted text.
QString IpNumberToText(uint32_t value);

}  // namespace viewer::link
