/*
 * Finds the two directory servers, from the environment variable if it exists and from the
 * settings file otherwise. Both sources pass through Parse, so the same text rules hold for each,
 * and an entry that is absent or unusable comes back with an empty host, which callers detect with
 * IsSet.
 */
#include "viewer/mainwindow/DirectoryServers.h"

#include <cstdlib>

#include <QStringList>

#include "common/Convert.h"
#include "platform/IniFile.h"

namespace viewer::mainwindow {

DirectoryEndpoint DirectoryServers::Parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    DirectoryEndpoint endpoint;
    const qsizetype colon = trimmed.lastIndexOf(':');
    if (colon < 0) {
        endpoint.Host = trimmed;
        return endpoint;
    }
    // A bad port discards the host too: "host:70000" gives an unset entry and does not fall back
    // to port 80.
    const auto port = common::TryStrToInt(trimmed.mid(colon + 1));
    if (!port || *port < 1 || *port > 65535)
        return {};
    endpoint.Host = trimmed.left(colon).trimmed();
    endpoint.Port = *port;
    return endpoint;
}

std::array<DirectoryEndpoint, 2> DirectoryServers::Load(const std::filesystem::path& settingsFile)
{
    std::array<DirectoryEndpoint, 2> servers;
    // The variable replaces the file as a whole: if it names one server, the second stays unset
    // and Server2 is not read. Entries after the second are ignored.
    if (const char* text = std::getenv("KESTRO_DIRECTORY_SERVERS")) {
        const QStringList parts = QString::fromLocal8Bit(text).split(',');
        for (int i = 0; i < 2 && i < parts.size(); ++i)
            servers[static_cast<size_t>(i)] = Parse(parts[i]);
        return servers;
    }
    const platform::IniFile ini(settingsFile);
    servers[0] = Parse(QString::fromStdString(ini.readString("Directory Servers", "Server1")));
    servers[1] = Parse(QString::fromStdString(ini.readString("Directory Servers", "Server2")));
    return servers;
}

}  // namespace viewer::mainwindow
