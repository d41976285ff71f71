#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace viewer::mainwindow {

// The markers that tell viewers on one machine apart: "Kestro" for the first
// running viewer, "Kestro<port>" for each viewing port a viewer holds.
inline constexpr const char* InstanceMarkerName = "Kestro";
std::string PortMarkerName(int port);

// The alarm listener's start port: 80 for the first viewer, 1001 for any
// other. Tests move both through KESTRO_ALARM_PORT and
// KESTRO_ALARM_PORT_SECOND; nothing else reads those variables.
uint16_t AlarmStartPort(bool firstInstance);

// Where the alarm listener waits while a setup, flow-control or colour
// window talks to a camera: 9999. Tests move it through
// KESTRO_SETUP_ALARM_PORT; nothing else reads that variable.
uint16_t SetupAlarmPort();

// The viewing port of a second viewer: uniform over 1000..32767.
class SecondViewerPortDraw {
public:
    static constexpr int Lowest = 1000;
    static constexpr int Highest = 32767;
    SecondViewerPortDraw();
    uint16_t next();

private:
    std::mt19937 m_engine;
    std::uniform_int_distribution<int> m_range{Lowest, Highest};
};

}  // namespace viewer::mainwindow
