#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>

namespace platform {

// A datagram socket in the manner of the cameras' programs: bound to every
// local IPv4 address at a local port, each arriving datagram announced by its
// own queued event on the socket's thread (byte count, dotted sender address,
// sender port). A handler reads the datagram with readBuffer(); one it does
// not read is dropped. Because each datagram is its own event, a handler may
// open a modal prompt or run a pumped wait and later datagrams still arrive,
// in order, inside that nested loop.
//
// A thread of the socket's own reads the datagrams as they arrive, in
// batches, so a handler that runs long never leaves the system's receive
// queue to overflow. A receive filter may take datagrams on that thread
// before they are announced (see ReceiveFilter).
class UdpSocket : public QObject {
    Q_OBJECT
public:
    explicit UdpSocket(QObject* parent = nullptr);
    ~UdpSocket() override;

    // A datagram as the reading thread sees it.
    struct Received {
        std::span<const uint8_t> Data;
        uint32_t Address = 0;  // first part of the dotted address in the top byte
        uint16_t Port = 0;
        const QString& FromIp;
    };
    // Runs on the reading thread for every datagram read, in order. True
    // when it took the datagram (handled or dropped it): the datagram is then
    // not announced.
    class ReceiveFilter {
    public:
        virtual ~ReceiveFilter() = default;
        virtual bool Take(UdpSocket& socket, const Received& datagram) = 0;
    };
    // Installs `filter` (null for none) between two reads: the reading thread
    // stops, and starts again with it. The filter must outlive its use; a
    // socket's owner removes it before it goes.
    void setReceiveFilter(ReceiveFilter* filter);
    ReceiveFilter* receiveFilter() const { return m_filter; }

    // Binds to `port` (0 picks a free one). Returns false when the bind fails;
    // bindError() then names the port and the reason. A socket that was bound
    // is closed first, and datagrams it received but had not delivered yet
    // are dropped.
    bool setLocalPort(uint16_t port);
    // The port asked for, or the one the system chose for 0.
    uint16_t localPort() const { return m_localPort; }
    bool isBound() const { return m_fd >= 0; }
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
    // that names and checks every destination. Once the socket is bound, a
    // receive filter may send from the reading thread.
    bool sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data);

private:
    struct Datagram {
        uint64_t seq = 0;
        std::vector<uint8_t> data;
        QString fromIp;
        int port = 0;
    };
    void startReading();
    void stopReading();
    void readLoop();
    void deliver(uint64_t seq);
    bool ensureBound();

    int m_fd = -1;
    int m_wakeFd = -1;  // an eventfd that ends the reading thread's wait
    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};
    ReceiveFilter* m_filter = nullptr;
    uint16_t m_localPort = 0;
    QString m_bindError;

    // Datagrams read whose events have not run yet. Each event names its
    // datagram by sequence number, so an event whose datagram was dropped by
    // close() finds nothing and does nothing. Shared with the reading thread.
    std::mutex m_lock;
    std::deque<Datagram> m_pending;
    uint64_t m_nextSeq = 1;
    std::vector<std::vector<uint8_t>> m_spare;  // buffers for reuse

    std::vector<const Datagram*> m_delivering;  // nested deliveries
};

}  // namespace platform
