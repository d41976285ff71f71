#pragma once

// A viewer of its own for one test: program folder, marker folder and ports
// that no other test shares, a language file whose text n reads "T<n>", and
// prompts answered by a script.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// A UDP port that was free a moment ago, for a viewer to bind later. It is
// drawn below the system's range for sockets bound to port 0 (32768 and up),
// where every fake camera and helper socket of the tests lives: one of those
// taking it between this look and the viewer's bind would fail the test.
inline uint16_t FreeUdpPort()
{
    static std::mt19937 draw{std::random_device{}()};
    std::uniform_int_distribution<int> ports(10000, 30000);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = static_cast<uint16_t>(ports(draw));
        QUdpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress))
            return port;
    }
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// The text that the test language file holds for `number`.
inline QString T(int number)
{
    return QString("T%1").arg(number);
}

class ViewerTestEnvironment {
public:
    ViewerTestEnvironment()
        : alarmPort(FreeUdpPort()), secondAlarmPort(FreeUdpPort()), viewingPort(FreeUdpPort()),
          scope(&script)
    {
        std::filesystem::create_directories(markers());
        std::filesystem::permissions(markers(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        std::filesystem::create_directories(programDir() / "DATA");
        setenv("KESTRO_PROGRAM_DIR", programDir().c_str(), 1);
        setenv("KESTRO_MARKER_DIR", markers().c_str(), 1);
        setenv("KESTRO_ALARM_PORT", std::to_string(alarmPort).c_str(), 1);
        setenv("KESTRO_ALARM_PORT_SECOND", std::to_string(secondAlarmPort).c_str(), 1);
        writeLanguageFile();
        writeSettings("[Setup]\nPort=" + std::to_string(viewingPort) + "\n");
    }
    ~ViewerTestEnvironment()
    {
        for (const char* name : {"KESTRO_PROGRAM_DIR", "KESTRO_MARKER_DIR", "KESTRO_ALARM_PORT",
                                 "KESTRO_ALARM_PORT_SECOND"})
            unsetenv(name);
    }

    std::filesystem::path programDir() const { return dir / "program"; }
    std::filesystem::path markers() const { return dir / "markers"; }
    std::filesystem::path settingsFile() const { return programDir() / "DATA" / "Kestro.ini"; }

    void writeSettings(const std::string& content) const
    {
        dir.write("program/DATA/Kestro.ini", content);
    }
    std::string readSettings() const { return dir.read("program/DATA/Kestro.ini"); }

    // The viewer in a test is the test program: its language file carries
    // the test program's name.
    static std::string languageFileName() { return platform::programName() + "_Lang.ini"; }

    void writeLanguageFile() const
    {
        std::string text = "[Main]\nCurrent Language=English\n[English]\n";
        for (int n = 1; n <= 600; ++n)
            text += "string" + std::to_string(n) + "=T" + std::to_string(n) + "\n";
        dir.write("program/" + languageFileName(), text);
    }

    TempDir dir;
    uint16_t alarmPort;
    uint16_t secondAlarmPort;
    uint16_t viewingPort;
    ScriptedInteraction script;

private:
    ScopedInteraction scope;
};

// Another process that holds a marker until this object goes.
class MarkerHolder {
public:
    explicit MarkerHolder(const QString& name)
    {
        process.start(KESTRO_MARKER_HOLDER, {name});
        process.waitForStarted(10000);
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        held = process.readLine().trimmed() == "held";
    }
    ~MarkerHolder()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    QProcess process;
    bool held = false;
};

// Whether another process could take the marker now.
inline bool OtherProcessCanTake(const QString& name)
{
    MarkerHolder probe(name);
    return probe.held;
}

}  // namespace testsupport
