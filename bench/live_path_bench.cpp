// The whole live picture path in one process: a fake camera on loopback
// answers every picture request with a camera picture, and the main window
// receives the fragments, collects them, rebuilds, decodes and shows each
// picture (offscreen). Its CPU time per picture is set against libjpeg-turbo
// decoding the same pictures alone. A second run paces a four-channel
// stream of 160 x 120 pictures at 4 x 30 a second and reports the share of
// one core the viewer uses for it. The viewer's CPU time is the whole
// process's less the camera's thread: painting may hand work to Qt's own
// threads. Only prints; nothing is asserted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include <jpeglib.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>

#include "common/JpegHeaders.h"
#include "platform/Marker.h"
#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/LivePictureSource.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TformServer.h"

#include "bench/PlainJpegDecode.h"

using bench::plainDecode;

namespace {

using Clock = std::chrono::steady_clock;

double clockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double threadCpuSeconds()
{
    return clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

uint16_t freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// Runs the event loop until the camera has served `count` more pictures.
// The check runs on a timer of its own: a waiting helper that sleeps
// between its checks would pace the pictures itself. The fake camera logs
// every request it receives; the log is emptied as the pictures go, or its
// growth would count as the viewer's in the process's peak memory.
bool pull(const testsupport::LivePictureSource& source, testsupport::FakeCamera& camera, uint32_t count)
{
    const uint32_t until = source.LastFrameId() + count;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        camera.clearReceived();
        if (source.LastFrameId() >= until)
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    check.start(20);
    loop.exec();
    return source.LastFrameId() >= until;
}

struct Viewer {
    std::unique_ptr<viewer::mainwindow::TformServer> form;
    testsupport::FakeCamera camera{"127.0.0.1"};

    explicit Viewer(uint8_t model)
    {
        form = std::make_unique<viewer::mainwindow::TformServer>();
        form->RequestTerminate = [] {};
        testsupport::CameraProfile profile;
        profile.model = model;
        testsupport::ServeAsCamera(camera, profile);
    }
    ~Viewer()
    {
        form.reset();
        viewer::mainwindow::InstanceMutex.reset();
        viewer::mainwindow::PortMutex.reset();
    }
    double cpuSeconds() const { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - camera.cpuSeconds(); }
    void connect()
    {
        form->ConnectedHost = "127.0.0.1";
        form->ConnectedPort = camera.port();
        form->SendLogin("127.0.0.1", camera.port());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folderTemplate[] = "/tmp/live_path_bench.XXXXXX";
    const char* made = mkdtemp(folderTemplate);
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(made);
    std::filesystem::create_directories(folder / "program" / "DATA");
    std::filesystem::create_directories(folder / "markers");
    std::filesystem::permissions(folder / "markers", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("KESTRO_PROGRAM_DIR", (folder / "program").c_str(), 1);
    setenv("KESTRO_MARKER_DIR", (folder / "markers").c_str(), 1);
    common::WriteJpegHeaderFiles(folder / "program");

    QApplication app(argc, argv);
    setenv("KESTRO_ALARM_PORT", std::to_string(freeUdpPort()).c_str(), 1);
    setenv("KESTRO_ALARM_PORT_SECOND", std::to_string(freeUdpPort()).c_str(), 1);
    {
        QFile settings(QString::fromStdString((folder / "program" / "DATA" / "Kestro.ini").string()));
        settings.open(QIODevice::WriteOnly);
        settings.write(("[Setup]\nPort=" + std::to_string(freeUdpPort()) + "\n").c_str());
    }

    // ---- the camera answering at once, 320 x 240 ----
    double pathCpu = 0, wall = 0, decodeCpu = 0;
    uint32_t pathPictures = 0;
    double peakAfter1000 = 0, peakAfter10000 = 0;
    constexpr uint32_t measured = 1000;
    {
        testsupport::LivePictureSource::Options options;
        options.SizeCode = 'A';
        options.Frames = 16;
        // Made before the camera, whose thread serves it until it goes.
        testsupport::LivePictureSource source(options);
        Viewer v(0xA2);
        // Shown, so that every picture is painted as on a screen.
        v.form->show();
        source.Serve(v.camera);
        v.connect();
        pull(source, v.camera, 100);  // warm-up
        std::vector<QByteArray> jpegs;
        for (uint32_t id = 1; id <= uint32_t(options.Frames); ++id)
            jpegs.push_back(source.JpegOf(id));

        // The path and the bare decode take turns in short rounds, so that
        // a change in what else runs on the machine falls on both alike.
        // The camera may serve a few pictures more than asked before the
        // check sees it: the pictures served are counted, not the ones asked.
        size_t sink = 0;
        uint32_t served = 0;
        const uint32_t round = measured / 5;
        for (int r = 0; r < 5; ++r) {
            const uint32_t first = source.LastFrameId();
            const double cpu0 = v.cpuSeconds();
            const auto t0 = Clock::now();
            pull(source, v.camera, round);
            pathCpu += v.cpuSeconds() - cpu0;
            wall += std::chrono::duration<double>(Clock::now() - t0).count();
            served += source.LastFrameId() - first;
            const double d0 = threadCpuSeconds();
            for (uint32_t i = 0; i < round; ++i)
                sink += plainDecode(jpegs[i % jpegs.size()]);
            decodeCpu += threadCpuSeconds() - d0;
        }
        pathPictures = served;
        peakAfter1000 = peakMegabytes();
        pull(source, v.camera, 10000 - served - 100);
        peakAfter10000 = peakMegabytes();
        if (sink == 1)
            std::puts("");
    }

    // ---- four channels, 160 x 120, paced at 4 x 30 a second ----
    double quadShare = 0;
    {
        testsupport::LivePictureSource::Options options;
        options.SizeCode = '1';
        options.Frames = 16;
        options.Stamped = true;
        options.RotateChannels = true;
        testsupport::LivePictureSource source(options);
        const auto period = std::chrono::microseconds(1000000 / 120);
        auto next = Clock::now();
        Viewer v(0xA6);
        v.form->FourChannelServer = true;
        v.form->show();
        v.form->miFourChannel->trigger();
        v.camera.answerPictures([&] {
            next += period;
            std::this_thread::sleep_until(next);
            return source.Next();
        });
        v.connect();
        pull(source, v.camera, 60);
        const uint32_t first = source.LastFrameId();
        const double cpu0 = v.cpuSeconds();
        const auto t0 = Clock::now();
        pull(source, v.camera, 360);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        quadShare = 100.0 * (v.cpuSeconds() - cpu0) / seconds;
        std::printf("four-channel pictures per second %.1f\n", (source.LastFrameId() - first) / seconds);
    }

    const double pathPerPicture = pathCpu / pathPictures * 1e6;
    const double decodePerPicture = decodeCpu / measured * 1e6;
    std::printf("pictures per second %.1f\n", pathPictures / wall);
    std::printf("viewer CPU per picture %.1f us (receive, reassembly, decode, display)\n", pathPerPicture);
    std::printf("libjpeg-turbo decode alone %.1f us per picture\n", decodePerPicture);
    std::printf("peak memory after 1000 pictures %.1f MB, after 10000 %.1f MB\n", peakAfter1000, peakAfter10000);
    std::printf("four-channel core share %.1f%%\n", quadShare);
    std::printf("memory growth %.1f MB\n", peakAfter10000 - peakAfter1000);
    std::printf("ratio %.2f\n", pathPerPicture / decodePerPicture);
    std::filesystem::remove_all(folder);
    return 0;
}
