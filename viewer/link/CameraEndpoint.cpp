/*
 * Reads a host text as an IPv4 address and decides whether two endpoints are the same. The
 * constructor tries the text as a dotted address first and falls back on an address HostNames
 * already knows; equality and AddressText() then work from that stored result. A name looked up
 * later needs WithAddress(), as an endpoint does not refresh itself.
 */
#include "viewer/link/CameraEndpoint.h"

#include "viewer/link/HostNames.h"

namespace viewer::link {

std::optional<uint8_t> ParseIpv4Part(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    uint32_t part = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        part = part * 10 + static_cast<uint32_t>(c.unicode() - u'0');
        // Checked after each digit, so a long run of digits stops before it can overflow.
        if (part > 255)
            return std::nullopt;
    }
    return static_cast<uint8_t>(part);
}

std::optional<uint32_t> ParseIpv4(QStringView text)
{
    uint32_t address = 0;
    qsizetype from = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part takes all the remaining text, so in "1.2.3.4.5" it is "4.5" and fails on
        // the dot.
        qsizetype end = part < 3 ? text.indexOf(u'.', from) : text.size();
        if (end < 0)
            return std::nullopt;
        const std::optional<uint8_t> value = ParseIpv4Part(text.mid(from, end - from));
        if (!value)
            return std::nullopt;
        address = address << 8 | *value;
        from = end + 1;
    }
    return address;
}

QString Ipv4Text(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

CameraEndpoint::CameraEndpoint(const QString& host, int port) : m_host(host.trimmed()), m_port(port)
{
    // Blanks come with pasted text, and "127.0.0.10." is the fully
    // qualified way of writing 127.0.0.10: neither makes it a name.
    if (const std::optional<uint32_t> address = ParseIpv4(HostNames::Clean(m_host))) {
        m_address = address;
        m_dotted = true;
    } else if (!m_host.isEmpty()) {
        m_address = HostNames::Known(m_host);
    }
}

CameraEndpoint CameraEndpoint::WithAddress(uint32_t address) const
{
    CameraEndpoint resolved = *this;
    // m_dotted stays as it was, so a resolved name still counts as a name.
    resolved.m_address = address;
    return resolved;
}

QString CameraEndpoint::AddressText() const
{
    return m_address ? Ipv4Text(*m_address) : m_host;
}

bool operator==(const CameraEndpoint& a, const CameraEndpoint& b)
{
    if (a.m_port != b.m_port)
        return false;
    if (a.m_address && b.m_address)
        return *a.m_address == *b.m_address;
    // A resolved and an unresolved endpoint differ even when their names match.
    if (a.m_address || b.m_address)
        return false;
    return HostNames::Clean(a.m_host).compare(HostNames::Clean(b.m_host), Qt::CaseInsensitive) == 0;
}

bool SameHost(const QString& a, const QString& b)
{
    // Giving both the same port leaves only the hosts to compare.
    return CameraEndpoint(a, 0) == CameraEndpoint(b, 0);
}

}  // namespace viewer::link
