#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSerialPort;
class QSocketNotifier;

namespace platform {

// Raised when a port cannot be opened; the text names the device and the
// system's reason.
class ComPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A serial port in the manner of the serial setup utility's port component,
// on the GUI thread:
// - every put reaches the system before it returns, so a plain sleep or a
//   close after it loses nothing;
// - input left from before an open (an answer written while the port was
//   closed) is dropped by the open;
// - received bytes wait in a buffer of at most kBufferSize bytes; beyond it
//   the port stops reading and the line's own flow control holds the sender,
//   until a take or a flush makes room;
// - waits for a text count ticks of tickMs() and keep the event loop running;
// - the data event is a callback that a window takes and gives back. It never
//   runs inside a token wait (the held-back data follows the wait) and is
//   never re-entered, nor run inside a put. It runs as the bytes arrive, or
//   from an event of its own when they came while it could not. Bytes that
//   wait when a handler takes it are delivered to that handler without
//   waiting for more to arrive. After a handler has taken bytes, the port
//   reads again kPaceMs later: a stream then wakes the program once per
//   pause, not once for every few bytes the line hands over;
// - a device that fails or hangs up (an adapter pulled out) closes the port:
//   deviceLost() is raised once, waits under way end, and nothing polls the
//   dead device until the port is opened again.
class ComPort : public QObject {
    Q_OBJECT
public:
    static constexpr int kBufferSize = 10240;
    static constexpr int kPaceMs = 10;
    enum class Parity { None, Odd, Even };

    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Line settings; a change applies at the next open.
    void setDevice(const QString& path) { m_device = path; }
    QString device() const { return m_device; }
    void setBaud(int baud) { m_baud = baud; }
    int baud() const { return m_baud; }
    void setDataBits(int bits) { m_dataBits = bits; }
    void setParity(Parity parity) { m_parity = parity; }
    void setStopBits(int bits) { m_stopBits = bits; }

    // Opens the device with hardware flow control (DTR and RTS used, CTS
    // required) and drops any input that waited for it. A device that
    // refuses flow control runs without it, said once in the log. Throws
    // ComPortError when the device cannot be opened.
    void open();
    void close();
    // Opens or closes as the flag says.
    void setOpen(bool open);
    bool isOpen() const;
    // Whether the port closed itself because the device failed or hung up;
    // the next open clears it.
    bool isLost() const { return m_lost; }

    void PutString(const QByteArray& text);
    void PutBlock(std::span<const uint8_t> bytes);
    void PutChar(uint8_t byte);

    // Takes received bytes until `text` has been seen (the bytes before it are
    // dropped, those after it stay) and returns true; false once more than
    // `ticks` whole ticks have passed, or at once when the program is
    // terminating, once the port closes or once CancelWaits() is called. The
    // event loop runs while it waits, so timers, lamps and the user's clicks
    // go on.
    bool WaitForString(const QByteArray& text, int ticks, bool ignoreCase);
    // Ends every token wait under way (each returns false), for a window
    // that closes in the middle of its exchanges. Other waits on the port
    // compare waitsCancelled() before and after.
    void CancelWaits() { ++m_cancelled; }
    unsigned waitsCancelled() const { return m_cancelled; }

    int InBuffUsed() const;
    bool CharReady() const { return InBuffUsed() > 0; }
    // Take received bytes; the caller checks first that enough wait. A take
    // beyond what waits yields zeros.
    uint8_t GetChar();
    void GetBlock(std::span<uint8_t> out);
    void FlushInBuffer();
    // Drops output this port still holds (a line held by flow control);
    // bytes already handed to the system still reach the line.
    void FlushOutBuffer();

    // The data event, with the number of bytes waiting. Returns the handler
    // it replaces, for the window that gives it back.
    using TriggerAvail = std::function<void(int count)>;
    TriggerAvail setOnTriggerAvail(TriggerAvail handler);

    // The tick of token waits, 55 ms; tests shorten it.
    static int tickMs();
    static void setTickMs(int ms);

    // Serial devices the system knows, by path.
    static QStringList systemPorts();

signals:
    // Line activity, for activity lamps: bytes handed to the line, and bytes
    // that arrived from it (before any data event runs).
    void bytesSent(int count);
    void bytesReceived();
    // The device failed or hung up and the port has closed; raised once.
    void deviceLost();

private:
    void drainOutput();
    void dataArrived();
    void releaseEvents();
    void paceReading();
    void resumeReading();
    void failed(int error);
    bool hungUp() const;
    void deliver();
    void postDelivery();

    std::unique_ptr<QSerialPort> m_serial;
    QString m_device;
    int m_baud = 115200;
    int m_dataBits = 8;
    Parity m_parity = Parity::None;
    int m_stopBits = 1;
    bool m_flowRefusalLogged = false;
    bool m_lost = false;
    bool m_losing = false;  // a failure was seen; the close is queued
    unsigned m_cancelled = 0;

    TriggerAvail m_trigger;
    int m_holdEvents = 0;      // token waits and puts under way
    bool m_inTrigger = false;  // the data event is running
    bool m_pending = false;    // data arrived while events were held
    bool m_posted = false;     // a delivery is queued
    uint64_t m_taken = 0;      // received bytes taken or dropped so far
    QPointer<QSocketNotifier> m_readNotice;  // the device's "data waits"
    QTimer m_pace;
};

}  // namespace platform
