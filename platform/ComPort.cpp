#include "platform/ComPort.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <poll.h>

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <QtDebug>

#include "platform/PumpedWait.h"

namespace platform {

namespace {

std::atomic<int> g_tickMs{55};

// The longest a put waits for the system to take its bytes. A line held by
// flow control keeps what is left; it goes out when the line frees.
constexpr int kPutDrainMs = 2000;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QSerialPort::DataBits dataBitsOf(int bits)
{
    switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

bool sameByte(char a, char b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// Whether the last bytes seen end with `text`.
bool endsWith(const QByteArray& seen, const QByteArray& text, bool ignoreCase)
{
    if (seen.size() < text.size())
        return false;
    const qsizetype offset = seen.size() - text.size();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!sameByte(seen[offset + i], text[i], ignoreCase))
            return false;
    return true;
}

}  // namespace

ComPort::ComPort(QObject* parent) : QObject(parent), m_serial(std::make_unique<QSerialPort>())
{
    connect(m_serial.get(), &QSerialPort::readyRead, this, &ComPort::dataArrived);
    connect(m_serial.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        failed(int(error));
    });
    m_pace.setSingleShot(true);
    m_pace.setInterval(kPaceMs);
    connect(&m_pace, &QTimer::timeout, this, [this] { resumeReading(); });
}

ComPort::~ComPort()
{
    close();
}

void ComPort::open()
{
    if (m_serial->isOpen())
        close();
    m_serial->setPortName(m_device);
    m_serial->setBaudRate(m_baud);
    m_serial->setDataBits(dataBitsOf(m_dataBits));
    m_serial->setParity(m_parity == Parity::Even  ? QSerialPort::EvenParity
                        : m_parity == Parity::Odd ? QSerialPort::OddParity
                                                  : QSerialPort::NoParity);
    m_serial->setStopBits(m_stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    // RTS/CTS: the camera sends large picture frames, and the PC may send only
    // while the camera asserts CTS.
    m_serial->setFlowControl(QSerialPort::HardwareControl);
    bool opened = m_serial->open(QIODevice::ReadWrite);
    if (!opened && m_serial->error() == QSerialPort::UnsupportedOperationError) {
        m_serial->clearError();
        m_serial->setFlowControl(QSerialPort::NoFlowControl);
        opened = m_serial->open(QIODevice::ReadWrite);
        if (opened && !m_flowRefusalLogged) {
            m_flowRefusalLogged = true;
            qInfo().noquote() << m_device << "refuses hardware flow control; it runs without it";
        }
    }
    if (!opened) {
        const QString reason = m_serial->errorString();
        m_serial->clearError();
        throw ComPortError(QStringLiteral("%1: %2").arg(m_device, reason).toStdString());
    }
    // Some devices (pseudo-terminals) have no modem lines: DTR is raised
    // where the device has one.
    m_serial->setDataTerminalReady(true);
    m_serial->clearError();
    m_serial->setReadBufferSize(kBufferSize);
    m_lost = false;
    // The port's own notice of waiting data, which the pacing pauses; a port
    // without one (another platform) reads unpaced.
    for (QSocketNotifier* notice : m_serial->findChildren<QSocketNotifier*>())
        if (notice->type() == QSocketNotifier::Read)
            m_readNotice = notice;
    // Bytes sent to the device while it was closed (a late answer) wait in
    // the system's queue; they answer nothing that is asked from now on.
    FlushInBuffer();
}

void ComPort::close()
{
    m_losing = false;
    m_pace.stop();
    m_readNotice = nullptr;
    if (!m_serial->isOpen())
        return;
    m_serial->close();
    m_serial->clearError();
}

bool ComPort::hungUp() const
{
    // A read also finds nothing when a flush took the data between the
    // line's notice and the read; only the device itself tells a hang-up.
    pollfd state{int(m_serial->handle()), POLLIN, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ComPort::failed(int error)
{
    // Errors of an open port whose device has hung up or failed (a pulled
    // adapter, a closed pseudo-terminal): every read returns nothing and the
    // line keeps saying it has data. Left open, the port would be told so
    // again at once, for ever. Flow control a device refuses and a drain
    // that times out are no loss.
    const bool failing = error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
                         error == QSerialPort::ResourceError;
    if (!failing || !m_serial->isOpen() || m_losing || !hungUp())
        return;
    // From here the port counts as closed: waits under way end and nothing is
    // read or sent. The device itself is closed from the event loop, not
    // inside its own notification.
    m_losing = true;
    m_lost = true;
    qInfo().noquote() << m_device << "was lost; the port is closed";
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_losing)
                close();
        },
        Qt::QueuedConnection);
    emit deviceLost();
}

void ComPort::setOpen(bool open)
{
    if (open && !isOpen())
        this->open();
    else if (!open)
        close();
}

bool ComPort::isOpen() const
{
    // A port whose device failed counts as closed from the failure on.
    return m_serial->isOpen() && !m_losing;
}

void ComPort::PutString(const QByteArray& text)
{
    PutBlock({reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size())});
}

