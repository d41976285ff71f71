#pragma once

// The request, reply, resend and apply engine of the video-server setup
// dialogs. One engine serves both dialogs by variant: the four-channel
// server (gateway mode, the output query) and the Duskhare camera (mail for
// model 'B' only, one channel). A transfer sends its requests at once, keeps
// one flag per request, resends what is missing on each tick, holds back the
// writes that depend on earlier ones, and ends by finishing (with the apply
// request and the restart wait after a network write) or by timing out.
//
// The engine talks for its whole life to the server the launcher named in
// CameraHost and CameraPort when it was built. A reply counts only as the
// answer one of its requests waits for, once: copies, strays and answers
// that come after the transfer ended move nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "viewer/link/AwaitedReplies.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/videoserver/VideoServerControls.h"
#include "viewer/videoserver/VideoServerForms.h"

class QWidget;

namespace viewer::videoserver {

// How the engine tells its dialog what changed.
class TransferView {
public:
    virtual ~TransferView() = default;
    // The controls' values the records are built from and read into; the
    // dialog copies its widgets in before a transfer or a press.
    virtual VideoServerControls& Controls() = 0;
    // A reply filled some controls (or a check cleared some edits).
    virtual void ControlsChanged() = 0;
    enum class BarColour { Highlight, Restart };
    virtual void ProgressChanged(int position, int maximum, BarColour colour) = 0;
    virtual void FocusEdit(const QString& name) = 0;
    virtual void LockClockEdits() = 0;
    // The camera clock display starts (timerPCTime).
    virtual void StartPcClock() = 0;
    // The password prompt was cancelled: the dialog closes.
    virtual void CloseDialog() = 0;
    virtual QString LangString(int number) const = 0;
    virtual QWidget* ParentWidget() = 0;
};

struct TransferTimings {
    int tickMs = 3000;
    int restartWaitMs = 10000;
};

class TransferEngine : public QObject {
    Q_OBJECT
public:
    // One flag per request: 1 answered or not wanted.
    struct Flags {
        bool VideoNamesRead = true, VideoNamesWritten = true;
        bool CameraSettingsRead = true, CameraSettingsWritten = true;
        bool MailSettingsRead = true, MailSettingsWritten = true;
        bool StatusRead = true, TriggerSettingsWritten = true;
        bool VideoSettingsRead = true, VideoSettingsWritten = true;
        bool MacAddressRead = true, MacAddressWritten = true;
    };
    static constexpr int ProgressMax = 100;
    static constexpr int TimeOutTicks = 4;

    TransferEngine(TransferView& view, const FormContext& context, TransferTimings timings = {});
    ~TransferEngine() override;

    // The dialog's own socket (`udpSetup`).
    link::CameraSocket& Socket() { return udpSetup; }
    const FormContext& Context() const { return context_; }
    // The server the engine talks to.
    const link::CameraEndpoint& Server() const { return server_; }
    // The dialog closes: no tick and no reply moves anything from now on.
    void Stop();

    // Presets the flags and state as showing the dialog does.
    void Reset();
    // The transfers. Both are ignored while busy; Update returns false when
    // an edit failed its check (nothing was sent).
    void Read();
    bool Update();
    bool Busy() const { return busy_; }

    // Timer and socket handlers; tests call them directly.
    void CheckGetTimerTimer();
    void udpSetupDataReceived(int byteCount, const QString& fromIp, int port);
    void DispatchReply(std::span<const uint8_t> datagram);

    // Requests.
    void RequestCameraSettings();
    void RequestVideoNames();
    void RequestMailSettings();
    void RequestStatus();
    void RequestVideoSettings();
    void RequestMacAddress();
    void RequestTriggerOutputs();
    // False when a check ended the update (nothing sent).
    bool SendCameraSettings();
    void SendVideoNames();
    void SendMailSettings();
    void SendTriggerSettings();
    void SendVideoSettings();
    void SendMacAddress();
    // A press of a manual trigger output: 0 output 1, 1 to 3 outputs 2B to
    // 4B (gateway mode only).
    void PressTriggerOutput(int output);

    void FinishTransfer();

    Flags flags;
    int TickCount = 0;
    bool OutputsQueried = true;
    bool ApplyNeeded = false;
    int HandlingReply = 0;  // nesting depth
    int Progress = 0;
    QTimer CheckGetTimer;
    QDateTime CameraTime, PcTime;
    qint64 ClockOffsetSeconds = 0;

private:
    void HandleSetupReply(std::span<const uint8_t> d);
    void HandleMailReply(std::span<const uint8_t> d);
    void HandleStatusReply(std::span<const uint8_t> d);
    void PasswordRetry(uint8_t sub);
    void Advance();
    void SetProgress(int position, TransferView::BarColour colour = TransferView::BarColour::Highlight);
    bool Complete() const;
    void TimeOut();
    void StartBusy();
    void EndBusy();
    void EndUpdateOnProblem(const InputProblem& problem);
    // Sends a request to the server; its answer (`kind` with one of
    // `codes`) is waited for.
    void SendAwaiting(std::span<const uint8_t> d, uint8_t kind, std::initializer_list<uint8_t> codes);
    void SendToServer(std::span<const uint8_t> d);
    // A secret the request carries belongs to the server.
    void GrantToServer(const QString& text, size_t width) const;
    link::Datagram SetupFrame(uint8_t sub) const;

    TransferView& view_;
    FormContext context_;
    TransferTimings timings_;
    link::CameraSocket udpSetup;
    // The server the requests go to; only its replies are taken.
    link::CameraEndpoint server_;
    // The answers a transfer's requests wait for, and those of the output
    // presses and queries, which outlive a transfer.
    link::AwaitedReplies transferAwaits_;
    link::AwaitedReplies outputAwaits_;
    bool busy_ = false;
    bool stopped_ = false;
    // The passwords a network write carried, adopted once it was
    // acknowledged and the server restarted with them.
    std::optional<std::pair<link::Password, link::Password>> writtenPasswords_;
    bool networkWriteAcknowledged_ = false;
};

}  // namespace viewer::videoserver
