#include "platform/UdpSocket.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QUdpSocket>

#include "platform/Application.h"

namespace platform {

namespace {

// The largest payload an IPv4 datagram can carry, rounded up.
constexpr size_t kMaxDatagram = 65536;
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

}  // namespace

UdpSocket::UdpSocket(QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_readBuffer(kMaxDatagram)
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpSocket::drain);
}

UdpSocket::~UdpSocket() = default;

bool UdpSocket::setLocalPort(uint16_t port)
{
    close();
    m_localPort = port;
    m_bindError.clear();
    // DontShareAddress: a port that another socket holds must fail here
    // rather than be shared with it silently.
    if (!m_socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
        m_bindError = QStringLiteral("Cannot bind local UDP port %1: %2")
                          .arg(port)
                          .arg(m_socket->errorString());
        return false;
    }
    m_localPort = m_socket->localPort();
    return true;
}

bool UdpSocket::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

void UdpSocket::close()
{
    m_socket->close();
    for (auto& d : m_pending) {
        if (m_spare.size() < kMaxSpare)
            m_spare.push_back(std::move(d.data));
    }
    m_pending.clear();
}

bool UdpSocket::ensureBound()
{
    return isBound() || setLocalPort(0);
}

bool UdpSocket::sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data)
{
    if (!ensureBound())
        return false;
    const qint64 sent = m_socket->writeDatagram(reinterpret_cast<const char*>(data.data()),
                                                static_cast<qint64>(data.size()), QHostAddress(address), port);
    return sent == static_cast<qint64>(data.size());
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

QString UdpSocket::dottedSender(const QHostAddress& address)
{
    if (address != m_lastSender || m_lastSenderText.isEmpty()) {
        // An IPv4 sender may come as an IPv4-mapped IPv6 address
        // (::ffff:a.b.c.d); handlers compare the dotted text.
        bool ok = false;
        const quint32 v4 = address.toIPv4Address(&ok);
        m_lastSender = address;
        m_lastSenderText = ok ? QHostAddress(v4).toString() : address.toString();
    }
    return m_lastSenderText;
}

// Reads everything now: QUdpSocket does not announce more data while a slot
// connected to readyRead still runs, so reading inside the handlers would
// stall behind a modal prompt. It reads until a read finds nothing: asking
// first whether a datagram waits would cost a system call for every
// datagram of a picture, as much as the read itself. (The empty read sets
// the inner socket's error to a temporary one, which nothing here watches.)
void UdpSocket::drain()
{
    for (;;) {
        QHostAddress from;
        quint16 port = 0;
        const qint64 n = m_socket->readDatagram(m_readBuffer.data(),
                                                static_cast<qint64>(m_readBuffer.size()), &from,
                                                &port);
        if (n < 0)
            break;
        Datagram d;
        if (!m_spare.empty()) {
            d.data = std::move(m_spare.back());
            m_spare.pop_back();
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(m_readBuffer.data());
        d.data.assign(bytes, bytes + n);
        d.seq = m_nextSeq++;
        d.fromIp = dottedSender(from);
        d.port = port;
        m_pending.push_back(std::move(d));
        QCoreApplication::postEvent(this, new DatagramEvent(m_pending.back().seq));
    }
}

void UdpSocket::deliver(uint64_t seq)
{
    while (!m_pending.empty() && m_pending.front().seq < seq)
        m_pending.pop_front();  // its event went missing; keep the order
    if (m_pending.empty() || m_pending.front().seq != seq)
        return;  // dropped by close()
    Datagram d = std::move(m_pending.front());
    m_pending.pop_front();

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
