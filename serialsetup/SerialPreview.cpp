#include "serialsetup/SerialPreview.h"

#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/PumpedWait.h"
#include "serialsetup/DecodeFrame.h"
#include "serialsetup/ImageFrame.h"
#include "serialsetup/PacedCount.h"
#include "serialsetup/QuietLineWait.h"
#include "serialsetup/RateSearch.h"
#include "serialsetup/StringTable.h"

namespace serialsetup {

namespace {

constexpr std::array<int, 4> kPanelWidths{200, 100, 100, 50};
constexpr int kCloseWaitStepMs = 10;

}  // namespace

SerialPreviewWindow::SerialPreviewWindow(QWidget* owner, platform::ComPort& port) : QDialog(owner), m_port(port)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timerReSend.setInterval(kReSendMs);
    connect(&timerReSend, &QTimer::timeout, this, [this] { timerReSendTimer(); });
}

SerialPreviewWindow::~SerialPreviewWindow()
{
    timerReSend.stop();
    disconnect(m_lostLink);
    if (m_triggerTaken)
        m_port.setOnTriggerAvail(m_saved);
}

void SerialPreviewWindow::buildFrame(QWidget* controls, int clientWidth)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    auto* panel = new QLabel(this);
    panel->setFixedSize(kPreviewWidth, kPreviewHeight);
    panel->setStyleSheet(QStringLiteral("background: black"));
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kPreviewWidth, kPreviewHeight);
    Image1->setScaledContents(true);
    row->addWidget(panel, 0, Qt::AlignTop);
    m_controls = controls;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(controls);
    auto* buttons = makeButtons();
    // In line with the controls' own grid.
    const QMargins grid = controls->layout() ? controls->layout()->contentsMargins() : QMargins();
    buttons->setContentsMargins(grid.left(), 0, grid.right(), grid.bottom());
    column->addLayout(buttons);
    column->addStretch();
    row->addLayout(column, 1);
    outer->addLayout(row);
    sbMain = new QStatusBar(this);
    sbMain->setSizeGripEnabled(false);
    for (size_t i = 0; i < Panels.size(); ++i) {
        Panels[i] = new QLabel(sbMain);
        Panels[i]->setMinimumWidth(kPanelWidths[i]);
        Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sbMain->addWidget(Panels[i]);
    }
    m_byteCount = new PacedCount(Panels[2]);
    outer->addWidget(sbMain);
    resize(clientWidth, sizeHint().height());
}

