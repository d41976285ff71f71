// The whole live picture path in one process: a fake camera on loopback
// answers every picture request with a camera picture, and the main window
// receives the fragments, collects them, rebuilds, decodes and shows each
// picture (offscreen). Its CPU time per picture is set against libjpeg-turbo
// decoding the same pictures alone. A second run paces a four-channel
// stream of 160 x 120 pictures at 4 x 30 a second and reports the share of
// one core the viewer uses for it. The viewer's CPU time is the whole
// process's less the camera's thread: painting may hand work to Qt's own
// threads. A third run paces camera A at 40 pictures a second while a
// stranger floods both of the viewer's ports at 500 datagrams a second each
// (picture fragments, password-wanted replies, login replies and short
// junk), in rounds that take turns with quiet ones; it reports A's picture
// rate in both and how late a queued call from another thread runs on the
// window's event loop (its turnaround). Each measure keeps its best of five
// rounds. Only prints; nothing is asserted.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
#include "tests/support/CameraPictures.h"
#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/LivePictureSource.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TformServer.h"

#include "bench/EventLoopTurnaround.h"
#include "bench/PacedPictures.h"
#include "bench/PlainJpegDecode.h"
#include "bench/ViewerBenchFolder.h"

using bench::plainDecode;

namespace {

using Clock = std::chrono::steady_clock;
using bench::runFor;
using bench::Turnaround;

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

// A stranger at 127.0.0.9 sending to both ports at `perSecond` each while on.
class Stranger {
public:
    Stranger(uint16_t viewing, uint16_t listener, int perSecond) : m_ports{viewing, listener}, m_period(1000000 / perSecond)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(0x7F000009u);
        bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        const auto picture = testsupport::EncodeCameraPicture('A', 3);
        for (const QByteArray& f : testsupport::SplitIntoFragments(picture, {.FrameId = 77}))
            m_datagrams.emplace_back(f.begin(), f.end());
        m_datagrams.push_back(testsupport::FakeCamera::reply(0x91, 0, 20));  // supervisor password wanted
        m_datagrams.push_back(testsupport::FakeCamera::reply(0x89, 0, 0, {{18, 2}}));
        m_datagrams.push_back(testsupport::FakeCamera::reply(0x91, 0, 9));  // a camera name
        m_datagrams.push_back({'j', 'u', 'n', 'k'});
        m_thread = std::thread([this] { run(); });
    }
    ~Stranger()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    void flooding(bool on) { m_on = on; }
    uint64_t sent() const { return m_sent; }

private:
    void run()
    {
        auto next = Clock::now();
        size_t turn = 0;
        while (!m_stop) {
            std::this_thread::sleep_until(next);
            next += m_period;
            if (!m_on) {
                next = Clock::now();
                continue;
            }
            const testsupport::Bytes& d = m_datagrams[turn++ % m_datagrams.size()];
            for (uint16_t port : m_ports) {
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(port);
                sendto(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                ++m_sent;
            }
        }
    }
    int m_fd = -1;
    std::array<uint16_t, 2> m_ports;
    std::chrono::microseconds m_period;
    std::vector<testsupport::Bytes> m_datagrams;
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sent{0};
    std::thread m_thread;
};

struct StrangerFloodResult {
    double quietRate = 0, floodRate = 0;
    double quietP99 = 1e9, floodP99 = 1e9, floodMax = 0;
};

StrangerFloodResult strangerFlood()
{
    StrangerFloodResult result;
    testsupport::LivePictureSource::Options options;
    options.SizeCode = 'A';
    options.Frames = 16;
    testsupport::LivePictureSource source(options);
    Viewer v(0xA2);
    constexpr int kCameraRate = 40;
    bench::AnswerPicturesAt(v.camera, source, kCameraRate);
    v.form->show();
    v.connect();
    Stranger stranger(v.form->udpServer->localPort(), v.form->udpServer1->localPort(), 500);
    Turnaround turnaround(v.form.get());
    runFor(1000);
    for (int r = 0; r < 5; ++r) {
        for (bool flooding : {false, true}) {
            stranger.flooding(flooding);
            runFor(300);
            v.camera.clearReceived();
            const uint32_t first = source.LastFrameId();
            turnaround.start();
            const auto t0 = Clock::now();
            runFor(3000);
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            const auto [p99, max] = turnaround.stop();
            const double rate = (source.LastFrameId() - first) / seconds;
            if (flooding) {
                result.floodRate = std::max(result.floodRate, rate);
                if (p99 < result.floodP99) {
                    result.floodP99 = p99;
                    result.floodMax = max;
                }
            } else {
                result.quietRate = std::max(result.quietRate, rate);
                result.quietP99 = std::min(result.quietP99, p99);
            }
        }
    }
    stranger.flooding(false);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path folder = bench::MakeViewerFolder("live_path_bench");
    if (folder.empty())
        return 1;

    QApplication app(argc, argv);
    bench::UseFreeAlarmPorts();
    {
        QFile settings(QString::fromStdString((folder / "program" / "DATA" / "Kestro.ini").string()));
        settings.open(QIODevice::WriteOnly);
        settings.write(("[Setup]\nPort=" + std::to_string(bench::FreeUdpPort()) + "\n").c_str());
    }

    // ---- the camera answering at once, 320 x 240 ----
    double pathCpu = 0, wall = 0, decodeCpu = 0;
    uint32_t pathPictures = 0;
    double peakAfter1000 = 0, peakAfter10000 = 0;
    double bestPathRatio = 0;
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
        double bestRatio = 1e9;
        const uint32_t round = measured / 5;
        for (int r = 0; r < 5; ++r) {
            const uint32_t first = source.LastFrameId();
            const double cpu0 = v.cpuSeconds();
            const auto t0 = Clock::now();
            pull(source, v.camera, round);
            const double roundCpu = v.cpuSeconds() - cpu0;
            pathCpu += roundCpu;
            wall += std::chrono::duration<double>(Clock::now() - t0).count();
            const uint32_t roundServed = source.LastFrameId() - first;
            served += roundServed;
            const double d0 = threadCpuSeconds();
            for (uint32_t i = 0; i < round; ++i)
                sink += plainDecode(jpegs[i % jpegs.size()]);
            const double roundDecode = threadCpuSeconds() - d0;
            decodeCpu += roundDecode;
            bestRatio = std::min(bestRatio, (roundCpu / roundServed) / (roundDecode / round));
        }
        bestPathRatio = bestRatio;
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
        quadShare = 1e9;
        double rate = 0;
        for (int r = 0; r < 5; ++r) {
            const uint32_t first = source.LastFrameId();
            const double cpu0 = v.cpuSeconds();
            const auto t0 = Clock::now();
            pull(source, v.camera, 240);
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            const double share = 100.0 * (v.cpuSeconds() - cpu0) / seconds;
            if (share < quadShare) {
                quadShare = share;
                rate = (source.LastFrameId() - first) / seconds;
            }
        }
        std::printf("four-channel pictures per second %.1f\n", rate);
    }

