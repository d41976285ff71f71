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

protected:
    void HandleMailReply(const link::Datagram& reply) override;
    void HandleOtherCommandReply(const link::Datagram& reply) override;
    bool CheckInputs() override;
    void CloseWarning() override;
    void PasswordCancelled() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMainPage() override;
    void BuildSecurityPage() override;
    void LoadLanguage();
    void ConnectHandlers();

    void RequestMailSettings();
    void RequestRestOfSettings() override;
    void RequestMotionUponSettings();
    void SendFirstWrites() override;
    void SendMailSettings();
    void SendMotionUponSettings();

    void ShowMailSettings(const link::MailSettingsRecord& mail);
    void ShowStatus(const link::StatusRecord& status) override;
    void ShowNetworkSettings(const link::NetworkSettingsRecord& network) override;
    void ShowMotionUpon(const link::MotionUponTriggerRecord& record);

    // Each returns false after showing why the controls cannot be sent.
    bool TakeAddress(std::initializer_list<LimitedEdit*> edits, bool noneAllowed, link::Address& out);
    bool TakeMotionUpon(link::MotionUponTriggerRecord& out);
    bool TakeMail(link::MailSettingsRecord& out);

    void SetMailControlsEnabled(bool on);
    void SetFrameControlsEnabled(bool on);
    void SetUponFieldsEnabled(bool on);
    void SetIntervalEnabled(bool on);
    // No trigger source left: e-mail, trigger IP, sensitivity, frame
    // interval and upon-trigger fields.
    void DisableAlarmControls();

    // What the update's first writes carry besides the shared records.
    link::MailSettingsRecord m_pendingMail;
    std::optional<link::MotionUponTriggerRecord> m_pendingMotionUpon;
    // While the upon-trigger rules run, the trigger-source rules they cause
    // leave that box alone.
    bool m_inUponClick = false;
};

}  // namespace viewer::setup
