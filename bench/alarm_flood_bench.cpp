// Camera A's live pictures in the main window while 250 other addresses
// flood the alarm listener with alarm pushes. The flooders behave as alarm
// cameras at their worst: each serves the pictures its recording window asks
// for on the alarm channel and then ends the recording at once, so the slots
// are freed and taken again all the time. Rounds with and without the flood
// take turns, so a change in what else runs on the machine falls on both
// alike; each condition keeps its best of five. Alongside the pushes, 50
// strangers on 127.0.2.x send the viewing port what a camera would answer
// the viewer (password wanted, login replies, status and name replies,
// picture fragments, luma data) without being asked. Prints A's picture
// rate in both, their ratio, and what the flood made the viewer open and
// write. Only prints; nothing is asserted.
//
//   alarm_flood_bench [--pushes-per-second N] [--strangers-per-second N] [--size @|A|B]
//                     [--pictures N] [--round-ms MS] [--window-interval-ms MS]
//
// Either flood can be turned off with a rate of 0.
//
// --pictures: how many pictures each recording gets before its camera ends
// it (17 by default: 50 recordings a second then write what a real flood
// wrote).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "bench/EventLoopTurnaround.h"
#include "bench/PacedPictures.h"
#include "bench/ViewerBenchFolder.h"
#include "platform/Interaction.h"
#include "platform/Marker.h"
#include "tests/support/AlarmCamera.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/LivePictureSource.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/recording/TFormRecTrigger.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::runFor;
using bench::Turnaround;
using testsupport::Bytes;

constexpr int kFlooders = 250;
constexpr int kStrangers = 50;
// A's own camera serves at most this many pictures a second, as a real one
// does.
constexpr int kCameraRate = 40;
constexpr int kRounds = 5;

double clockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Every message box answered at once: the bench has nobody to click.
class Unattended : public platform::Interaction {
public:
    platform::Answer messageBox(QWidget*, const QString&, const QString&, platform::Buttons, platform::Icon) override
    {
        return platform::Answer::Ok;
    }
    void showMessage(QWidget*, const QString&) override {}
    std::optional<QString> inputQuery(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> selectFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    int execModal(QDialog*) override { return 0; }
};

// 250 alarm cameras on 127.0.1.1 to 127.0.1.250, served by one thread: while
// flooding it pushes to the alarm listener round the addresses at the rate
// given, answers each picture request at once with an alarm-channel picture
// and ends a recording after the number of pictures given.
class Flood {
public:
    Flood(uint16_t alarmListener, uint16_t viewingPort, int pushesPerSecond, int strangersPerSecond, char sizeCode,
          int picturesPerRecording)
        : m_listener(alarmListener), m_viewingPort(viewingPort), m_pushing(pushesPerSecond > 0),
          m_period(std::chrono::microseconds(1000000 / std::max(1, pushesPerSecond))),
          m_strangersSending(strangersPerSecond > 0),
          m_strangerPeriod(std::chrono::microseconds(1000000 / std::max(1, strangersPerSecond))),
          m_picturesPerRecording(std::max(1, picturesPerRecording))
    {
        m_strangerDatagrams = StrangerMix();
        for (int i = 0; i < kStrangers; ++i)
            m_strangerFds.push_back(boundSocket(0x7F000200u + uint32_t(i + 1)));
        const auto picture = testsupport::EncodeCameraPicture(sizeCode, 7);
        m_picture = testsupport::AlarmFragments(picture.Payload(), sizeCode, 0);
        for (int i = 0; i < kFlooders; ++i)
            m_fds.push_back(boundSocket(0x7F000100u + uint32_t(i + 1)));
        m_served.assign(kFlooders, 0);
        m_thread = std::thread([this] { run(); });
    }
    ~Flood()
    {
        m_stop = true;
        m_thread.join();
        for (int fd : m_fds)
            close(fd);
        for (int fd : m_strangerFds)
            close(fd);
    }
    void flooding(bool on) { m_on = on; }
    uint64_t pushes() const { return m_pushes; }
    uint64_t strangerDatagrams() const { return m_strangerSent; }
    // CPU time of the flood's own thread, in seconds.
    double cpuSeconds()
    {
        clockid_t clock{};
        if (pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0)
            return 0;
        return clockSeconds(clock);
    }

private:
    static int boundSocket(uint32_t address)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(address);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            std::perror("flooder socket");
            std::exit(1);
        }
        return fd;
    }
    // What a stranger sends the viewing port: each class of answer a camera
    // gives the viewer, none of them asked for.
    static std::vector<Bytes> StrangerMix()
    {
        using testsupport::FakeCamera;
        std::vector<Bytes> d;
        Bytes login(32, 0);
        login[0] = 0x21;
        login[1] = 0x89;
        login[18] = 4;  // supervisor password wanted
        login[31] = 1;
        d.push_back(login);
        for (uint8_t code : {uint8_t{20}, uint8_t{9}, uint8_t{15}, uint8_t{22}})
            d.push_back(FakeCamera::reply(0x91, 0, code, {{12, 5}, {13, 1}}));
        const auto picture = testsupport::EncodeCameraPicture('A', 3);
        for (const Bytes& f : testsupport::AlarmFragments(picture.Payload(), 'A', 0)) {
            Bytes live = f;
            live[0] = static_cast<uint8_t>(live[0] & ~0x40);  // the live channel
            d.push_back(live);
        }
        Bytes luma(32, 0);
        luma[0] = 0xC0 | 0x01;  // one block of the luma stream
        luma[1] = 0x20;
        luma[31] = 1;
        d.push_back(luma);
        return d;
    }
    void send(int fd, std::span<const uint8_t> d, uint16_t port)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void send(int fd, std::span<const uint8_t> d) { send(fd, d, m_listener); }
    void run()
    {
        std::vector<pollfd> polls;
        for (int fd : m_fds)
            polls.push_back({fd, POLLIN, 0});
        auto nextPush = Clock::now();
        auto nextStranger = Clock::now();
        size_t turn = 0;
        size_t strangerTurn = 0;
        std::array<uint8_t, 2048> buffer{};
        Bytes push(32, 0);
        push[0] = 0x61;
        push[1] = 0xA0;
        push[31] = 1;
        Bytes end = testsupport::FakeCamera::reply(0x91, 0, 27);
        end[0] = 0x61;
        while (!m_stop) {
            poll(polls.data(), polls.size(), 2);
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!(polls[i].revents & POLLIN))
                    continue;
                for (;;) {
                    const ssize_t got = recv(m_fds[i], buffer.data(), buffer.size(), 0);
                    if (got <= 0)
                        break;
                    // A picture request of the recording window.
                    if (got == 32 && buffer[1] == 0x92 && buffer[2] == 0 && m_on) {
                        for (const Bytes& f : m_picture)
                            send(m_fds[i], f);
                        if (++m_served[i] >= m_picturesPerRecording) {
                            m_served[i] = 0;
                            send(m_fds[i], end);
                        }
                    }
                }
            }
            const auto now = Clock::now();
            if (!m_on) {
                nextPush = now;
                nextStranger = now;
                continue;
            }
            while (m_pushing && nextPush <= now) {
                send(m_fds[turn], push);
                turn = (turn + 1) % m_fds.size();
                ++m_pushes;
                nextPush += m_period;
            }
            while (m_strangersSending && nextStranger <= now) {
                const Bytes& d = m_strangerDatagrams[strangerTurn % m_strangerDatagrams.size()];
                send(m_strangerFds[strangerTurn % m_strangerFds.size()], d, m_viewingPort);
                ++strangerTurn;
                ++m_strangerSent;
                nextStranger += m_strangerPeriod;
            }
        }
    }

    uint16_t m_listener;
    uint16_t m_viewingPort;
    bool m_pushing;
    std::chrono::microseconds m_period;
    bool m_strangersSending;
    std::chrono::microseconds m_strangerPeriod;
    std::vector<Bytes> m_strangerDatagrams;
    std::vector<int> m_strangerFds;
    std::atomic<uint64_t> m_strangerSent{0};
    int m_picturesPerRecording;
    std::vector<Bytes> m_picture;
    std::vector<int> m_fds;
    std::vector<int> m_served;
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_pushes{0};
    std::thread m_thread;
};

struct FolderUse {
    size_t files = 0;
    uintmax_t bytes = 0;
};

