#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QDateTime>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/SecurityPageParts.h"
#include "viewer/setup/SetupDialogBase.h"

class QBoxLayout;
class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::setup {

class RadioGroup;
class UpDown;

// What the camera dialogs with a running clock and a security page share:
// names, clock and trigger controls, the guard schedule, optional devices,
// the restart countdown, the rules that tie them together, and the steps of
// their chains after their own first record: the status and network reads,
// the security, schedule and network writes, the apply request and the
// manual trigger output. Each dialog lays the controls out on its own pages
// and adds what its camera has besides: the record its chains begin with.
class SecurityPageDialog : public SetupDialogBase {
    Q_OBJECT
    Q_DISABLE_COPY(SecurityPageDialog)
public:
    ~SecurityPageDialog() override;

    // ---- Pages ----
    QTabWidget* PageControl1;
    QWidget* tsMain;
    QWidget* tsSecurity;

    // ---- Main page ----
    QLineEdit* editPort;
    LimitedEdit* editPublisherName;
    LimitedEdit* editCameraName;
    QLineEdit *editCamYear, *editCamMonth, *editCamDate, *editCamHour, *editCamMin, *editCamSec;
    QComboBox* cbWeek;
    QCheckBox* cboxUsePCTime;

    // ---- Security page ----
    QLineEdit* editTriggerOutTime;
    UpDown* udTriggerOutTime;
    QLineEdit* editTimeLag;
    UpDown* udTimeLag;
    QPushButton* btnManuallyTriggerOut;
    QRadioButton* rbAlways;
    QRadioButton* rbDaily;
    QComboBox *cbStartHour, *cbStartMin, *cbEndHour, *cbEndMin;
    QCheckBox* cboxMotionDetect;
    RadioGroup* rgSensitivity;
    QCheckBox* cboxTriggerIn;  // device #1
    // Optional devices 1 to 8 (cboxTriggerIn2..cboxTriggerIn9) and their
    // normal states (rgTrigger2..rgTrigger9).
    std::array<QCheckBox*, 8> cboxOptionalDevice{};
    std::array<RadioGroup*, 8> rgTrigger{};
    LimitedEdit *editTriggerIPA, *editTriggerIPB, *editTriggerIPC, *editTriggerIPD;

    QTimer* timerWaitReset;
    QTimer* timerPCTime;

    // ---- Members ----
    bool NetworkChanged = false;
    int ResetCount = 0;
    link::Address ReadTriggerIp{};
    QString ReadInfoServer;
    QDateTime CameraTime;
    QDateTime PcTime;
    // PcTime - CameraTime at the last status read, in milliseconds.
    qint64 ClockOffset = 0;
    bool OptionalDeviceHint = false;
    bool TriggerSourceHint = false;
    // Whether a network read has been answered since the dialog opened.
    bool NetworkRead = false;

    // ---- Handlers ----
    virtual void btnReadClick() = 0;
    void btnUpdateClick();
    void btnManuallyTriggerOutClick();
    void timerPCTimeTimer();
    void timerWaitResetTimer();
    // The trigger-source rules take the sender's tag: 0 for motion detection
    // and the form itself, 1 for device #1.
    virtual void cboxMotionDetectClick(int senderTag) = 0;
    void cboxTriggerInClick(int device);  // optional device 1 to 8
    void rbAlwaysClick();
    void rbDailyClick();

protected:
    SecurityPageDialog(QWidget* owner, Options options, link::MainWindowServices& services);

    // What an update writes after the dialog's own first record, taken from
    // the controls when Update is pressed and checked before anything goes
    // out; the clock and the new passwords are taken when their writes are
    // built.
    struct PendingWrites {
        link::SecuritySettingsRecord security;
        link::ScheduleClockRecord schedule;
        link::NetworkSettingsRecord network;
        QString publicPassword;
        QString supervisorPassword;
        bool networkChanged = false;
    };

    // ---- Building ----
    // The two pages: the dialog's own main and security pages.
    void BuildPages();
    virtual void BuildMainPage() = 0;
    virtual void BuildSecurityPage() = 0;
    // The rows that name the camera in the directory: info server,
    // category, publisher and camera name.
    void AddDirectoryRows(GridRows& rows);
    // The column of the password pairs and the camera clock.
    void AddAccessColumn(QWidget* page, QBoxLayout* columns);
    // The trigger output: its seconds and the manual switch.
    void AddTriggerOutputRows(GridRows& rows);
    // Once the dialog is built: the read chain starts; Update waits for it.
    void Open();

    // The security page's first column, the same in every dialog that has
    // the page: what raises an alarm.
    void AddAlarmSourceColumn(QWidget* page, QBoxLayout* columns);
    // The column after it, which begins with when the guard watches; the
    // dialog goes on with what its camera does upon a trigger.
    GridRows AddGuardColumn(QWidget* page, QBoxLayout* columns);
    // The texts of the controls this class holds and of the frame.
    void LoadSharedTexts();
    // The handlers of the controls this class holds, the buttons' included.
    void ConnectSharedHandlers();

    // ---- Read chain ----
    void RequestStatus();
    void RequestCameraSettings();
    // What the dialog shows of the status and the network reads.
    virtual void ShowStatus(const link::StatusRecord& status) { ShowSecurityStatus(status); }
    virtual void ShowNetworkSettings(const link::NetworkSettingsRecord& network) = 0;
    // The reads that follow the status read.
    virtual void RequestRestOfSettings() { RequestCameraSettings(); }
    // A command reply of a code the shared steps do not take.
    virtual void HandleOtherCommandReply(const link::Datagram&) {}

    void HandleStatusReply(const link::Datagram& reply) override;
    void HandleSetupReply(const link::Datagram& reply) override;
    // The prompt for the network request was cancelled.
    virtual void PasswordCancelled() {}

    // ---- Update chain ----
    // Whether Read and Exit stay usable while an update runs.
    virtual bool KeepsButtonsDuringUpdate() const { return false; }
    // The dialog's own first write(s); the acknowledgement that its chain
    // waits for goes on with SendTriggerSettings.
    virtual void SendFirstWrites() = 0;
    void SendTriggerSettings();
    void SendScheduleClock();
    void StartCameraSettingsWrite();
    void SendCameraSettings();
    // Ends an update: done, or after the restart countdown.
    void FinishUpdate();

    // The status reply's switches, seconds, sensitivity, guard, clock and
    // optional devices; arms the hints for this read.
    void ShowSecurityStatus(const link::StatusRecord& status);
    void ShowClock(const QDateTime& time);
    // The guard window and device bits of a schedule write; false after
    // asking for a missing time.
    bool TakeSchedule(link::ScheduleClockRecord& out);
    // Shows why the controls cannot be sent and gives `edit` the focus.
    void Refuse(QWidget* edit, const QString& text);
    // A seconds or minutes edit that the record carries in one byte; false
    // after showing its page and why it cannot be sent.
    bool TakeByteEdit(QLineEdit* edit, uint8_t& out);

    bool AnyTriggerSource() const;
    void SetTriggerIpEnabled(bool on);
    void SetScheduleEnabled(bool on);

    // The network write's acknowledgement sends the apply request and
    // counts down the camera's restart when the network changed, else ends
    // the update.
    void NetworkWriteAcknowledged();
    void EndActivity() override;

    link::MainWindowServices& m_services;
    std::optional<PendingWrites> m_pending;

private:
    // The guard window of the last status read, as its bytes stood.
    GuardBytes m_readGuard{};
};

}  // namespace viewer::setup
