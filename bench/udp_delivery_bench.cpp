// Datagrams per second that platform::UdpSocket delivers to a handler (one
// queued event per datagram), against a bare QUdpSocket read loop, in the
// same run. 992-byte datagrams on 127.0.0.1 from a sender on another thread
// that keeps a bounded number in flight, so nothing is lost to a full receive
// buffer and the receiver is what is measured. Prints only; asserts nothing.
//
// usage: udp_delivery_bench [datagrams per round] [rounds]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/UdpSocket.h"

namespace {

constexpr int kDatagramSize = 992;
constexpr long kInFlight = 64;  // well below what a default receive buffer holds  // well below what a default receive buffer holds
constexpr int kTimeLimitMs = 20000;

struct Round {
    long delivered = 0;
    double seconds = 0;
    double cpuSeconds = 0;  // of the receiving (GUI) thread
    double rate() const { return seconds > 0 ? delivered / seconds : 0; }
    double cpuMicrosPerDatagram() const { return delivered ? cpuSeconds * 1e6 / delivered : 0; }
};

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Sends `count` datagrams to 127.0.0.1:port, never more than kInFlight ahead
// of what the receiver has counted.
void sendAll(uint16_t port, long count, const std::atomic<long>& delivered,
             const std::atomic<bool>& stop)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> payload(kDatagramSize, 0x5A);
    for (long sent = 0; sent < count && !stop.load(std::memory_order_relaxed); ++sent) {
        while (sent - delivered.load(std::memory_order_acquire) >= kInFlight) {
            if (stop.load(std::memory_order_relaxed))
                break;
            std::this_thread::yield();
        }
        payload[0] = static_cast<char>(sent);
        ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
}

// Runs the event loop while the sender sends `count` datagrams to `port`;
// `delivered` is counted by the receiver under test.
Round measure(uint16_t port, long count, std::atomic<long>& delivered, QEventLoop& loop)
{
    delivered = 0;
    std::atomic<bool> stop{false};
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kTimeLimitMs);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuSeconds();
    std::thread sender(sendAll, port, count, std::cref(delivered), std::cref(stop));
    loop.exec();
    Round r;
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.cpuSeconds = threadCpuSeconds() - cpuStart;
    r.delivered = delivered.load();
    stop = true;
    sender.join();
    QCoreApplication::processEvents();  // leftovers of a round cut short
    return r;
}

Round bareLoop(long count)
{
    QUdpSocket socket;
    socket.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    std::atomic<long> delivered{0};
    QEventLoop loop;
    char buffer[65536];
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            if (socket.readDatagram(buffer, sizeof buffer, &from, &port) < 0)
                break;
            if (delivered.fetch_add(1, std::memory_order_release) + 1 == count)
                loop.quit();
        }
    });
    return measure(socket.localPort(), count, delivered, loop);
}

Round standIn(long count)
{
    platform::UdpSocket socket;
    socket.setLocalPort(0);
    std::atomic<long> delivered{0};
    QEventLoop loop;
    uint8_t buffer[kDatagramSize];
    QObject::connect(&socket, &platform::UdpSocket::dataReceived, [&](int, const QString&, int) {
        socket.readBuffer(buffer, sizeof buffer);
        if (delivered.fetch_add(1, std::memory_order_release) + 1 == count)
            loop.quit();
    });
    return measure(socket.localPort(), count, delivered, loop);
}

void print(const char* what, const Round& r, long count)
{
    std::printf("  %-22s %8.0f datagrams/s  %5.2f us receiver CPU each  (%ld in %.3f s)%s\n", what,
                r.rate(), r.cpuMicrosPerDatagram(), r.delivered, r.seconds,
                r.delivered < count ? "  INCOMPLETE: time limit" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    bareLoop(count / 10);  // warm up both paths
    standIn(count / 10);

    // Rounds alternate so that load from elsewhere on the machine hits both;
    // the best round of each is the least disturbed one.
    Round bestBare, bestOurs;
    for (int i = 1; i <= rounds; ++i) {
        std::printf("round %d, %ld datagrams of %d bytes:\n", i, count, kDatagramSize);
        const Round bare = bareLoop(count);
        print("bare QUdpSocket loop", bare, count);
        const Round ours = standIn(count);
        print("platform::UdpSocket", ours, count);
        if (bare.rate() > bestBare.rate())
            bestBare = bare;
        if (ours.rate() > bestOurs.rate())
            bestOurs = ours;
    }
    std::printf("best rates: bare %.0f/s, UdpSocket %.0f/s, ratio %.2f (goal at least 0.80)\n",
                bestBare.rate(), bestOurs.rate(),
                bestBare.rate() > 0 ? bestOurs.rate() / bestBare.rate() : 0.0);
    std::printf("receiver CPU per datagram in those rounds: bare %.2f us, UdpSocket %.2f us\n",
                bestBare.cpuMicrosPerDatagram(), bestOurs.cpuMicrosPerDatagram());
    return 0;
}
