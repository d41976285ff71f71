#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "viewer/setup/SetupDialogBase.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace platform {
class HostResolver;
struct HostLookupResult;
}

namespace viewer::setup {

// The setup dialog of the first cameras (models 0xA1 without e-mail, 0xA2
// with it): network, info server, names, passwords, trigger and motion
// settings and either the e-mail settings or the trigger IP, on one page.
// Update writes them one request per reply: the mail settings, the five
// trigger commands, the registration with the chosen info server, the network
// settings and always the apply request.
//
// The DHCP/PPPoE cameras' dialog is a variant of it (TfrmKestroDHCPSetup).
class TfrmKestroSetup : public SetupDialogBase {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestroSetup)
public:
    // The launcher builds it with the main window as owner once CameraHost,
    // CameraPort and CameraModel name the camera; it starts reading at once.
    explicit TfrmKestroSetup(QWidget* owner = nullptr);
    ~TfrmKestroSetup() override;

    // ---- Components ----
    LimitedEdit* editIPA;
    LimitedEdit* editIPB;
    LimitedEdit* editIPC;
    LimitedEdit* editIPD;
    LimitedEdit* editSubnetA;
    LimitedEdit* editSubnetB;
    LimitedEdit* editSubnetC;
    LimitedEdit* editSubnetD;
    LimitedEdit* editGatewayA;
    LimitedEdit* editGatewayB;
    LimitedEdit* editGatewayC;
    LimitedEdit* editGatewayD;
    LimitedEdit* editTriggerIPA;
    LimitedEdit* editTriggerIPB;
    LimitedEdit* editTriggerIPC;
    LimitedEdit* editTriggerIPD;
    // The launcher reads the camera's new port from it after the dialog closed.
    QLineEdit* editPort;
    LimitedEdit* editCameraName;
    LimitedEdit* editPublisherName;
    QCheckBox* cboxTriggerIn;
    QCheckBox* cboxMotionDetect;
    QGroupBox* rgSensitivity;
    QRadioButton* rbHigh;
    QRadioButton* rbMedium;
    QRadioButton* rbLow;
    QCheckBox* cboxTriggerOut;
    LimitedEdit* editTime;
    QGroupBox* gboxMail;
    QCheckBox* cboxeMail;
    LimitedEdit* editMailServer;
    LimitedEdit* editTo;
    LimitedEdit* editFrom;

    // ---- Handlers ----
    void btnReadClick();
    void btnUpdateClick();
    void cboxMotionDetectClick();
    void cboxeMailClick();

    // The info server of the last read (byte 24), dotted.
    const QString& InfoServerAddressRead() const { return m_infoServerAddressRead; }
    // Host lookups of the list items still under way.
    int LookupsRunning() const;

protected:
    struct Variant {
        bool dhcp = false;
    };
    TfrmKestroSetup(QWidget* owner, Variant variant, Options options);

    void HandleSetupReply(const link::Datagram& reply) override;
    void HandleStatusReply(const link::Datagram& reply) override;
    void HandleMailReply(const link::Datagram& reply) override;
    void HandleInfoServerReply(const link::Datagram& reply) override;
    bool CheckInputs() override;
    void EndActivity() override;
    // The info server the hello goes to.
    link::CameraEndpoint InfoServerEndpoint() const;
    bool AcceptsSender(const QString& fromIp, int port, std::span<const uint8_t> datagram) const override;

    bool HasMail() const;
    // The addresses the update sends that must have four parts: IP, mask,
    // gateway (and the variant's DNS).
    virtual std::vector<std::vector<QLineEdit*>> CheckedAddresses() const;
    // The network group's rows, for the variant's additions.
    QFormLayout* networkForm = nullptr;
    // Builds four address-part edits in a row.
    QWidget* AddressRow(const QString& name, std::initializer_list<LimitedEdit**> parts);

    // Read requests.
    void RequestMailSettings();
    void RequestStatus();
    void RequestCameraSettings();
    // Update chain.
    void SendMailSettings();
    void StartTriggerSettingsWrite();
    void SendOnOffCommand(uint8_t sub, bool on);
    void SendSensitivity();
    void SendTriggerOutTime();
    void RegisterWithInfoServer();
    void SendHello();
    void SendCameraSettings();
    // The variant's network fields and apply rule.
    virtual void FillNetworkWrite(link::NetworkSettingsRecord& record);
    virtual void ShowNetworkRead(const link::NetworkSettingsRecord& record);
    virtual bool ApplyWanted() const { return true; }
    // The steps where the variant differs: what it keeps of the mail read,
    // how the mail write's answer and the trigger writes treat the step
    // time-out, and what follows the trigger commands.
    virtual void MailSettingsRead(const QString&) {}
    virtual void MailSettingsSent() {}
    virtual void MailSettingsWritten();
    virtual void TriggerSettingsStarted();
    virtual void TriggerSettingsDone();

    // Fails the chain at the registration: `text` shown, the info server set
    // to none, the box focused.
    void RegistrationFailed(int text);

    // The sensitivity item chosen: '<', '=', '>', or none.
    std::optional<char> SensitivityLevel() const;
    void SelectSensitivity(uint8_t level);

    // A list item or box text as a host name: region names 370 and 371 stand
    // for built-in hosts 1 and 2.
    QString HostNameOf(const QString& text) const;

    Variant m_variant;

private:
    void BuildPage();
    void LoadTexts();
    void LookupInfoServers();
    void OnHostLookupDone(int item, const platform::HostLookupResult& result);
    // Item `item` of the list stands for the info server read.
    void InfoServerItemMatched(int item);
    void CancelLookups();
    bool CheckAddressParts();
    bool CheckNumbers();

    QString m_infoServerAddressRead;
    // The list item shown for the info server read, once one matched.
    std::optional<int> m_infoServerItem;
    QString m_registeredAddress;
    QString m_registeredName;
    bool m_helloPending = false;
    std::vector<std::unique_ptr<platform::HostResolver>> m_lookups;
};

}  // namespace viewer::setup
