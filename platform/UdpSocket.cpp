#include "platform/UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHostAddress>
#include <QPointer>

#include "platform/Application.h"

namespace platform {

namespace {

// The largest payload an IPv4 datagram can carry, rounded up.
constexpr size_t kMaxDatagram = 65536;
// Datagrams taken from the system in one call: a picture's fragments
// usually come in one go.
constexpr unsigned kBatch = 16;
// Buffers kept for reuse after a burst; more would only hold memory.
constexpr size_t kMaxSpare = 64;

QEvent::Type datagramEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class DatagramEvent : public QEvent {
public:
    explicit DatagramEvent(uint64_t seq) : QEvent(datagramEventType()), seq(seq) {}
    const uint64_t seq;
};

QString dotted(uint32_t address)
{
    return QHostAddress(address).toString();
}

}  // namespace

UdpSocket::UdpSocket(QObject* parent) : QObject(parent)
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

UdpSocket::~UdpSocket()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void UdpSocket::setReceiveFilter(ReceiveFilter* filter)
{
    const bool reading = m_reader.joinable();
    stopReading();
    m_filter = filter;
    if (reading)
        startReading();
}

bool UdpSocket::setLocalPort(uint16_t port)
{
    close();
    m_localPort = port;
    m_bindError.clear();
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_bindError = QStringLiteral("Cannot bind local UDP port %1: %2").arg(port).arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(port);
    // No address reuse: a port that another socket holds must fail here
    // rather than be shared with it silently.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        const int error = errno;
        ::close(fd);
        m_bindError = QStringLiteral("Cannot bind local UDP port %1: %2")
                          .arg(port)
                          .arg(error == EADDRINUSE ? QStringLiteral("The bound address is already in use")
                                                   : QString::fromLocal8Bit(strerror(error)));
        return false;
    }
    socklen_t length = sizeof at;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        m_localPort = ntohs(at.sin_port);
    m_fd = fd;
    startReading();
    return true;
}

void UdpSocket::close()
{
    stopReading();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    const std::lock_guard<std::mutex> hold(m_lock);
    for (auto& d : m_pending) {
        if (m_spare.size() < kMaxSpare)
            m_spare.push_back(std::move(d.data));
    }
    m_pending.clear();
}

void UdpSocket::startReading()
{
    if (m_fd < 0 || m_reader.joinable())
        return;
    m_stopReading = false;
    m_reader = std::thread([this] { readLoop(); });
}

void UdpSocket::stopReading()
{
    if (!m_reader.joinable())
        return;
    m_stopReading = true;
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) < 0) {
        // The eventfd cannot be full after one write; nothing to do.
    }
    m_reader.join();
    uint64_t count = 0;
    while (read(m_wakeFd, &count, sizeof count) > 0) {
    }
    m_stopReading = false;
}

bool UdpSocket::ensureBound()
{
    return isBound() || setLocalPort(0);
}

bool UdpSocket::sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data)
{
    if (!ensureBound())
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    const ssize_t sent =
        ::sendto(m_fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == static_cast<ssize_t>(data.size());
}

size_t UdpSocket::readBuffer(uint8_t* buffer, size_t capacity)
{
    if (m_delivering.empty())
        return 0;
    const std::vector<uint8_t>& data = m_delivering.back()->data;
    const size_t n = std::min(capacity, data.size());
    if (n > 0)
        std::memcpy(buffer, data.data(), n);
    return n;
}

// Takes what the system holds in batches until it holds nothing, then waits
// for more or for the word to stop. The buffers are left uninitialised: only
// what a datagram fills is ever touched, so a batch of the largest datagrams
// costs memory only when such datagrams come.
void UdpSocket::readLoop()
{
    const std::unique_ptr<uint8_t[]> buffers(new uint8_t[kBatch * kMaxDatagram]);
    mmsghdr messages[kBatch];
    iovec parts[kBatch];
    sockaddr_in senders[kBatch];
    uint32_t lastAddress = 0;
    QString lastText;  // saves a text conversion per datagram
    pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!m_stopReading.load()) {
        std::memset(messages, 0, sizeof messages);
        for (unsigned i = 0; i < kBatch; ++i) {
            parts[i] = {buffers.get() + size_t(i) * kMaxDatagram, kMaxDatagram};
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_name = &senders[i];
            messages[i].msg_hdr.msg_namelen = sizeof senders[i];
        }
        const int got = recvmmsg(m_fd, messages, kBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0) {
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED) {
                // Nothing to read until the socket changes; a short wait
                // keeps an odd error from spinning.
                poll(&waits[1], 1, 50);
                continue;
            }
            if (got < 0 && (errno == EINTR || errno == ECONNREFUSED))
                continue;
            poll(waits, 2, -1);
            continue;
        }
        for (int i = 0; i < got; ++i) {
            const uint32_t address = ntohl(senders[i].sin_addr.s_addr);
            if (address != lastAddress || lastText.isEmpty()) {
                lastAddress = address;
                lastText = dotted(address);
            }
            const uint16_t port = ntohs(senders[i].sin_port);
            const std::span<const uint8_t> data(buffers.get() + size_t(i) * kMaxDatagram, messages[i].msg_len);
            if (m_filter && m_filter->Take(*this, Received{data, address, port, lastText}))
                continue;
            uint64_t seq = 0;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                Datagram d;
                if (!m_spare.empty()) {
                    d.data = std::move(m_spare.back());
                    m_spare.pop_back();
                }
                d.data.assign(data.begin(), data.end());
                d.seq = seq = m_nextSeq++;
                d.fromIp = lastText;
                d.port = port;
                m_pending.push_back(std::move(d));
            }
            QCoreApplication::postEvent(this, new DatagramEvent(seq));
        }
    }
}

void UdpSocket::deliver(uint64_t seq)
{
    Datagram d;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        while (!m_pending.empty() && m_pending.front().seq < seq)
            m_pending.pop_front();  // its event went missing; keep the order
        if (m_pending.empty() || m_pending.front().seq != seq)
            return;  // dropped by close()
        d = std::move(m_pending.front());
        m_pending.pop_front();
    }

    QPointer<UdpSocket> self(this);
    m_delivering.push_back(&d);
    // The handler's exceptions stop here, so the delivery stack stays sound
    // whatever Qt would do with an exception that crosses the event loop.
    try {
        emit dataReceived(static_cast<int>(d.data.size()), d.fromIp, d.port);
    } catch (const std::exception& e) {
        Application::showException(e);
    } catch (...) {
        Application::showUnknownException();
    }
    if (!self)
        return;
    m_delivering.pop_back();
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_spare.size() < kMaxSpare)
        m_spare.push_back(std::move(d.data));
}

bool UdpSocket::event(QEvent* e)
{
    if (e->type() == datagramEventType()) {
        deliver(static_cast<DatagramEvent*>(e)->seq);
        return true;
    }
    return QObject::event(e);
}

}  // namespace platform
