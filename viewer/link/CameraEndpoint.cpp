#include "viewer/link/CameraEndpoint.h"

#include "viewer/link/HostNames.h"

namespace viewer::link {

std::optional<uint32_t> ParseIpv4(QStringView text)
{
    uint32_t address = 0;
    int parts = 0;
    qsizetype i = 0;
    while (parts < 4) {
        uint32_t part = 0;
        qsizetype digits = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
            part = part * 10 + static_cast<uint32_t>(text[i].unicode() - u'0');
            if (part > 255)
                return std::nullopt;
        }
        if (digits == 0)
            return std::nullopt;
        address = address << 8 | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != u'.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size())
        return std::nullopt;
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

CameraEndpoint::CameraEndpoint(const QString& host, int port) : m_host(host), m_port(port)
{
    if (const std::optional<uint32_t> address = ParseIpv4(host)) {
        m_address = address;
        m_dotted = true;
    } else if (!host.isEmpty()) {
        m_address = HostNames::Known(host);
    }
}

CameraEndpoint CameraEndpoint::WithAddress(uint32_t address) const
{
    CameraEndpoint resolved = *this;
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
    if (a.m_address || b.m_address)
        return false;
    return a.m_host.compare(b.m_host, Qt::CaseInsensitive) == 0;
}

bool SameHost(const QString& a, const QString& b)
{
    return CameraEndpoint(a, 0) == CameraEndpoint(b, 0);
}

}  // namespace viewer::link
