#pragma once

// The camera directory's servers on loopback: a directory server that lists
// info servers, and an info server that acknowledges a hello and answers a
// search with the cameras it was given.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/Bytes.h"
#include "tests/support/FakeCamera.h"

namespace testsupport {

// A directory server: answers a list request (22 06 09) with one entry
// datagram per info server, each carrying the list's total.
class FakeDirectoryServer {
public:
    struct Listing {
        std::string infoSite;
        std::string domain;
        std::array<uint8_t, 4> address{};
        uint16_t first = 0;
        uint16_t second = 0;
    };

    explicit FakeDirectoryServer(std::string address = "127.0.0.1") : m_socket(std::move(address)) {}

    void list(std::vector<Listing> listings)
    {
        m_socket.on(0x06, 9, [listings](const ReceivedDatagram&) {
            std::vector<Bytes> entries;
            for (const Listing& l : listings)
                entries.push_back(entry(l, static_cast<uint16_t>(listings.size())));
            return entries;
        });
    }

    static Bytes entry(const Listing& l, uint16_t total)
    {
        Bytes d(64, 0);
        common::ByteWriter w(d);
        w.u8(0, 0x22);
        w.u8(1, 0x05);
        w.u8(2, 9);
        w.le16(3, total);
        w.text(7, 24, l.infoSite);
        w.text(31, 24, l.domain);
        w.bytes(55, l.address);
        w.le16(59, l.first);
        w.le16(61, l.second);
        return d;
    }

    FakeCamera& socket() { return m_socket; }
    std::string endpoint() const { return m_socket.address() + ":" + std::to_string(m_socket.port()); }

private:
    FakeCamera m_socket;
};

// An info server: acknowledges the hello, and answers every search with the
// cameras set by results() (the count announced may differ from the entries
// sent).
class FakeSearchInfoServer {
public:
    struct Camera {
        std::array<uint8_t, 4> address{};
        uint32_t port = 0;
    };

    explicit FakeSearchInfoServer(std::string address = "127.0.0.1") : m_socket(std::move(address))
    {
        m_socket.on(0x06, 7, [](const ReceivedDatagram& r) {
            Bytes ack(r.data.size(), 0);
            ack[0] = r.byte(0);
            ack[1] = 0x05;
            ack[2] = 7;
            return std::vector<Bytes>{ack};
        });
        results({}, 0);
    }

    void results(std::vector<Camera> cameras, std::optional<uint16_t> announced = std::nullopt)
    {
        const uint16_t count = announced.value_or(static_cast<uint16_t>(cameras.size()));
        for (uint8_t sub : {0, 1, 2})
            m_socket.on(0x06, sub, [cameras, count, sub](const ReceivedDatagram&) {
                const size_t length = ((64 + cameras.size() * 8 + 31) / 32) * 32;
                Bytes d(length, 0);
                common::ByteWriter w(d);
                w.u8(0, static_cast<uint8_t>(0x20 | (length / 32)));
                w.u8(1, 0x05);
                w.u8(2, sub);
                w.le16(53, count);
                for (size_t i = 0; i < cameras.size(); ++i) {
                    w.bytes(64 + 8 * i, cameras[i].address);
                    w.le32(68 + 8 * i, cameras[i].port);
                }
                return std::vector<Bytes>{d};
            });
    }
    // Takes the hello and answers nothing.
    void silent() { m_socket.clearScript(); }

    FakeCamera& socket() { return m_socket; }

private:
    FakeCamera m_socket;
};

}  // namespace testsupport
