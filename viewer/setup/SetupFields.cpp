/*
 * Converts address and info-server values between the form used in camera records and the text
 * shown in edits. The functions hold no state; the caller passes in hosts and region names.
 * ShownInfoServer and InfoServerToSend are a pair and need the same names and host count both
 * ways.
 */
#include "viewer/setup/SetupFields.h"

#include "common/Convert.h"
#include "viewer/link/CameraEndpoint.h"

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
    const std::optional<uint32_t> address = link::ParseIpv4(text);
    if (!address)
        throw common::ConvertError(text);
    return {static_cast<uint8_t>(*address >> 24), static_cast<uint8_t>(*address >> 16),
            static_cast<uint8_t>(*address >> 8), static_cast<uint8_t>(*address)};
}

link::Address TriggerIpFromText(const QString& joined)
{
    return joined == "..." ? link::Address{} : StringToIp(joined);
}

bool IsAddressPart(const QString& text)
{
    return text.isEmpty() || link::ParseIpv4Part(text).has_value();
}

QString ShownInfoServer(const QString& field, const common::InfoServerHosts& hosts,
                        const QStringList& regionNames, int hostCount)
{
    if (field == "0.0.0.0")
        return {};
    for (int n = 1; n <= hostCount && n <= regionNames.size(); ++n) {
        // Host 1's bare domain also shows as its region, so sending it back yields hosts.host(1).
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
