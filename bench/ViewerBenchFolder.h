#pragma once

// A viewer run by a benchmark gets a program folder, a marker folder and
// listening ports of its own, so that it meets no other run on the machine.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QHostAddress>
#include <QUdpSocket>

#include "common/JpegHeaders.h"

namespace bench {

inline uint16_t FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// Makes /tmp/<name>.XXXXXX with the program folder (DATA and the picture
// header files) and a 0700 marker folder, and points the viewer at them.
// Empty when the folder cannot be made.
inline std::filesystem::path MakeViewerFolder(const std::string& name)
{
    std::string folderTemplate = "/tmp/" + name + ".XXXXXX";
    const char* made = mkdtemp(folderTemplate.data());
    if (!made) {
        std::perror("mkdtemp");
        return {};
    }
    const std::filesystem::path folder(made);
    std::filesystem::create_directories(folder / "program" / "DATA");
    std::filesystem::create_directories(folder / "markers");
    std::filesystem::permissions(folder / "markers", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("KESTRO_PROGRAM_DIR", (folder / "program").c_str(), 1);
    setenv("KESTRO_MARKER_DIR", (folder / "markers").c_str(), 1);
    common::WriteJpegHeaderFiles(folder / "program");
    return folder;
}

// Both alarm listeners on free ports (sockets need the application object).
inline void UseFreeAlarmPorts()
{
    setenv("KESTRO_ALARM_PORT", std::to_string(FreeUdpPort()).c_str(), 1);
    setenv("KESTRO_ALARM_PORT_SECOND", std::to_string(FreeUdpPort()).c_str(), 1);
}

}  // namespace bench
