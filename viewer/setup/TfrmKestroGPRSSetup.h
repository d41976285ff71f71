#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QDateTime>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/SetupDialogBase.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::setup {

class RadioGroup;
class UpDown;

// The setup dialog of the GPRS camera: dial-up and messaging settings, names,
// category, info server, passwords and clock on the main page; security
// switches, optional devices, trigger output and IP, guard schedule and the
// caller-ID, SMS and auto-close settings on the security page. The camera
// has no address settings here: the network write sends back what the last
// read delivered for them. A launcher builds it with the main window's
// services and shows it modally; the read chain starts at once.
class TfrmKestroGPRSSetup : public SetupDialogBase {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestroGPRSSetup)
public:
    TfrmKestroGPRSSetup(QWidget* owner, link::MainWindowServices& services);
    ~TfrmKestroGPRSSetup() override;

    // ---- Pages ----
    QTabWidget* PageControl1;
    QWidget* tsMain;
    QWidget* tsSecurity;

    // ---- Main page ----
    LimitedEdit* editISPPhoneNo;
    LimitedEdit* editISPLoginName;
    LimitedEdit* editISPLoginPassword;
    LimitedEdit* editPublisherName;
    LimitedEdit* editCameraName;
    QLineEdit *editCamYear, *editCamMonth, *editCamDate, *editCamHour, *editCamMin, *editCamSec;
    QComboBox* cbWeek;
    QCheckBox* cboxUsePCTime;
    // The camera port has no edit on this camera; a launcher that reads one
    // finds the port in force, read-only.
    QLineEdit* editPort;

    // ---- Security page ----
    QCheckBox* cboxMotionDetect;
    RadioGroup* rgSensitivity;
    QCheckBox* cboxTriggerIn;  // device #1
    // Optional devices 1 to 8 (cboxTriggerIn2..cboxTriggerIn9) and their
    // normal states (rgTrigger2..rgTrigger9).
    std::array<QCheckBox*, 8> cboxOptionalDevice{};
    std::array<RadioGroup*, 8> rgTrigger{};
    QLineEdit* editTriggerOutTime;
    UpDown* udTriggerOutTime;
    QPushButton* btnManuallyTriggerOut;
    LimitedEdit *editTriggerIPA, *editTriggerIPB, *editTriggerIPC, *editTriggerIPD;
    QRadioButton* rbAlways;
    QRadioButton* rbDaily;
    QComboBox *cbStartHour, *cbStartMin, *cbEndHour, *cbEndMin;
    QLineEdit* editTimeLag;
    UpDown* udTimeLag;
    QCheckBox* cbEnableCheckCallerID;
    LimitedEdit* editCallerID;
    QCheckBox* cbEnableSMSFunction;
    LimitedEdit* editSMSPhoneNo;
    QCheckBox* cbEnableAutoDisconnect;
    QLineEdit* editAutoCloseTime;

    QTimer* timerPCTime;
    QTimer* timerWaitReset;

    // ---- Members ----
    bool NetworkChanged = false;
    QString ReadInfoServer;
    link::Address ReadTriggerIp{};
    // Whether a network read has been answered since the dialog opened.
    bool NetworkRead = false;
    int ResetCount = 0;
    QDateTime CameraTime;
    QDateTime PcTime;
    // PcTime - CameraTime at the last status read, in milliseconds.
    qint64 ClockOffset = 0;
    bool OptionalDeviceHint = false;
    bool TriggerSourceHint = false;

    // ---- Handlers ----
    void btnReadClick();
    void btnUpdateClick();
    void btnManuallyTriggerOutClick();
    void timerPCTimeTimer();
    void timerWaitResetTimer();
    // The trigger-source rules take the sender's tag: 0 for motion detection
    // and the form itself, 1 for device #1.
    void cboxMotionDetectClick(int senderTag);
    void cboxTriggerInClick(int device);  // optional device 1 to 8
    void rbAlwaysClick();
    void rbDailyClick();

protected:
    void HandleGprsReply(const link::Datagram& reply) override;
    void HandleStatusReply(const link::Datagram& reply) override;
    void HandleSetupReply(const link::Datagram& reply) override;
    bool CheckInputs() override;
    bool ConfirmClose() override;

private:
    // What an update writes, taken from the controls when Update is pressed
    // and checked before anything goes out; the clock and the new passwords
    // are taken when their writes are built.
    struct PendingUpdate {
        link::GprsSettingsRecord gprs;
        link::SecuritySettingsRecord security;
        link::ScheduleClockRecord schedule;
        link::NetworkSettingsRecord network;
        bool networkChanged = false;
    };

    void BuildPages();
    void BuildMainPage();
    void BuildSecurityPage();
    void LoadLanguage();
    void ConnectHandlers();

    void RequestGprsSettings();
    void RequestStatus();
    void RequestCameraSettings();
    void SendGprsSettings();
    void SendTriggerSettings();
    void SendScheduleClock();
    void StartCameraSettingsWrite();
    void SendCameraSettings();
    void FinishUpdate();

    void ShowGprsSettings(const link::GprsSettingsRecord& gprs);
    void ShowStatus(const link::StatusRecord& status);
    void ShowNetworkSettings(const link::NetworkSettingsRecord& network);

    // Each returns false after showing why the controls cannot be sent.
    bool TakeByteEdit(QLineEdit* edit, uint8_t& out);
    bool TakeTriggerIp(link::Address& out);
    bool TakeSchedule(link::ScheduleClockRecord& out);
    void Refuse(QWidget* edit, const QString& text);

    bool AnyTriggerSource() const;
    void SetTriggerIpEnabled(bool on);
    void SetScheduleEnabled(bool on);

    link::MainWindowServices& m_services;
    std::optional<PendingUpdate> m_pending;
};

}  // namespace viewer::setup
