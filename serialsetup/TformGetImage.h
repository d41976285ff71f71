#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QDialog>
#include <QSize>

#include "platform/ComPort.h"
#include "serialsetup/ActivityLamps.h"
#include "serialsetup/FrameCollector.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace serialsetup {

class PacedCount;
class QuietLineWait;
class TformMain;

// The picture viewer: fetches pictures from the camera in image mode one at
// a time or continuously, shows them with their time stamp and, on the
// four-input models, switches the camera's video input. While it is open it
// owns the port's data event; it gives the owner's handler back on closing.
class TformGetImage : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TformGetImage)
public:
    // `owner` is the main window when the viewer switches channels; any
    // other owner hides the channel buttons.
    TformGetImage(QWidget* owner, platform::ComPort& port);
    ~TformGetImage() override;

    void bGetImageClick();
    void bExitClick();
    void sbCHClick(int button);  // 0 .. 3 for CH1 .. CH4
    void cbStretchClick();
    void ComPortTriggerAvail(int count);

    // The text of a status panel, 0 .. 3.
    QString PanelText(int panel) const;
    bool LampLit(ActivityLamps::Line line) const;

    QFrame* panelImage = nullptr;
    QLabel* Image1 = nullptr;
    std::array<QToolButton*, 4> sbCH{};
    QButtonGroup* channelGroup = nullptr;
    QCheckBox* cbStretch = nullptr;
    QRadioButton* rbJVGA = nullptr;
    QRadioButton* rbJQVGA = nullptr;
    QRadioButton* rbJSQVGA = nullptr;
    QCheckBox* cbSequenceRev = nullptr;
    QPushButton* bGetImage = nullptr;
    QPushButton* bExit = nullptr;
    QLabel* aslTxD = nullptr;
    QLabel* aslRxD = nullptr;
    QStatusBar* sbMain = nullptr;
    std::array<QLabel*, 4> sbMainPanels{};

    uint8_t RequestCode = 0x41;
    QSize PictureSize;  // invalid until a frame with a known size code came
    int FramesRead = 0;
    bool StopRequested = false;
    bool SwitchingChannel = false;
    bool DataSeen = false;
    // The pause between the stop and the close at Exit; tests record it.
    std::function<void(int ms)> Sleep;

    // The channel codes of CH1 .. CH4.
    static constexpr std::array<uint8_t, 4> ChannelCodes = {2, 3, 0, 1};

    // Bytes the frame collector holds for the next data event.
    size_t QueuedBytes() const { return m_collector.queued(); }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void FormShow();
    void FormClose();
    void frameCompleted(bool complete);
    void showFrame();
    void pressChannelButton(uint8_t code);
    void setChannelButtonsEnabled(bool enabled);
    // Exit's stop and pause, once, whichever way the window closes.
    void StopBeforeClosing();
    void updateLamps();
    void setPanel(int panel, const QString& text);

    platform::ComPort& m_port;
    TformMain* m_main = nullptr;
    platform::ComPort::TriggerAvail m_savedTriggerAvail;
    bool m_handlerTaken = false;
    bool m_shown = false;
    bool m_closing = false;
    bool m_stopSent = false;
    FrameCollector m_collector;
    ActivityLamps m_lamps;
    QTimer* m_lampTimer = nullptr;
    QTimer* m_answerTimer = nullptr;
    QuietLineWait* m_quietWait = nullptr;
    PacedCount* m_byteCount = nullptr;
    QMetaObject::Connection m_sentLink;
    QMetaObject::Connection m_receivedLink;
    QMetaObject::Connection m_lostLink;
};

}  // namespace serialsetup
