#pragma once

#include <filesystem>

#include <QString>

namespace common {

// The built-in info-server hosts: the servers that list published cameras,
// one per region. Nothing real is built in: the defaults are names under
// ".invalid", which the resolver answers "not found" at once, and a user
// names the real servers in the settings file.
struct InfoServerHosts {
    QString host1;
    QString host1Domain;  // the bare domain host 1 belongs to; matches host 1 too
    QString host2;
    QString host3;
    QString host4;
    QString host5;  // the fifth region the video-server dialogs name

    static InfoServerHosts defaults();
    // The defaults with the overrides of section "Info Server Hosts" of
    // `iniFile` (keys "Host1", "Host1Domain", "Host2" to "Host5"). An empty
    // or missing key keeps its default.
    static InfoServerHosts load(const std::filesystem::path& iniFile);

    // Host 1 to 5; empty for any other number.
    QString host(int number) const;
};

}  // namespace common
