// What continuous preview costs the utility's GUI thread: the fake serial
// camera on a pseudo-terminal sends picture frames at the pace of a 115200
// baud line, in writes of 16 bytes, and each window previews them for a few
// seconds: the adjustment windows (both kinds) and the picture viewer with
// Continuous Read. Printed: the GUI thread's CPU time as a share of one
// core, frames shown, data events and the event loop's wake-ups per second
// (on a loaded machine the CPU share grows with the load; the wake-ups do
// not). Goal: at most 5 %.
// Only prints; nothing is asserted.
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/TformAdjOV7620.h"
#include "serialsetup/TformAdjTW9903.h"
#include "serialsetup/TformGetImage.h"
#include "tests/support/FakeSerialCamera.h"
#include "tests/support/FakeSerialPictures.h"

namespace {

constexpr int kBaud = 115200;
constexpr size_t kChunk = 16;
constexpr int kWarmUpMs = 1500;
constexpr int kMeasureMs = 6000;

// The windows run modal in the program: the measured time runs the event
// loop as a modal window does, not a pumped wait.
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Figures {
    double cpuShare = 0;  // of one core
    double framesPerSecond = 0;
    double eventsPerSecond = 0;
    double wakeUpsPerSecond = 0;
};

// Opens a previewing window on a fresh camera, lets the preview settle, then
// measures the GUI thread over kMeasureMs.
template <class Window>
Figures measure(int model, const std::function<void(Window&)>& start, int Window::*frames)
{
    testsupport::FakeSerialCamera::Options options;
    options.model = model;
    options.rate = kBaud;
    testsupport::FakeSerialCamera camera(options);
    testsupport::FakeSerialPictures pictures(camera, {.paced = true, .pieces = {kChunk}});
    platform::ComPort port;
    port.setDevice(QString::fromStdString(camera.path()));
    port.setBaud(kBaud);
    port.open();
    serialsetup::ImageModeCommand(port, true);
    platform::pumpUntil([&] { return camera.imageMode(); }, 2000);
    long events = 0;
    QObject::connect(&port, &platform::ComPort::bytesReceived, [&] { ++events; });
    long wakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });

    Window window(nullptr, port);
    window.show();
    start(window);
    runLoop(kWarmUpMs);
    const int frames0 = window.*frames;
    const long events0 = events;
    const long wakeUps0 = wakeUps;
    const double cpu0 = threadCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    runLoop(kMeasureMs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    Figures f;
    f.cpuShare = (threadCpuSeconds() - cpu0) / wall;
    f.framesPerSecond = (window.*frames - frames0) / wall;
    f.eventsPerSecond = double(events - events0) / wall;
    f.wakeUpsPerSecond = double(wakeUps - wakeUps0) / wall;
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-28s %8.1f %% %10.2f %14.0f %10.0f\n", what, 100.0 * f.cpuShare, f.framesPerSecond,
                f.eventsPerSecond, f.wakeUpsPerSecond);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("Continuous preview at %d baud, the camera writing %zu bytes at a time at the line's pace;\n"
                "%d s measured after %.1f s, platform %s, load average %.1f. CPU: the GUI thread's time\n"
                "per second of wall clock (goal: at most 5 %% of one core).\n\n",
                kBaud, kChunk, kMeasureMs / 1000, kWarmUpMs / 1000.0, qPrintable(QGuiApplication::platformName()),
                load[0]);
    std::printf("%-28s %10s %10s %14s %10s\n", "window", "CPU", "frames/s", "data events/s", "wake-ups/s");

    using serialsetup::TformAdjOV7620;
    using serialsetup::TformAdjTW9903;
    using serialsetup::TformGetImage;
    print("adjustment window TW9903",
          measure<TformAdjTW9903>(4, [](TformAdjTW9903&) {}, &TformAdjTW9903::FramesShown));
    print("adjustment window OV7620",
          measure<TformAdjOV7620>(1, [](TformAdjOV7620&) {}, &TformAdjOV7620::FramesShown));
    print("picture viewer, continuous",
          measure<TformGetImage>(1, [](TformGetImage& w) { w.bGetImageClick(); }, &TformGetImage::FramesRead));
    return 0;
}
