/*
 * Supplies the local port numbers and marker names by which viewers on one machine keep apart.
 * Fixed ports come from an environment variable when it holds a usable number and from a built-in
 * default otherwise; a second viewer's port is drawn at random.
 */
#include "viewer/mainwindow/LocalPorts.h"

#include <chrono>
#include <cstdlib>

namespace viewer::mainwindow {

namespace {

uint16_t portFromEnvironment(const char* name, uint16_t fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long port = std::strtol(value, &end, 10);
    // The whole value must be a number: "80x" stops at the x and gives the fallback, as do 0 and
    // 65536.
    if (*end != '\0' || port < 1 || port > 65535)
        return fallback;
    return static_cast<uint16_t>(port);
}

}  // namespace

std::string PortMarkerName(int port)
{
    return std::string(InstanceMarkerName) + std::to_string(port);
}

uint16_t AlarmStartPort(bool firstInstance)
{
    return firstInstance ? portFromEnvironment("KESTRO_ALARM_PORT", 80)
                         : portFromEnvironment("KESTRO_ALARM_PORT_SECOND", 1001);
}

uint16_t SetupAlarmPort()
{
    return portFromEnvironment("KESTRO_SETUP_ALARM_PORT", 9999);
}

SecondViewerPortDraw::SecondViewerPortDraw()
{
    std::random_device device;
    // The clock is mixed in because random_device may be deterministic on some platforms.
    std::seed_seq seed{device(), device(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    m_engine.seed(seed);
}

uint16_t SecondViewerPortDraw::next()
{
    return static_cast<uint16_t>(m_range(m_engine));
}

}  // namespace viewer::mainwindow
