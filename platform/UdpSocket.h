#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace platform {

// A datagram socket in the manner of the cameras' programs: bound to every
// local IPv4 address at a local port, each arriving datagram announced by its
// own queued event on the GUI thread (byte count, dotted sender address,
// sender port). A handler reads the datagram with readBuffer(); one it does
// not read is dropped. Because each datagram is its own event, a handler may
// open a modal prompt or run a pumped wait and later datagrams still arrive,
// in order, inside that nested loop.
class UdpSocket : public QObject {
    Q_OBJECT
public:
    explicit UdpSocket(QObject* parent = nullptr);
    ~UdpSocket() override;

    // Binds to `port` (0 picks a free one). Returns false when the bind fails;
    // bindError() then names the port and the reason. A socket that was bound
    // is closed first, and datagrams it received but had not delivered yet
    // are dropped.
    bool setLocalPort(uint16_t port);
    // The port asked for, or the one the system chose for 0.
    uint16_t localPort() const { return m_localPort; }
    bool isBound() const;
    QString bindError() const { return m_bindError; }
    void close();

    // Inside a dataReceived handler: copies up to `capacity` bytes of the
    // datagram being delivered and returns the count copied. Outside a
    // handler there is nothing to read and it returns 0.
    size_t readBuffer(uint8_t* buffer, size_t capacity);

signals:
    void dataReceived(int byteCount, const QString& fromIp, int port);

protected:
    bool event(QEvent* e) override;

    // Sends `data` to `address` (the first part of the dotted address in the
    // top byte) at `port`. A socket that is not bound binds a free port
    // first, so replies can reach it. False when the system refuses the
    // datagram. Protected: the programs send through a socket of their own
    // that names and checks every destination.
    bool sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data);

private:
    struct Datagram {
        uint64_t seq = 0;
        std::vector<uint8_t> data;
        QString fromIp;
        int port = 0;
    };
    void drain();
    void deliver(uint64_t seq);
    bool ensureBound();
    QString dottedSender(const QHostAddress& address);

    QUdpSocket* m_socket = nullptr;
    uint16_t m_localPort = 0;
    QString m_bindError;

    // Datagrams read from the socket whose events have not run yet. Each
    // event names its datagram by sequence number, so an event whose
    // datagram was dropped by close() finds nothing and does nothing.
    std::deque<Datagram> m_pending;
    uint64_t m_nextSeq = 1;
    std::vector<const Datagram*> m_delivering;  // nested deliveries
    std::vector<std::vector<uint8_t>> m_spare;  // buffers for reuse
    std::vector<char> m_readBuffer;
    QHostAddress m_lastSender;  // saves a text conversion per datagram
    QString m_lastSenderText;
};

}  // namespace platform
