#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/SecurityPageDialog.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::setup {

// The setup dialog of the GPRS camera: dial-up and messaging settings, names,
// category, info server, passwords and clock on the main page; security
// switches, optional devices, trigger output and IP, guard schedule and the
// caller-ID, SMS and auto-close settings on the security page. The camera
// has no address settings here: the network write sends back what the last
// read delivered for them. A launcher builds it with the main window's
// services and shows it modally; the read chain starts at once.
class TfrmKestroGPRSSetup : public SecurityPageDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestroGPRSSetup)
public:
    TfrmKestroGPRSSetup(QWidget* owner, link::MainWindowServices& services);
    ~TfrmKestroGPRSSetup() override;

    // ---- Main page ----
    LimitedEdit* editISPPhoneNo;
    LimitedEdit* editISPLoginName;
    LimitedEdit* editISPLoginPassword;
    // (editPort: the camera port has no edit on this camera; a launcher
    // that reads one finds the port in force, hidden and read-only.)

    // ---- Security page ----
    QCheckBox* cbEnableCheckCallerID;
    LimitedEdit* editCallerID;
    QCheckBox* cbEnableSMSFunction;
    LimitedEdit* editSMSPhoneNo;
    QCheckBox* cbEnableAutoDisconnect;
    QLineEdit* editAutoCloseTime;

    // ---- Members ----
    // Whether a network read has been answered since the dialog opened.
    bool NetworkRead = false;

    // ---- Handlers ----
    void btnReadClick() override;
    void btnUpdateClick() override;
    void btnManuallyTriggerOutClick() override;
    void cboxMotionDetectClick(int senderTag) override;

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

    void RequestGprsSettings();
    void RequestStatus();
    void RequestCameraSettings();
    void SendGprsSettings();
    void SendTriggerSettings();
    void SendScheduleClock();
    void StartCameraSettingsWrite();
    void SendCameraSettings();
    void FinishUpdate() override;

    void ShowGprsSettings(const link::GprsSettingsRecord& gprs);
    void ShowNetworkSettings(const link::NetworkSettingsRecord& network);

    // Each returns false after showing why the controls cannot be sent.
    bool TakeByteEdit(QLineEdit* edit, uint8_t& out);
    bool TakeTriggerIp(link::Address& out);

    link::MainWindowServices& m_services;
    std::optional<PendingUpdate> m_pending;
};

}  // namespace viewer::setup
