#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include <QDialog>
#include <QSize>
#include <QTimer>

#include "common/RegisterMaps.h"
#include "platform/ComPort.h"
#include "serialsetup/FrameCollector.h"
#include "serialsetup/SerialLink.h"

class QCloseEvent;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QShowEvent;
class QStatusBar;

namespace serialsetup {
class PacedCount;
}

namespace serialsetup {

// What the two adjustment windows share: the live 320 x 240 preview on the
// serial line (request, collector, decoder, re-send timer), the register
// exchanges with the value held for each register, the pumped pause, and
// Exit with its close that waits for a quiet line.
//
// The window shows before its opening reads run and says that it reads; its
// controls wait for the reads (so each shows what the camera holds) while
// Exit and Escape stay live and end the reads at once.
class SerialPreviewWindow : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(SerialPreviewWindow)
public:
    static constexpr int kReSendMs = 200;
    static constexpr int kPreviewWidth = 320;
    static constexpr int kPreviewHeight = 240;

    SerialPreviewWindow(QWidget* owner, platform::ComPort& port);
    ~SerialPreviewWindow() override;

    // The preview request.
    void bStartClick();
    void bExitClick();
    void timerReSendTimer();
    void ComPortTriggerAvail(int count);

    // Register exchanges: a read sends the value held for the register and
    // keeps it when the read fails; a write holds the value it sends and
    // pauses 50 ms.
    bool ReadRegister(uint8_t reg);
    void WriteRegister(uint8_t reg, uint8_t value);
    void WriteRegisters(const common::RegisterWrites& writes);
    uint8_t Held(uint8_t reg) const { return m_held[reg]; }
    void WaitMs(int ms);

    virtual void ReadAllRegisters() = 0;
    virtual void bUsingDefaultClick() = 0;

    bool RegisterAccessBusy = false;
    bool StopRequested = false;
    bool DataSeen = false;
    CommandField Command{};
    int FramesShown = 0;
    QTimer timerReSend;

    QLabel* Image1 = nullptr;
    QStatusBar* sbMain = nullptr;
    std::array<QLabel*, 4> Panels{};
    QPushButton* bUsingDefault = nullptr;
    QPushButton* bExit = nullptr;

    // Set when the window has closed and given the data event back.
    bool closed() const { return m_closed; }
    // Set once the opening reads have ended.
    bool opened() const { return m_opened; }
    // Bytes the frame collector holds for the next data event.
    size_t QueuedBytes() const { return m_collector.queued(); }

public slots:
    void reject() override;

protected:
    // The window's own part of showing, after the preview is set up and
    // before the re-send timer starts.
    virtual void showing() = 0;
    // Picture panel, status bar, Default and Exit; the caller lays out the
    // controls that adjust the camera in `controls`, which go right of the
    // picture above the two buttons.
    void buildFrame(QWidget* controls, int clientWidth);
    void setPanel(int index, const QString& text);
    // Panel 2, the preview's byte count, shown at once.
    void showByteCount(qint64 count);
    // The controls that adjust the camera (not Exit), while the window's own
    // exchanges run.
    void setAdjustersEnabled(bool enabled);
    // Runs once a run of register writes has ended, queued ones included.
    virtual void writesDone() {}
    bool writing() const { return m_writing; }
    // An exchange of the window's own (a channel switch) under way: a close
    // waits for its end.
    void setExchanging(bool on);
    // Starts the re-send timer unless the window is closing or the port is
    // gone.
    void resumePreview();
    // Caption, Exit and Default.
    void setCommonTexts();
    platform::ComPort& port() { return m_port; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QHBoxLayout* makeButtons();
    void FormShow();
    void openingReads();
    void FormClose();
    void deviceLost();
    void frameCompleted();
    void stopAndClose();

    platform::ComPort& m_port;
    platform::ComPort::TriggerAvail m_saved;
    bool m_triggerTaken = false;
    bool m_shown = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_closeQueued = false;
    bool m_opening = false;        // the reads of showing run
    bool m_opened = false;
    bool m_exchanging = false;
    bool m_closeWhenOpen = false;  // a close came during them
    QWidget* m_controls = nullptr;
    PacedCount* m_byteCount = nullptr;
    QMetaObject::Connection m_lostLink;
    FrameCollector m_collector;
    QSize m_pictureSize;
    std::array<uint8_t, 256> m_held{};
    bool m_writing = false;
    std::deque<common::RegisterWrites> m_waitingWrites;
};

}  // namespace serialsetup