QHBoxLayout* SerialPreviewWindow::makeButtons()
{
    bUsingDefault = new QPushButton(this);
    bUsingDefault->setObjectName(QStringLiteral("bUsingDefault"));
    bExit = new QPushButton(this);
    bExit->setObjectName(QStringLiteral("bExit"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(bUsingDefault);
    buttons->addWidget(bExit);
    connect(bUsingDefault, &QPushButton::clicked, this, [this] { bUsingDefaultClick(); });
    connect(bExit, &QPushButton::clicked, this, [this] { bExitClick(); });
    return buttons;
}

void SerialPreviewWindow::setCommonTexts()
{
    setWindowTitle(LoadStr(1600));
    bExit->setText(LoadStr(1601));
    bUsingDefault->setText(LoadStr(1611));
}

void SerialPreviewWindow::setPanel(int index, const QString& text)
{
    if (Panels[size_t(index)])
        Panels[size_t(index)]->setText(text);
}

void SerialPreviewWindow::showByteCount(qint64 count)
{
    if (m_byteCount)
        m_byteCount->now(count);
}

void SerialPreviewWindow::setAdjustersEnabled(bool enabled)
{
    // The container's state leaves each control's own (a row an automatic
    // mode switched off stays off).
    if (m_controls)
        m_controls->setEnabled(enabled);
}

void SerialPreviewWindow::setExchanging(bool on)
{
    m_exchanging = on;
    if (!on && m_closeWhenOpen && !m_opening)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void SerialPreviewWindow::resumePreview()
{
    if (!StopRequested && m_port.isOpen())
        timerReSend.start();
}

void SerialPreviewWindow::deviceLost()
{
    // Nothing more can reach the camera: the preview stops asking, and the
    // window says why its picture stands still.
    timerReSend.stop();
    setPanel(0, DeviceLostShortText());
}

void SerialPreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void SerialPreviewWindow::FormShow()
{
    for (int i = 0; i < 4; ++i)
        setPanel(i, QString());
    StopRequested = false;
    m_port.FlushInBuffer();
    m_port.FlushOutBuffer();
    m_saved = m_port.setOnTriggerAvail([this](int count) { ComPortTriggerAvail(count); });
    m_triggerTaken = true;
    m_lostLink = connect(&m_port, &platform::ComPort::deviceLost, this, [this] { deviceLost(); });
    // The reads run once the window is on screen (from the loop that shows
    // it): a camera slow to answer, or silent, keeps a window that says so
    // and can be closed, not an empty screen.
    m_opening = true;
    setPanel(0, LoadStr(1503));
    setAdjustersEnabled(false);
    bUsingDefault->setEnabled(false);
    QMetaObject::invokeMethod(this, [this] { openingReads(); }, Qt::QueuedConnection);
}

void SerialPreviewWindow::openingReads()
{
    showing();
    m_opening = false;
    m_opened = true;
    if (m_port.isOpen())
        setPanel(0, QString());
    setAdjustersEnabled(true);
    bUsingDefault->setEnabled(true);
    if (m_closeWhenOpen) {
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    resumePreview();
}

void SerialPreviewWindow::bStartClick()
{
    Command = {kPicture320x240, 0x01, 0x00};
    m_port.PutString(QByteArrayLiteral("AT+R"));
    m_port.PutBlock(Command);
    m_port.PutChar(kCr);
    showByteCount(0);
    m_collector.startFrame();
}

void SerialPreviewWindow::timerReSendTimer()
{
    if (!DataSeen)
        bStartClick();
    DataSeen = false;
}

void SerialPreviewWindow::stopAndClose()
{
    StopRequest(m_port, false);
    // Closing waits for a quiet line while the port's events run; it must
    // not run inside this handler, which the port never re-enters.
    if (!m_closeQueued) {
        m_closeQueued = true;
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void SerialPreviewWindow::ComPortTriggerAvail(int count)
{
    DataSeen = true;
    if (StopRequested) {
        timerReSend.stop();
        stopAndClose();
        return;
    }
    if (RegisterAccessBusy)
        return;
    std::vector<uint8_t> bytes(std::min(size_t(std::max(count, 0)), m_collector.room()));
    m_port.GetBlock(bytes);
    switch (m_collector.collect(bytes)) {
    case FrameCollector::Step::NeedMore:
        m_byteCount->running(qint64(m_collector.length()));
        return;
    case FrameCollector::Step::Overflow:
        // Not a frame: the timer asks again once the line is quiet.
        showByteCount(qint64(m_collector.dropped()));
        return;
    case FrameCollector::Step::FrameReady:
        frameCompleted();
        return;
    }
}

void SerialPreviewWindow::frameCompleted()
{
    showByteCount(qint64(m_collector.length()));
    const DecodedFrame decoded = DecodeFrame(m_collector.frame(), kPicture320x240, m_pictureSize);
    if (decoded.Result == DecodedFrame::Outcome::Undecodable) {
        // The frame is lost; the re-send timer resumes the preview.
        m_pictureSize = decoded.Size;
        return;
    }
    if (decoded.Result != DecodedFrame::Outcome::WrongToken) {
        m_pictureSize = decoded.Size;
        setPanel(3, decoded.Marked ? QStringLiteral("T") : QString());
    }
    if (decoded.shown()) {
        Image1->setPixmap(QPixmap::fromImage(decoded.Picture));
        ++FramesShown;
    }
    if (StopRequested) {
        timerReSend.stop();
        stopAndClose();
        return;
    }
    bStartClick();
}

bool SerialPreviewWindow::ReadRegister(uint8_t reg)
{
    // Once the window is to close, the camera is asked nothing more.
    if (StopRequested)
        return false;
    Command = {kRegisterCode, reg, m_held[reg]};
    return serialsetup::ReadRegister(m_port, reg, m_held[reg]);
}

void SerialPreviewWindow::WriteRegister(uint8_t reg, uint8_t value)
{
    Command = {kRegisterCode, reg, value};
    m_held[reg] = value;
    serialsetup::WriteRegister(m_port, reg, value);
}

void SerialPreviewWindow::WriteRegisters(const common::RegisterWrites& writes)
{
    // Each write pauses with the event loop running, so a control moved
    // meanwhile comes back here. Its writes wait for the run under way, and
    // a later change of the same registers takes their place: every
    // position goes out whole, and the last one wins.
    if (m_writing) {
        const auto sameRegisters = [&](const common::RegisterWrites& waiting) {
            return std::equal(waiting.begin(), waiting.end(), writes.begin(), writes.end(),
                              [](const auto& a, const auto& b) { return a.Register == b.Register; });
        };
        std::erase_if(m_waitingWrites, sameRegisters);
        m_waitingWrites.push_back(writes);
        return;
    }
    {
        m_writing = true;
        struct Done {
            bool& writing;
            ~Done() { writing = false; }
        } done{m_writing};
        for (const auto& w : writes)
            WriteRegister(w.Register, w.Value);
        while (!m_waitingWrites.empty()) {
            const common::RegisterWrites next = std::move(m_waitingWrites.front());
            m_waitingWrites.pop_front();
            for (const auto& w : next)
                WriteRegister(w.Register, w.Value);
        }
    }
    writesDone();
}

void SerialPreviewWindow::WaitMs(int ms)
{
    platform::pumpFor(ms);
}

void SerialPreviewWindow::bExitClick()
{
    StopRequested = true;
    // The re-send timer would keep the line busy and the close waiting.
    timerReSend.stop();
    close();
}

void SerialPreviewWindow::reject()
{
    if (m_closed)
        QDialog::reject();
    else
        bExitClick();
}

void SerialPreviewWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    // Every way of closing ends as Exit does.
    StopRequested = true;
    if (m_opening)
        m_port.CancelWaits();  // the read under way ends now; no other follows
    if (m_closing || m_opening || m_exchanging) {
        m_closeWhenOpen = m_closeWhenOpen || m_opening || m_exchanging;
        event->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    m_closing = false;
    m_closed = true;
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void SerialPreviewWindow::FormClose()
{
    timerReSend.stop();
    QuietLineWait wait(QuietLineWait::Clock::now(), DataSeen);
    DataSeen = false;
    while (true) {
        platform::pumpFor(kCloseWaitStepMs);
        if (DataSeen) {
            wait.dataSeen();
            DataSeen = false;
        }
        const auto state = wait.check(QuietLineWait::Clock::now());
        if (state == QuietLineWait::State::Quiet)
            break;
        if (state == QuietLineWait::State::GaveUp || platform::terminating()) {
            m_port.FlushInBuffer();
            break;
        }
    }
    if (m_triggerTaken) {
        m_port.setOnTriggerAvail(m_saved);
        m_triggerTaken = false;
    }
    disconnect(m_lostLink);
}

}  // namespace serialsetup
