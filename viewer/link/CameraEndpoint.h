#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

namespace viewer::link {

// The one reading of an IPv4 address the viewer knows: four parts separated
// by dots, each made of decimal digits only and worth 0 to 255. A part with
// leading zeros is still decimal: "192.168.001.010" is 192.168.1.10, where
// the system's own parsers would read "010" as octal eight. Signs, blanks,
// empty parts and a fifth part make the text no address. The result holds
// the first part in its top byte.
std::optional<uint32_t> ParseIpv4(QStringView text);
// One part of such an address on its own (the setup dialogs' octet edits):
// decimal digits only, 0 to 255.
std::optional<uint8_t> ParseIpv4Part(QStringView text);

// The address as dotted text without leading zeros ("192.168.1.10").
QString Ipv4Text(uint32_t address);

// Where a camera or a server is: the host as the user or a file wrote it
// (blanks around it trimmed; a trailing dot after a dotted address is that
// address), its
// UDP port, and the IPv4 address that host stands for once that is known. A
// dotted host is its own address; a host name gets its address from a lookup
// made earlier in this run (HostNames.h), never from a lookup of its own.
//
// Two endpoints are compared by address and port whenever both addresses are
// known, so "127.0.0.010" and "127.0.0.10" are the same camera; an endpoint
// whose name was never resolved only equals the same name (letter case aside)
// at the same port.
class CameraEndpoint {
public:
    CameraEndpoint() = default;
    CameraEndpoint(const QString& host, int port);

    const QString& Host() const { return m_host; }
    int Port() const { return m_port; }
    // The address the host stands for, when it is known.
    std::optional<uint32_t> Address() const { return m_address; }

    // No host at all (nothing chosen).
    bool IsEmpty() const { return m_host.isEmpty(); }
    // The host is a name, not a dotted address.
    bool IsName() const { return !m_host.isEmpty() && !m_dotted; }
    bool PortUsable() const { return m_port >= 1 && m_port <= 65535; }
    // A datagram can go there now: its address is known and its port usable.
    bool Usable() const { return m_address.has_value() && PortUsable(); }

    // The same endpoint with the address a lookup found for its name.
    CameraEndpoint WithAddress(uint32_t address) const;

    // The canonical host: the dotted address when known, else the host as
    // written.
    QString AddressText() const;

    friend bool operator==(const CameraEndpoint& a, const CameraEndpoint& b);

private:
    QString m_host;
    int m_port = 0;
    std::optional<uint32_t> m_address;
    bool m_dotted = false;
};

// Whether two host texts name the same host: the same address when both are
// (or stand for) known addresses, the same name otherwise.
bool SameHost(const QString& a, const QString& b);

}  // namespace viewer::link
