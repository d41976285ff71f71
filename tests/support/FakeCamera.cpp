/*
 * Plays a scripted camera over UDP for tests. A thread started by the constructor receives
 * datagrams, records each one under a mutex, then looks up a handler by kind and sub-command and
 * sends whatever that handler returns back to the sender. Test threads change the script and read
 * the record at the same time, so both are guarded by m_mutex, while a second lock, m_answering,
 * marks the time a handler is running. The ready-made answers are handlers installed through on().
 */
#include "tests/support/FakeCamera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

namespace {
sockaddr_in makeAddress(const std::string& ip, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1)
        throw std::invalid_argument("not a dotted IPv4 address: " + ip);
    return a;
}
}  // namespace

// The socket is bound before the thread starts, so port() is final when the constructor returns,
// and a datagram sent right afterwards waits in the socket until run() reads it.
FakeCamera::FakeCamera(std::string address, uint16_t port) : m_address(std::move(address))
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in a = makeAddress(m_address, port);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(m_fd);
        throw std::runtime_error("fake camera cannot bind " + m_address + ":" + std::to_string(port) +
                                 ": " + std::strerror(errno));
    }
    // With port 0 the kernel chooses the port at bind, so the real number has to be read back from
    // the socket.
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Started in the body rather than the initializer list, because run() uses members declared
    // after m_thread, which must be constructed first.
    m_thread = std::thread([this] { run(); });
    clockid_t clock{};
    // If the thread's clock cannot be had, m_cpuClock stays empty and cpuSeconds() reports 0.
    if (pthread_getcpuclockid(m_thread.native_handle(), &clock) == 0)
        m_cpuClock = clock;
}

FakeCamera::~FakeCamera()
{
    // run() sees the flag after at most one 20 ms poll unless a handler is busy. The join must
    // come before the close, or the thread could go on using a descriptor number that is already
    // given to something else.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

double FakeCamera::cpuSeconds() const
{
    timespec t{};
    if (!m_cpuClock || clock_gettime(*m_cpuClock, &t) != 0)
        return 0;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void FakeCamera::run()
{
    // Larger than the biggest UDP payload, so no datagram is cut short.
    uint8_t buf[65536];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The timeout is what lets the loop look at m_stop again while nothing arrives.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            continue;
        ReceivedDatagram d;
        d.data.assign(buf, buf + n);
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
        d.fromIp = ip;
        d.fromPort = ntohs(from.sin_port);
        d.at = std::chrono::steady_clock::now();
        {
            // Recorded before it is answered, so a test that holds the reply also finds the
            // request in received(). The lock ends with this block because answer() takes m_mutex
            // itself.
            std::lock_guard lock(m_mutex);
            m_received.push_back(d);
        }
        answer(d);
    }
}

void FakeCamera::answer(const ReceivedDatagram& d)
{
    // Held while the handler runs, so that clearScript() returns only once
    // no handler runs any more: owners clear the script in their destructors
    // and their handlers read their members.
    std::lock_guard answering(m_answering);
    // Copied under m_mutex but called without it: the login handler locks m_mutex itself, and a
    // handler may call on().
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // Keys are ints so that -1 can stand beside every sub-command from 0 to 255. A request
        // 0x92/7 tries {0x92, 7} first and {0x92, -1} second.
        auto it = m_handlers.find({d.kind(), d.sub()});
        if (it == m_handlers.end())
            it = m_handlers.find({d.kind(), -1});
        if (it == m_handlers.end())
            return;
        handler = it->second;
    }
    for (const Bytes& reply : handler(d))
        sendTo(d.fromIp, d.fromPort, reply);
}

void FakeCamera::on(uint8_t kind, std::optional<uint8_t> sub, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier handler for the same key. One that is already running finishes from its
    // own copy.
    m_handlers[{kind, sub ? int(*sub) : -1}] = std::move(handler);
}

void FakeCamera::clearScript()
{
    // Same lock order as in answer(), m_answering before m_mutex, so the two cannot deadlock.
    std::lock_guard answering(m_answering);
    std::lock_guard lock(m_mutex);
    m_handlers.clear();
}

