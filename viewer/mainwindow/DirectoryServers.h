#pragma once

#include <array>
#include <filesystem>

#include <QString>

namespace viewer::mainwindow {

// A directory server: a host name or dotted address and its UDP port.
struct DirectoryEndpoint {
    QString Host;
    int Port = 80;

    bool IsSet() const { return !Host.isEmpty(); }
};

// The two directory servers that list the info servers. None is built in:
// a user names them in DATA/Kestro.ini, section "Directory Servers", keys
// "Server1" and "Server2" ("host" or "host:port", port 80 when left out);
// tests name them in KESTRO_DIRECTORY_SERVERS ("host:port,host:port").
class DirectoryServers {
public:
    static std::array<DirectoryEndpoint, 2> Load(const std::filesystem::path& settingsFile);
    // "host" or "host:port"; an unusable port leaves the entry unset.
    static DirectoryEndpoint Parse(const QString& text);
};

}  // namespace viewer::mainwindow
