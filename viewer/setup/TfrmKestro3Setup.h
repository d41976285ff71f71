#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QDateTime>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/SetupDialogBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::setup {

class RadioGroup;
class UpDown;

// The setup dialog of the third-generation camera: network settings,
// passwords, names, category, info server and clock on the main page; alarm
// e-mail, security switches, guard schedule, optional devices and motion
// detection upon trigger on the security page. A launcher builds it with the
// main window's services and shows it modally; the read chain starts at
// once.
class TfrmKestro3Setup : public SetupDialogBase {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestro3Setup)
public:
    TfrmKestro3Setup(QWidget* owner, link::MainWindowServices& services);
    ~TfrmKestro3Setup() override;

    // ---- Pages ----
    QTabWidget* PageControl1;
    QWidget* tsMain;
    QWidget* tsSecurity;

    // ---- Main page ----
    LimitedEdit *editIPA, *editIPB, *editIPC, *editIPD;
    LimitedEdit *editSubnetA, *editSubnetB, *editSubnetC, *editSubnetD;
    LimitedEdit *editGatewayA, *editGatewayB, *editGatewayC, *editGatewayD;
    LimitedEdit *editDNSA, *editDNSB, *editDNSC, *editDNSD;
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
    QCheckBox* cboxMotionDetectUpon;
    std::array<QLabel*, 4> LabelcboxMotionDetectUpon{};
    QLineEdit* EditMotionDetectUponTime1;  // duration
    QLineEdit* EditMotionDetectUponTime2;  // lead time
    QCheckBox* cboxTriggerIn;              // device #1
    // Optional devices 1 to 8 (cboxTriggerIn2..cboxTriggerIn9) and their
    // normal states (rgTrigger2..rgTrigger9).
    std::array<QCheckBox*, 8> cboxOptionalDevice{};
    std::array<RadioGroup*, 8> rgTrigger{};
    LimitedEdit *editTriggerIPA, *editTriggerIPB, *editTriggerIPC, *editTriggerIPD;
    QCheckBox* cboxeMail;
    LimitedEdit* editMailServer;
    LimitedEdit* editTo;
    LimitedEdit* editFrom;
    LimitedEdit* editMailCC;
    QLineEdit* editMailSubject;
    QLineEdit* editAttachNum;
    UpDown* udAttachNum;
    RadioGroup* rgImageFormat;
    QCheckBox* cbEnableAuthentication;
    QLabel* labMailServerLoginName;
    QLabel* labMailServerLoginPassword;
    QLineEdit* editMailServerLoginName;
    QLineEdit* editMailServerLoginPassword;
    QGroupBox* GroupBoxFrame;
    QRadioButton* RadioButtonFullSpeed;
    QRadioButton* RadioButtonSpeedPer;
    QLineEdit* EditIntervalPer;

    QTimer* timerWaitReset;
    QTimer* timerPCTime;

    // ---- Members ----
    bool NetworkChanged = false;
    int ResetCount = 0;
    link::Address ReadIp{}, ReadMask{}, ReadGateway{}, ReadDns{}, ReadTriggerIp{};
    uint16_t ReadPort = 0;
    QString ReadInfoServer;
    QString ReadMailServerName;
    std::array<uint8_t, 4> FirmwareVersion{};
    QDateTime CameraTime;
    QDateTime PcTime;
    // PcTime - CameraTime at the last status read, in milliseconds.
    qint64 ClockOffset = 0;
    bool OptionalDeviceHint = false;
    bool TriggerSourceHint = false;

    // ---- Handlers ----
    void btnReadClick();
    void btnUpdateClick();
    void timerWaitResetTimer();
    void timerPCTimeTimer();
    void btnManuallyTriggerOutClick();
    void editTriggerOutTimeChange();
    void editTimeLagChange();

    // Security page. The trigger-source rules take the sender's tag: 0 for
    // motion detection and the form itself, 1 for device #1.
    void cboxMotionDetectClick(int senderTag);
    void cboxTriggerInClick(int device);  // optional device 1 to 8
    void cboxMotionDetectUponClick();
    void cboxeMailClick();
    void cbEnableAuthenticationClick();
    void RadioButtonFullSpeedClick();
    void RadioButtonSpeedPerClick();
    void rbAlwaysClick();
    void rbDailyClick();

    void reject() override;

protected:
    void HandleSetupReply(const link::Datagram& reply) override;
    void HandleStatusReply(const link::Datagram& reply) override;
    void HandleMailReply(const link::Datagram& reply) override;
    bool CheckInputs() override;
    bool ConfirmClose() override;
    void showEvent(QShowEvent* event) override;

private:
    // What an update writes, taken from the controls when Update is pressed
    // and checked before anything goes out; the clock and the new passwords
    // are taken when their writes are built.
    struct PendingUpdate {
        link::MailSettingsRecord mail;
        std::optional<link::MotionUponTriggerRecord> motionUpon;
        link::SecuritySettingsRecord security;
        link::ScheduleClockRecord schedule;
        link::NetworkSettingsRecord network;
        QString publicPassword;
        QString supervisorPassword;
        bool networkChanged = false;
    };

    void BuildPages();
    void BuildMainPage();
    void BuildSecurityPage();
    void LoadLanguage();
    void ConnectHandlers();

    void RequestMailSettings();
    void RequestStatus();
    void RequestCameraSettings();
    void RequestMotionUponSettings();
    void SendMailSettings();
    void SendMotionUponSettings();
    void SendTriggerSettings();
    void SendScheduleClock();
    void StartCameraSettingsWrite();
    void SendCameraSettings();
    void FinishUpdate();

    void ShowMailSettings(const link::MailSettingsRecord& mail);
    void ShowStatus(const link::StatusRecord& status);
    void ShowNetworkSettings(const link::NetworkSettingsRecord& network);
    void ShowMotionUpon(const link::MotionUponTriggerRecord& record);
    void ShowClock(const QDateTime& time);

    // Each returns false after showing why the controls cannot be sent.
    bool TakeAddress(std::initializer_list<LimitedEdit*> edits, bool noneAllowed, link::Address& out);
    bool TakeSecondsEdit(QLineEdit* edit, uint8_t& out);
    bool TakeMotionUpon(link::MotionUponTriggerRecord& out);
    bool TakeMail(link::MailSettingsRecord& out);
    bool TakeSchedule(link::ScheduleClockRecord& out);
    void Refuse(QWidget* edit, const QString& text);

    bool AnyTriggerSource() const;
    void SetTriggerIpEnabled(bool on);
    void SetMailControlsEnabled(bool on);
    void SetFrameControlsEnabled(bool on);
    void SetUponFieldsEnabled(bool on);
    void SetScheduleEnabled(bool on);
    void SetIntervalEnabled(bool on);
    // No trigger source left: e-mail, trigger IP, sensitivity, frame
    // interval and upon-trigger fields.
    void DisableAlarmControls();

    link::MainWindowServices& m_services;
    std::optional<PendingUpdate> m_pending;
    // While the upon-trigger rules run, the trigger-source rules they cause
    // leave that box alone.
    bool m_inUponClick = false;
};

}  // namespace viewer::setup
