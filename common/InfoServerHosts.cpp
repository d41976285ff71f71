/*
 * Builds a set of host names from the defaults, replaces those for which the settings file gives
 * text, and hands out the numbered ones through host().
 */
#include "common/InfoServerHosts.h"

#include "platform/IniFile.h"
#include "platform/Latin1.h"

namespace common {

InfoServerHosts InfoServerHosts::defaults()
{
    return {"info.region1.invalid", "region1.invalid", "info.region2.invalid",
            "info.region3.invalid", "info.region4.invalid", "info.region5.invalid"};
}

InfoServerHosts InfoServerHosts::load(const std::filesystem::path& iniFile)
{
    InfoServerHosts hosts = defaults();
    const platform::IniFile ini(iniFile);
    const auto read = [&](const char* key, QString& value) {
        // A host name is one word; anything around it is a slip of the pen.
        const QString text =
            platform::fromLatin1(platform::stripControlChars(ini.readString("Info Server Hosts", key)))
                .trimmed();
        // Tested after trimming, so a value of blanks alone also keeps the default.
        if (!text.isEmpty())
            value = text;
    };
    // Each key stands alone: overriding Host1 but not Host1Domain leaves the default domain in
    // place.
    read("Host1", hosts.host1);
    read("Host1Domain", hosts.host1Domain);
    read("Host2", hosts.host2);
    read("Host3", hosts.host3);
    read("Host4", hosts.host4);
    read("Host5", hosts.host5);
    return hosts;
}

QString InfoServerHosts::host(int number) const
{
    // Numbers start at 1, and host1Domain has none, so it is read from its field.
    switch (number) {
    case 1: return host1;
    case 2: return host2;
    case 3: return host3;
    case 4: return host4;
    case 5: return host5;
    default: return {};
    }
}

}  // namespace common