void ComPort::PutBlock(std::span<const uint8_t> bytes)
{
    if (!isOpen() || bytes.empty())
        return;
    // The drain waits inside the port, which may take in data meanwhile: a
    // handler run there could put a request in the middle of this one.
    ++m_holdEvents;
    m_serial->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    drainOutput();
    releaseEvents();
    emit bytesSent(int(bytes.size()));
}

void ComPort::releaseEvents()
{
    if (--m_holdEvents == 0 && m_pending) {
        m_pending = false;
        postDelivery();
    }
}

void ComPort::PutChar(uint8_t byte)
{
    PutBlock({&byte, 1});
}

void ComPort::drainOutput()
{
    // Qt writes from the event loop; a plain sleep or a close right after a
    // put would otherwise send nothing or drop the bytes.
    const QDeadlineTimer deadline(kPutDrainMs);
    while (m_serial->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_serial->waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
    }
    m_serial->clearError();
}

bool ComPort::WaitForString(const QByteArray& text, int ticks, bool ignoreCase)
{
    if (terminating() || text.isEmpty() || !isOpen())
        return false;
    const unsigned cancelled = m_cancelled;
    resumeReading();  // an answer is awaited: no pause
    ++m_holdEvents;
    const int tick = tickMs();
    const qint64 startTick = nowMs() / tick;
    // The wait ends once more than `ticks` whole ticks have passed.
    const qint64 endMs = (startTick + ticks + 1) * tick;
    QByteArray seen;
    auto scan = [&] {
        while (isOpen() && m_serial->bytesAvailable() > 0) {
            char c = 0;
            if (!m_serial->getChar(&c))
                break;
            ++m_taken;
            seen.append(c);
            if (seen.size() > text.size())
                seen.remove(0, seen.size() - text.size());
            if (endsWith(seen, text, ignoreCase))
                return true;
        }
        return false;
    };
    bool found = false;
    bool lastLook = false;
    while (true) {
        if (scan()) {
            found = true;
            break;
        }
        const qint64 left = endMs - nowMs();
        if (terminating() || !isOpen() || m_cancelled != cancelled)
            break;
        if (left <= 0) {
            // A thread kept busy (a first paint on a loaded machine) can
            // reach the end with the answer already in the system's queue,
            // unread: it came in time, so it counts.
            if (lastLook || !m_serial->waitForReadyRead(0))
                break;
            lastLook = true;
            continue;
        }
        pumpUntil([&] { return !isOpen() || m_cancelled != cancelled || m_serial->bytesAvailable() > 0; },
                  int(left));
    }
    releaseEvents();
    return found;
}

int ComPort::InBuffUsed() const
{
    return isOpen() ? int(m_serial->bytesAvailable()) : 0;
}

