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

    // ---- Handlers ----
    void btnReadClick() override;
    void cboxMotionDetectClick(int senderTag) override;

protected:
    void HandleGprsReply(const link::Datagram& reply) override;
    bool CheckInputs() override;
    bool KeepsButtonsDuringUpdate() const override { return true; }

private:
    void BuildMainPage() override;
    void BuildSecurityPage() override;

    void RequestGprsSettings();
    void SendFirstWrites() override;

    void ShowGprsSettings(const link::GprsSettingsRecord& gprs);
    void ShowNetworkSettings(const link::NetworkSettingsRecord& network) override;

    // Returns false after showing why the controls cannot be sent.
    bool TakeTriggerIp(link::Address& out);

    // What the update's first write carries.
    link::GprsSettingsRecord m_pendingGprs;
};

}  // namespace viewer::setup
