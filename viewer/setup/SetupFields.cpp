#include "viewer/setup/SetupFields.h"

#include "common/Convert.h"

namespace viewer::setup {

QStringList IpToStrings(const link::Address& address)
{
    QStringList parts;
    for (uint8_t octet : address)
        parts << QString::number(octet);
    return parts;
}

link::Address StringToIp(const QString& text)
{
    const QStringList parts = text.split('.');
    if (parts.size() != 4)
        throw common::ConvertError(text);
    link::Address address{};
    for (int i = 0; i < 4; ++i)
        address[static_cast<size_t>(i)] = static_cast<uint8_t>(common::StrToInt(parts[i]) & 0xFF);
    return address;
}

link::Address TriggerIpFromText(const QString& joined)
{
    return joined == "..." ? link::Address{} : StringToIp(joined);
}

bool IsAddressPart(const QString& text)
{
    if (text.isEmpty())
        return true;
    const auto n = common::TryStrToInt(text);
    return n && *n >= 0 && *n <= 255;
}

QString ShownInfoServer(const QString& field, const common::InfoServerHosts& hosts,
                        const QStringList& regionNames, int hostCount)
{
    if (field == "0.0.0.0")
        return {};
    for (int n = 1; n <= hostCount && n <= regionNames.size(); ++n) {
        if (field == hosts.host(n) || (n == 1 && field == hosts.host1Domain))
            return regionNames[n - 1];
    }
    return field;
}

QString InfoServerToSend(const QString& shown, const common::InfoServerHosts& hosts,
                         const QStringList& regionNames, int hostCount)
{
    if (shown.isEmpty())
        return "0.0.0.0";
    for (int n = 1; n <= hostCount && n <= regionNames.size(); ++n) {
        if (shown == regionNames[n - 1])
            return hosts.host(n);
    }
    return shown;
}

}  // namespace viewer::setup