uint8_t ComPort::GetChar()
{
    char c = 0;
    if (!isOpen() || !m_serial->getChar(&c))
        return 0;
    ++m_taken;
    return uint8_t(c);
}

void ComPort::GetBlock(std::span<uint8_t> out)
{
    std::fill(out.begin(), out.end(), uint8_t(0));
    if (isOpen())
        m_taken += uint64_t(std::max<qint64>(0, m_serial->read(reinterpret_cast<char*>(out.data()), qint64(out.size()))));
}

void ComPort::FlushInBuffer()
{
    if (isOpen()) {
        m_taken += uint64_t(m_serial->bytesAvailable());
        m_serial->clear(QSerialPort::Input);
        // A full buffer has stopped the reading, and dropping it does not
        // start it again; only a read does (none waits, so it takes nothing).
        char none = 0;
        m_taken += uint64_t(std::max<qint64>(0, m_serial->read(&none, 1)));
    }
    m_serial->clearError();
}

void ComPort::FlushOutBuffer()
{
    // What a put handed to the system goes out: flushing the system's queue
    // would drop a command the line has not sent yet (on a pseudo-terminal,
    // whatever the other side has not read). Only bytes a held line kept
    // here are dropped.
    if (isOpen() && m_serial->bytesToWrite() > 0)
        m_serial->clear(QSerialPort::Output);
    m_serial->clearError();
}

ComPort::TriggerAvail ComPort::setOnTriggerAvail(TriggerAvail handler)
{
    std::swap(m_trigger, handler);
    // Bytes the old handler left wait for the new one: no arrival may come to
    // announce them (a full buffer stops the reading until someone reads).
    if (m_trigger && InBuffUsed() > 0)
        postDelivery();
    return handler;
}

void ComPort::dataArrived()
{
    emit bytesReceived();
    if (m_holdEvents > 0 || m_inTrigger) {
        m_pending = true;
        return;
    }
    // At once: a second wake-up of the loop for every few bytes would cost
    // as much as the arrival itself (a picture comes in hundreds of pieces a
    // second).
    deliver();
}

void ComPort::postDelivery()
{
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_posted = false;
            deliver();
        },
        Qt::QueuedConnection);
}

void ComPort::deliver()
{
    if (m_holdEvents > 0 || m_inTrigger) {
        m_pending = true;
        return;
    }
    const int count = InBuffUsed();
    if (!m_trigger || count <= 0)
        return;
    m_pending = false;
    m_inTrigger = true;
    struct Reset {
        ComPort* port;
        int waiting;
        uint64_t taken;
        ~Reset()
        {
            port->m_inTrigger = false;
            // Run inside the port's notice of an arrival, a handler that
            // waits with the loop running is told of nothing that comes
            // meanwhile; what it took and what waits now tell.
            const bool cameMeanwhile = uint64_t(port->InBuffUsed()) + (port->m_taken - taken) > uint64_t(waiting);
            if (port->m_pending || cameMeanwhile) {
                port->m_pending = false;
                port->postDelivery();
            } else if (port->m_taken != taken) {
                port->paceReading();
            }
        }
    } reset{this, count, m_taken};
    const TriggerAvail handler = m_trigger;  // it may give the event back
    handler(count);
}

void ComPort::paceReading()
{
    if (m_readNotice && m_readNotice->isEnabled() && isOpen()) {
        m_readNotice->setEnabled(false);
        m_pace.start();
    }
}

void ComPort::resumeReading()
{
    m_pace.stop();
    if (m_readNotice && m_serial->isOpen())
        m_readNotice->setEnabled(true);
}

int ComPort::tickMs()
{
    return g_tickMs.load();
}

void ComPort::setTickMs(int ms)
{
    g_tickMs.store(std::max(1, ms));
}

QStringList ComPort::systemPorts()
{
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

}  // namespace platform