Bytes FakeCamera::reply(uint8_t kind, uint8_t sub, uint8_t code, const std::map<size_t, uint8_t>& bytes)
{
    Bytes d(32, 0);
    d[0] = 0x21;
    d[1] = kind;
    d[2] = sub;
    d[3] = code;
    d[31] = 1;
    // Applied last, so the map may also overwrite the header bytes set above. Offsets of 32 and
    // more are ignored.
    for (auto [offset, value] : bytes)
        if (offset < d.size())
            d[offset] = value;
    return d;
}

void FakeCamera::answerLogin(std::deque<uint8_t> codes, uint8_t replyKind)
{
    {
        std::lock_guard lock(m_mutex);
        m_loginCodes = std::move(codes);
    }
    on(0x8A, std::nullopt, [this, replyKind](const ReceivedDatagram&) {
        uint8_t code;
        {
            std::lock_guard lock(m_mutex);
            if (m_loginCodes.empty())
                return std::vector<Bytes>{};
            code = m_loginCodes.front();
            // The last code is never removed: with {5, 3} the logins get 5, 3, 3 and so on. An
            // empty list leaves logins unanswered.
            if (m_loginCodes.size() > 1)
                m_loginCodes.pop_front();
        }
        return std::vector<Bytes>{reply(replyKind, 0, 0, {{18, code}})};
    });
}

void FakeCamera::answerStatus(const std::map<size_t, uint8_t>& bytes)
{
    on(0x92, 8, [bytes](const ReceivedDatagram&) {
        return std::vector<Bytes>{reply(0x91, 8, 15, bytes)};
    });
}

void FakeCamera::answerNames(const std::string& camera, const std::string& publisher)
{
    auto named = [](uint8_t code, const std::string& name) {
        Bytes d = reply(0x91, 7, code);
        // Cut at 24 characters, which fill bytes 7 to 30 and leave the closing 1 at byte 31
        // intact.
        std::memcpy(d.data() + 7, name.data(), std::min<size_t>(name.size(), 24));
        return d;
    };
    on(0x92, 7, [=](const ReceivedDatagram&) {
        return std::vector<Bytes>{named(9, camera), named(13, publisher)};
    });
}

void FakeCamera::answerDeviceInfo(const std::array<uint8_t, 8>& info)
{
    on(0x92, 61, [info](const ReceivedDatagram&) {
        Bytes d = reply(0x91, 61, 62);
        std::memcpy(d.data() + 7, info.data(), info.size());
        return std::vector<Bytes>{d};
    });
}

void FakeCamera::answerPictures(std::function<std::vector<Bytes>()> source)
{
    // The source is called anew for each request, so it can return a different picture every time.
    // An empty result leaves the request unanswered.
    on(0x92, 0, [source = std::move(source)](const ReceivedDatagram&) { return source(); });
}

void FakeCamera::sendTo(const std::string& ip, uint16_t port, std::span<const uint8_t> data)
{
    const sockaddr_in to = makeAddress(ip, port);
    ::sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void FakeCamera::sendAlarmPush(const std::string& ip, uint16_t port)
{
    Bytes push(32, 0);
    push[0] = 0x61;
    push[1] = 0xA0;
    push[31] = 1;
    sendTo(ip, port, push);
}

std::vector<ReceivedDatagram> FakeCamera::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<ReceivedDatagram> FakeCamera::received(uint8_t kind, std::optional<uint8_t> sub) const
{
    std::vector<ReceivedDatagram> out;
    std::lock_guard lock(m_mutex);
    // Without a sub-command every datagram of the kind matches. One too short to have a byte 2
    // counts as sub-command 0.
    for (const auto& d : m_received)
        if (d.kind() == kind && (!sub || d.sub() == *sub))
            out.push_back(d);
    return out;
}

void FakeCamera::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

bool FakeCamera::waitForRequests(size_t count, uint8_t kind, std::optional<uint8_t> sub, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // Counts everything recorded since the last clearReceived(), so requests from before this call
    // count too.
    while (received(kind, sub).size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Events must run here because a client living in the caller's thread could not send its
        // requests while this loop blocks it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace testsupport
