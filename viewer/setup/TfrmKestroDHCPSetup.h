#pragma once

#include <cstdint>

#include "viewer/setup/TfrmKestroSetup.h"

namespace viewer::setup {

// The setup dialog of the DHCP/PPPoE cameras (models 0xA3 and 0xA4): the
// first cameras' page and chains with the DNS server, the info server kept by
// name, address edits locked while the camera takes its address by DHCP, the
// apply request only after a change that needs it, one step time-out for the
// whole update, and a close that is never refused.
class TfrmKestroDHCPSetup : public TfrmKestroSetup {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestroDHCPSetup)
public:
    explicit TfrmKestroDHCPSetup(QWidget* owner = nullptr);

    // The dialog's local port: 2000, or KESTRO_SETUP_SOCKET_PORT in tests.
    static uint16_t SetupSocketPort();

    LimitedEdit* editDNSA;
    LimitedEdit* editDNSB;
    LimitedEdit* editDNSC;
    LimitedEdit* editDNSD;

    // Whether the update found a change that the camera takes only on a
    // restart.
    bool ApplyFlag() const { return m_apply; }

protected:
    std::vector<std::vector<QLineEdit*>> CheckedAddresses() const override;
    void FillNetworkWrite(link::NetworkSettingsRecord& record) override;
    void ShowNetworkRead(const link::NetworkSettingsRecord& record) override;
    bool ApplyWanted() const override { return m_apply; }
    void MailSettingsRead(const QString& serverName) override { m_readMailServer = serverName; }
    void MailSettingsSent() override;
    void MailSettingsWritten() override;
    void TriggerSettingsStarted() override;
    void TriggerSettingsDone() override;

private:
    void StartCameraSettingsWrite();
    QString ShownInfoServerName(const QString& name) const;
    QString InfoServerNameToSend() const;

    bool m_apply = false;
    // As last read, to tell what the update changes.
    link::Address m_readIp{}, m_readMask{}, m_readGateway{}, m_readDns{};
    QString m_readInfoServer;
    QString m_readMailServer;
    uint16_t m_readPort = 0;
};

}  // namespace viewer::setup
