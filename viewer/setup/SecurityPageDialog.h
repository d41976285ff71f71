#pragma once

#include <array>
#include <cstdint>

#include <QDateTime>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/SecurityPageParts.h"
#include "viewer/setup/SetupDialogBase.h"

class QBoxLayout;
class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace viewer::setup {

class RadioGroup;
class UpDown;

// What the camera dialogs with a running clock and a security page share:
// names, clock and trigger controls, the guard schedule, optional devices,
// the restart countdown, and the rules that tie them together. Each dialog
// lays the controls out on its own pages and adds what its camera has
// besides.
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

    // ---- Handlers ----
    void timerPCTimeTimer();
    virtual void timerWaitResetTimer();
    // The trigger-source rules take the sender's tag: 0 for motion detection
    // and the form itself, 1 for device #1.
    virtual void cboxMotionDetectClick(int senderTag) = 0;
    void cboxTriggerInClick(int device);  // optional device 1 to 8
    void rbAlwaysClick();
    void rbDailyClick();

protected:
    SecurityPageDialog(QWidget* owner, Options options);

    // The security page's first column, the same in every dialog that has
    // the page: what raises an alarm, and when the guard watches.
    void AddAlarmSourceColumn(QWidget* page, QBoxLayout* columns);
    // The texts of the controls this class holds and of the frame.
    void LoadSharedTexts();
    // The handlers of the controls this class holds, the buttons' included.
    void ConnectSharedHandlers();

    // The status reply's switches, seconds, sensitivity, guard, clock and
    // optional devices; arms the hints for this read.
    void ShowSecurityStatus(const link::StatusRecord& status);
    void ShowClock(const QDateTime& time);
    // The guard window and device bits of a schedule write; false after
    // asking for a missing time.
    bool TakeSchedule(link::ScheduleClockRecord& out);
    // Shows why the controls cannot be sent and gives `edit` the focus.
    void Refuse(QWidget* edit, const QString& text);

    bool AnyTriggerSource() const;
    void SetTriggerIpEnabled(bool on);
    void SetScheduleEnabled(bool on);

    // Update chain steps. The security write shows its status text; the
    // schedule write carries the clock as shown; the network write's
    // acknowledgement sends the apply request and counts down the camera's
    // restart when the network changed, else ends the update.
    void SendSecurityWrite(link::SecuritySettingsRecord record);
    void SendScheduleWrite(link::ScheduleClockRecord record);
    void NetworkWriteAcknowledged();
    // Ends an update: done, or after the restart countdown.
    virtual void FinishUpdate() = 0;

    virtual void btnReadClick() = 0;
    virtual void btnUpdateClick() = 0;
    virtual void btnManuallyTriggerOutClick() = 0;

private:
    // The guard window of the last status read, as its bytes stood.
    GuardBytes m_readGuard{};
};

}  // namespace viewer::setup
