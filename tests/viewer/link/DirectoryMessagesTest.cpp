/*
 * Checks the datagrams exchanged with a camera directory: requests are compared byte by byte, and
 * replies are built by hand at fixed offsets and then read back. The two helpers are the only
 * place where reply layouts are written down, so a changed offset has to be changed there as well.
 * Replies are also cut short or given false counts, because the readers must go by the bytes
 * present and not by what the datagram announces.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "common/Bytes.h"
#include "viewer/link/DirectoryMessages.h"

using namespace viewer::link;

namespace {

Datagram entryDatagram(size_t length = 64)
{
    Datagram d(length, 0);
    common::ByteWriter w(d);
    // The low bits give the length in blocks of 32 bytes: 64 bytes make 0x20 | 2, or 0x22.
    w.u8(0, static_cast<uint8_t>(0x20 | (length / 32)));
    w.u8(1, 0x05);
    w.u8(2, 9);
    w.le16(3, 3);
    // The blanks and the control character are there to be removed: the reader has to turn this
    // into "North site".
    w.text(7, 24, "  North\x01 site ");
    w.text(31, 24, "info.north.test");
    w.bytes(55, std::array<uint8_t, 4>{127, 0, 0, 9});
    // Two ports, 80 at offset 59 and 8080 at 61. They differ so that a test can tell in which
    // order they are shown.
    w.le16(59, 80);
    w.le16(61, 8080);
    return d;
}

// Entries start at offset 64 and take 8 bytes: address, then a port stored in 32 bits. The caller
// must pass a length that holds them; 96 bytes have room for (96 - 64) / 8 = 4.
Datagram searchResult(uint16_t announced, const std::vector<std::pair<uint32_t, uint32_t>>& entries, size_t length)
{
    Datagram d(length, 0);
    common::ByteWriter w(d);
    w.u8(0, static_cast<uint8_t>(0x20 | (length / 32)));
    w.u8(1, 0x05);
    w.u8(2, 1);
    w.le16(53, announced);
    for (size_t i = 0; i < entries.size(); ++i) {
        w.le32(64 + 8 * i, entries[i].first);
        w.le32(68 + 8 * i, entries[i].second);
    }
    return d;
}

}  // namespace

TEST(DirectoryRequests, AreZeroedSixtyFourByteDatagrams)
{
    Datagram expected(64, 0);
    expected[0] = 0x22;
    expected[1] = 0x06;
    expected[2] = 0x09;
    EXPECT_EQ(BuildDirectoryListRequest(), expected);

    const Datagram category = BuildSearchRequest(SearchMethod::Category, 1, "ignored");
    ASSERT_EQ(category.size(), 64u);
    EXPECT_EQ(category[2], 0x00);
    EXPECT_EQ(category[51], 0x01);
    EXPECT_EQ(category[52], 0x00);
    // Of the 61 bytes after the first three, 60 are zero. The one left is the index byte at 51, so
    // the text passed in was not written.
    EXPECT_EQ(std::count(category.begin() + 3, category.end(), 0), 60);  // only the index is set

    const Datagram none = BuildSearchRequest(SearchMethod::Category, 0xFFFF, {});
    EXPECT_EQ(none[51], 0xFF);
    EXPECT_EQ(none[52], 0xFF);
}

TEST(DirectoryRequests, NameSearchesFillTheirOwnFieldCutAt24Bytes)
{
    const Datagram byCamera = BuildSearchRequest(SearchMethod::CameraName, 7, "Gate camera");
    EXPECT_EQ(byCamera[2], 0x02);
    EXPECT_EQ(std::string(byCamera.begin() + 27, byCamera.begin() + 38), "Gate camera");
    // The zeros run over offsets 51 and 52 too: a search by name leaves out the index, here 7.
    EXPECT_EQ(std::count(byCamera.begin() + 38, byCamera.end(), 0), 64 - 38);
    EXPECT_EQ(std::count(byCamera.begin() + 3, byCamera.begin() + 27, 0), 24);  // nothing in the publisher field

    const QString longName = QString(30, 'p');
    const Datagram byPublisher = BuildSearchRequest(SearchMethod::PublisherName, 0, longName);
    EXPECT_EQ(byPublisher[2], 0x01);
    // Thirty letters are cut to the 24 of the field at 3 to 26, with no closing zero. Byte 27 must
    // stay 0, as the camera name field begins there.
    EXPECT_EQ(std::string(byPublisher.begin() + 3, byPublisher.begin() + 27), std::string(24, 'p'));
    EXPECT_EQ(byPublisher[27], 0);

    // "***" is how a user asks for every camera: the field stays empty.
    const Datagram all = BuildSearchRequest(SearchMethod::CameraName, 0, "***");
    EXPECT_EQ(std::count(all.begin() + 27, all.begin() + 51, 0), 24);
}

TEST(DirectoryEntries, ReadEveryFieldAndShowThePortsSecondFirst)
{
    const auto entry = ReadDirectoryEntry(entryDatagram());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Total, 3);
    EXPECT_EQ(entry->InfoSite, "North site");  // trimmed, control character gone
    EXPECT_EQ(entry->DomainName, "info.north.test");
    EXPECT_EQ(entry->Address, "127.0.0.9");
    EXPECT_EQ(entry->PortText(), "8080,80");
}

TEST(DirectoryEntries, AShortEntryGivesWhatItHoldsAndOtherSubCommandsNone)
{
    const Datagram whole = entryDatagram();
    // The site name at 7 to 30 is whole, the domain name starts at 31 and the address at 55 lies
    // outside. The first byte still announces 64 bytes, so the real length is what counts.
    const auto shortEntry = ReadDirectoryEntry(std::span(whole).first(32));
    ASSERT_TRUE(shortEntry);
    EXPECT_EQ(shortEntry->InfoSite, "North site");
    EXPECT_EQ(shortEntry->DomainName, "i");  // the field's one byte inside the datagram
    EXPECT_EQ(shortEntry->Address, "");

    Datagram other = whole;
    other[2] = 7;
    EXPECT_FALSE(ReadDirectoryEntry(other));
}

TEST(SearchResults, ReadOnlyTheEntriesPresentAndSkipBadPorts)
{
    struct Case {
        const char* name;
        uint16_t announced;
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        size_t length;
        std::vector<std::pair<QString, uint16_t>> expected;
    };
    const uint32_t ip2 = 0x0200007F;  // 127.0.0.2, first octet at the lowest offset
    const uint32_t ip3 = 0x0300007F;
    const std::vector<Case> cases = {
        {"three", 3, {{ip2, 1500}, {ip3, 80}, {ip2, 65535}}, 96,
         {{"127.0.0.2", 1500}, {"127.0.0.3", 80}, {"127.0.0.2", 65535}}},
        {"count beyond the datagram", 116, {{ip2, 1500}, {ip3, 1501}, {ip2, 1502}, {ip3, 1503}}, 96,
         {{"127.0.0.2", 1500}, {"127.0.0.3", 1501}, {"127.0.0.2", 1502}, {"127.0.0.3", 1503}}},
        {"fewer announced than held", 1, {{ip2, 1500}, {ip3, 1501}}, 96, {{"127.0.0.2", 1500}}},
        {"ports 0 and above 65535", 3, {{ip2, 0}, {ip3, 65536}, {ip2, 81}}, 96, {{"127.0.0.2", 81}}},
        {"none", 0, {}, 64, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Datagram d = searchResult(c.announced, c.entries, c.length);
        EXPECT_TRUE(IsSearchResult(d));
        // The announced count is returned as it stands, 116 even where four entries fit. It must
        // not be used as a number of entries to read.
        EXPECT_EQ(AnnouncedResultCount(d), c.announced);
        std::vector<std::pair<QString, uint16_t>> read;
        for (const SearchResultEntry& e : ReadSearchResult(d))
            read.emplace_back(e.Address, e.Port);
        EXPECT_EQ(read, c.expected);
    }
}

TEST(SearchResults, AddressesReadLeastSignificantByteFirst)
{
    // The lowest byte C0 is 192 and comes first in the text. ParseIpv4 puts the first part in the
    // highest byte, so numbers of the two kinds cannot be exchanged.
    EXPECT_EQ(IpNumberToText(0x0A01A8C0), "192.168.1.10");
    EXPECT_EQ(IpNumberToText(0), "0.0.0.0");
    EXPECT_EQ(IpNumberToText(0xFFFFFFFF), "255.255.255.255");
}