FolderUse use(const std::filesystem::path& folder)
{
    FolderUse u;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        ++u.files;
        u.bytes += entry.file_size(ec);
    }
    return u;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int pushesPerSecond = 50;
    int strangersPerSecond = 500;
    char sizeCode = 'B';
    int roundMs = 3000;
    int picturesPerRecording = 17;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--pushes-per-second")
            pushesPerSecond = std::atoi(argv[i + 1]);
        else if (key == "--strangers-per-second")
            strangersPerSecond = std::atoi(argv[i + 1]);
        else if (key == "--size")
            sizeCode = argv[i + 1][0];
        else if (key == "--pictures")
            picturesPerRecording = std::atoi(argv[i + 1]);
        else if (key == "--window-interval-ms")
            viewer::recording::TFormRecTrigger::MinRequestIntervalMs = std::atoi(argv[i + 1]);
        else if (key == "--round-ms")
            roundMs = std::atoi(argv[i + 1]);
    }
    const std::filesystem::path folder = bench::MakeViewerFolder("alarm_flood_bench");
    if (folder.empty())
        return 1;

    QApplication app(argc, argv);
    Unattended unattended;
    platform::setInteraction(&unattended);
    bench::UseFreeAlarmPorts();
    {
        QFile settings(QString::fromStdString((folder / "program" / "DATA" / "Kestro.ini").string()));
        settings.open(QIODevice::WriteOnly);
        settings.write(("[Setup]\nPort=" + std::to_string(bench::FreeUdpPort()) + "\n").c_str());
    }

    double quietRate = 0, floodRate = 0;
    double floodP99 = 1e9, floodLongest = 0;
    // The viewer's share of one core: the whole process less the cameras'
    // own threads (Qt's threads count as the viewer's).
    double quietShare = 1e9, floodShare = 1e9;
    double filesPerSecond = 0, bytesPerSecond = 0, pushesSeen = 0, strangersSeen = 0;
    {
        testsupport::LivePictureSource::Options options;
        options.SizeCode = 'A';
        options.Frames = 16;
        testsupport::LivePictureSource source(options);
        testsupport::FakeCamera camera("127.0.0.1");
        testsupport::CameraProfile profile;
        profile.model = 0xA2;
        testsupport::ServeAsCamera(camera, profile);
        bench::AnswerPicturesAt(camera, source, kCameraRate);

        auto form = std::make_unique<viewer::mainwindow::TformServer>();
        form->RequestTerminate = [] {};
        form->RecordingTime = 100000;
        form->show();
        form->ConnectedHost = "127.0.0.1";
        form->ConnectedPort = camera.port();
        form->SendLogin("127.0.0.1", camera.port());
        Flood flood(form->udpServer1->localPort(), form->udpServer->localPort(), pushesPerSecond, strangersPerSecond,
                    sizeCode, picturesPerRecording);
        Turnaround turnaround(form.get());
        runFor(1000);  // warm-up

        const std::filesystem::path records = form->RecordFolder;
        for (int r = 0; r < kRounds; ++r) {
            for (bool flooding : {false, true}) {
                flood.flooding(flooding);
                // Recordings of the last flood end before a quiet round counts.
                runFor(flooding ? 500 : 1500);
                camera.clearReceived();
                const uint32_t first = source.LastFrameId();
                const FolderUse before = use(records);
                const uint64_t pushes = flood.pushes();
                const uint64_t strangers = flood.strangerDatagrams();
                const auto viewerCpu = [&] {
                    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - camera.cpuSeconds() - flood.cpuSeconds();
                };
                const double cpu0 = viewerCpu();
                turnaround.start();
                const auto t0 = Clock::now();
                runFor(roundMs);
                const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
                const auto [p99, longest] = turnaround.stop();
                const double rate = (source.LastFrameId() - first) / seconds;
                const double share = 100.0 * (viewerCpu() - cpu0) / seconds;
                if (!flooding) {
                    quietRate = std::max(quietRate, rate);
                    quietShare = std::min(quietShare, share);
                    continue;
                }
                floodRate = std::max(floodRate, rate);
                floodShare = std::min(floodShare, share);
                if (p99 < floodP99) {
                    floodP99 = p99;
                    floodLongest = longest;
                }
                const FolderUse after = use(records);
                filesPerSecond = std::max(filesPerSecond, (after.files - before.files) / seconds);
                bytesPerSecond = std::max(bytesPerSecond, double(after.bytes - before.bytes) / seconds);
                pushesSeen = std::max(pushesSeen, double(flood.pushes() - pushes) / seconds);
                strangersSeen = std::max(strangersSeen, double(flood.strangerDatagrams() - strangers) / seconds);
            }
        }
        flood.flooding(false);
        form.reset();
        viewer::mainwindow::InstanceMutex.reset();
        viewer::mainwindow::PortMutex.reset();
    }
    platform::setInteraction(nullptr);

    std::printf("camera A alone: %.1f pictures per second (it serves at most %d)\n", quietRate, kCameraRate);
    std::printf("camera A under %.0f pushes a second from %d addresses and %.0f stranger datagrams a second "
                "from %d more: %.1f pictures per second\n",
                pushesSeen, kFlooders, strangersSeen, kStrangers, floodRate);
    std::printf("the window's event-loop turnaround under the flood: p99 %.1f ms, longest %.1f ms\n", floodP99,
                floodLongest);
    std::printf("share kept %.0f%%\n", quietRate > 0 ? 100.0 * floodRate / quietRate : 0.0);
    std::printf("viewer's share of a core: %.0f%% alone, %.0f%% under the flood\n", quietShare, floodShare);
    std::printf("recordings opened %.1f a second, %.2f MB written a second\n", filesPerSecond,
                bytesPerSecond / 1e6);
    std::filesystem::remove_all(folder);
    return 0;
}
