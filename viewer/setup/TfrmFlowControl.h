#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <QDialog>
#include <QPixmap>

#include "common/LangFile.h"
#include "viewer/link/AwaitedReplies.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/PreviewPictureCollector.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::setup {

// Sets the camera's flow value (0 full speed to 255 slowest) while its live
// picture shows the effect. The window logs in on a socket of its own, tests
// the camera's firmware for the feature, pulls pictures by itself and logs
// out when it closes. A launcher builds it with the main window's services
// and shows it modally.
class TfrmFlowControl : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmFlowControl)
public:
    // How long a usable status reply may take before the window says the
    // camera cannot do flow control.
    static constexpr int TestVersionMs = 3000;
    static constexpr int PictureIntervalMs = 800;
    static constexpr int PictureIntervalStepMs = 200;
    // Next-picture requests under way at most.
    static constexpr int MaxPicturesAsked = 2;

    TfrmFlowControl(QWidget* owner, link::MainWindowServices& services);
    ~TfrmFlowControl() override;

    // ---- Components ----
    link::CameraSocket* udp;
    QLabel* Image;
    QLabel* labHighSpeed;
    QLabel* labLowSpeed;
    QScrollBar* sbFlowControl;
    QLabel* labSpeedValue;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QStatusBar* sbServer;
    QLabel* sbServerPanel0;
    QLabel* sbServerPanel1;
    QTimer* Timer2;
    QTimer* timerTestVersion;
    // The camera's port as the window talks to it; a launcher reads it back.
    QLineEdit* editPort;

    // ---- Members ----
    std::array<uint8_t, link::kMaxDatagram> PacketBuffer{};
    bool Heartbeat = false;
    int FlowValueAtOpen = 0;
    // A usable status reply has come: the value at opening is known.
    bool Supported = false;
    // Next-picture requests not yet answered by a whole picture.
    int PicturesAsked = 0;

    // ---- Handlers ----
    void udpDataReceived(int byteCount, const QString& fromIp, int port);
    void DispatchReply(std::span<const uint8_t> datagram);
    void HandleLoginReply(const link::Datagram& reply);
    void HandleStatusReply(const link::Datagram& reply);
    void HandleImageFragment(std::span<const uint8_t> datagram);
    void RequestNextImage();
    void SendLogout();
    void sbFlowControlChange(int position);
    void btnCancelClick();
    void timerTestVersionTimer();
    void Timer2Timer();
    void sbServerDrawPanel();
    QString GetLangString(int number) const;

    // Cancel, Escape and the window's close: the value found at opening
    // goes back to the camera first.
    void reject() override;
    void done(int result) override;

private:
    void Send(const link::Datagram& datagram);
    void SendLogin();
    void SendStatusQuery();
    void SendFlowValue(int value);
    // The window's exchange ends: the logout goes out once, and nothing the
    // camera says moves the window from then on.
    void Stop();
    void ShowImage(const QByteArray& jpeg);
    // The picture's place in the window, shown while pictures can come.
    void ShowPictureArea(bool on);
    void LoadLanguage();

    link::MainWindowServices& m_services;
    common::LangFile m_lang;
    // The camera the window talks to.
    link::CameraEndpoint m_camera;
    link::PreviewPictureCollector m_pictures;
    // The answers the login, the status query and the flow value wait for.
    link::AwaitedReplies m_awaited;
    bool m_headerErrorShown = false;
    bool m_loggedOut = false;
    QPixmap m_heartbeatOn;
    QPixmap m_heartbeatOff;
};

}  // namespace viewer::setup