    // ---- camera A at 40 a second, a stranger flooding both ports ----
    StrangerFloodResult flood = strangerFlood();

    const double pathPerPicture = pathCpu / pathPictures * 1e6;
    const double decodePerPicture = decodeCpu / measured * 1e6;
    std::printf("pictures per second %.1f\n", pathPictures / wall);
    std::printf("viewer CPU per picture %.1f us (receive, reassembly, decode, display)\n", pathPerPicture);
    std::printf("libjpeg-turbo decode alone %.1f us per picture\n", decodePerPicture);
    std::printf("peak memory after 1000 pictures %.1f MB, after 10000 %.1f MB\n", peakAfter1000, peakAfter10000);
    std::printf("four-channel core share %.1f%%\n", quadShare);
    std::printf("memory growth %.1f MB\n", peakAfter10000 - peakAfter1000);
    std::printf("ratio %.2f (all rounds), best round %.2f\n", pathPerPicture / decodePerPicture, bestPathRatio);
    std::printf("camera A alone %.1f pictures per second, under the stranger flood %.1f (%.0f%% kept)\n",
                flood.quietRate, flood.floodRate, flood.quietRate > 0 ? 100.0 * flood.floodRate / flood.quietRate : 0.0);
    std::printf("event-loop turnaround p99 %.1f ms alone, %.1f ms under the flood (max %.1f ms)\n",
                flood.quietP99, flood.floodP99, flood.floodMax);
    std::filesystem::remove_all(folder);
    return 0;
}
