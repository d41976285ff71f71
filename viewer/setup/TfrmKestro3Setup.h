#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QDateTime>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/SecurityPageDialog.h"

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
class TfrmKestro3Setup : public SecurityPageDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestro3Setup)
public:
    TfrmKestro3Setup(QWidget* owner, link::MainWindowServices& services);
    ~TfrmKestro3Setup() override;

    // ---- Main page ----
    LimitedEdit *editIPA, *editIPB, *editIPC, *editIPD;
    LimitedEdit *editSubnetA, *editSubnetB, *editSubnetC, *editSubnetD;
    LimitedEdit *editGatewayA, *editGatewayB, *editGatewayC, *editGatewayD;
    LimitedEdit *editDNSA, *editDNSB, *editDNSC, *editDNSD;

    // ---- Security page ----
    QCheckBox* cboxMotionDetectUpon;
    std::array<QLabel*, 4> LabelcboxMotionDetectUpon{};
    QLineEdit* EditMotionDetectUponTime1;  // duration
    QLineEdit* EditMotionDetectUponTime2;  // lead time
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

    // ---- Members ----
    link::Address ReadIp{}, ReadMask{}, ReadGateway{}, ReadDns{};
    uint16_t ReadPort = 0;
    QString ReadMailServerName;
    std::array<uint8_t, 4> FirmwareVersion{};

    // ---- Handlers ----
    void btnReadClick() override;
    void btnUpdateClick() override;
    void btnManuallyTriggerOutClick() override;
    void editTriggerOutTimeChange();
    void editTimeLagChange();

    // Security page. The trigger-source rules take the sender's tag: 0 for
    // motion detection and the form itself, 1 for device #1.
    void cboxMotionDetectClick(int senderTag) override;
    void cboxMotionDetectUponClick();
    void cboxeMailClick();
    void cbEnableAuthenticationClick();
    void RadioButtonFullSpeedClick();
    void RadioButtonSpeedPerClick();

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
    void FinishUpdate() override;

    void ShowMailSettings(const link::MailSettingsRecord& mail);
    void ShowStatus(const link::StatusRecord& status);
    void ShowNetworkSettings(const link::NetworkSettingsRecord& network);
    void ShowMotionUpon(const link::MotionUponTriggerRecord& record);

    // Each returns false after showing why the controls cannot be sent.
    bool TakeAddress(std::initializer_list<LimitedEdit*> edits, bool noneAllowed, link::Address& out);
    bool TakeSecondsEdit(QLineEdit* edit, uint8_t& out);
    bool TakeMotionUpon(link::MotionUponTriggerRecord& out);
    bool TakeMail(link::MailSettingsRecord& out);

    void SetMailControlsEnabled(bool on);
    void SetFrameControlsEnabled(bool on);
    void SetUponFieldsEnabled(bool on);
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
