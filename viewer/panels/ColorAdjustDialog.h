#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include <QDialog>
#include <QPixmap>

#include "common/LangFile.h"
#include "common/RegisterMaps.h"
#include "viewer/link/AwaitedReplies.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/PreviewPictureCollector.h"
#include "viewer/panels/RegisterPairQueue.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;

namespace viewer::panels {

// What the two colour-adjustment dialogs share: their own socket to
// CameraHost:CameraPort, the opening exchange and version test, the read
// chain that moves the controls to the camera's register values, the queue
// of register writes sent one at a time, the login and password replies,
// the live preview and the leave request on closing. Each dialog adds its
// controls and the registers they drive.
class ColorAdjustDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(ColorAdjustDialog)
public:
    ~ColorAdjustDialog() override;

    // Components.
    QLabel* Image;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnRead;  // hidden
    QCheckBox* cbDefault;
    QStatusBar* sbServer;
    QLabel* sbServerPanel0;  // heartbeat
    QLabel* sbServerPanel1;  // status text
    link::CameraSocket* udp;
    QTimer* Timer2;
    QTimer* timerTestVersion;
    QTimer* timerCheckCmd;

    // Register numbers still to be read; the head's value is awaited.
    std::deque<uint8_t> PendingReadList;
    RegisterPairQueue RegisterWriteQueue;
    // Bytes 12, 13, 15, 14 of the last status reply.
    std::array<uint8_t, 4> VersionBytes{};
    // Flips with every picture shown.
    bool Heartbeat = false;

    static constexpr int MinimumVersion = 4030;
    static constexpr int PictureIntervalMs = 800;
    static constexpr int PictureIntervalStepMs = 200;

    // Handlers.
    void udpDataReceived(int byteCount, const QString& fromIp, int port);
    void DispatchReply(std::span<const uint8_t> datagram);
    void timerTestVersionTimer();
    void Timer2Timer();
    void timerCheckCmdTimer();
    void btnReadClick();

protected:
    // Builds the shared components and sends the opening requests; call
    // Open() once the derived dialog has laid out its own controls.
    ColorAdjustDialog(QWidget* owner, const char* name);
    void Open();

    // The registers read when adjust mode is granted, in order.
    virtual std::vector<uint8_t> ReadRegisters() const = 0;
    // Moves the controls for one register value read from the camera.
    virtual void ApplyRegisterValue(uint8_t reg, uint8_t value) = 0;
    // No usable version in time.
    virtual void DisableControls() = 0;

    // A slider that shows its position in `number` and queues `writes` of
    // every change, the user's or the program's. A change made with the left
    // mouse button held on the slider (a drag or a click on the groove) is
    // queued once, when the button is released.
    void BindSlider(QSlider* slider, QLabel* number, std::function<common::RegisterWrites(int)> writes);
    void Queue(const common::RegisterWrites& writes);
    void SetStatus(const QString& text);
    void Send(const link::Datagram& datagram);
    QString Lang(int number) const { return LangFile_.GetLangString(number); }
    const common::LangFile& LangFile() const { return LangFile_; }

    // The parts of the form the derived dialogs fill: the controls beside
    // the preview and the buttons row.
    QWidget* ControlArea;
    QWidget* ButtonRow;

    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandleStatusReply(const link::DatagramHeader& reply);
    void HandlePasswordRefused();
    void HandleRegisterValue(const link::DatagramHeader& reply);
    void HandleWriteAck(const link::DatagramHeader& reply);
    void HandleLoginReply(const link::DatagramHeader& reply);
    void HandleImageFragment(std::span<const uint8_t> datagram);
    bool ShowPreviewImage(const QByteArray& jpeg);
    void RequestImage();
    void SendReadRegister(uint8_t reg);
    void SendWriteRegister(const common::RegisterWrite& write);
    void SendLeaveAdjustMode();
    void SendAdjustModeRequest();
    void SendStatusQuery();
    void SendLogin(link::PasswordKind kind, const link::Password& password);
    bool FromCamera(const QString& fromIp, int port) const;
    void sbServerDrawPanel();

    struct SliderState {
        QLabel* Number = nullptr;
        std::function<common::RegisterWrites(int)> Writes;
        bool ButtonHeld = false;
        bool ChangedWhileHeld = false;
    };
    std::map<QObject*, SliderState> m_sliders;

    common::LangFile LangFile_;
    link::PreviewPictureCollector m_pictures;
    // The camera the dialog adjusts, as the main window handed it over.
    link::CameraEndpoint m_camera;
    // The answers the dialog's requests wait for: each moves it once.
    link::AwaitedReplies m_awaited;
    QPixmap m_heartbeatOn;
    QPixmap m_heartbeatOff;
    bool m_leaveSent = false;
};

}  // namespace viewer::panels
