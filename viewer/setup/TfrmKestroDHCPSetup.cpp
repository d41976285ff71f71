#include "viewer/setup/TfrmKestroDHCPSetup.h"

#include <cstdlib>

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "common/Convert.h"
#include "platform/Widgets.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupFields.h"

namespace viewer::setup {

uint16_t TfrmKestroDHCPSetup::SetupSocketPort()
{
    // Tests open these dialogs side by side, each on a port of its own.
    if (const char* text = std::getenv("KESTRO_SETUP_SOCKET_PORT")) {
        const auto port = common::TryStrToInt(QString::fromLatin1(text));
        if (port && *port > 0 && *port <= 65535)
            return static_cast<uint16_t>(*port);
    }
    return 2000;
}

TfrmKestroDHCPSetup::TfrmKestroDHCPSetup(QWidget* owner)
    : TfrmKestroSetup(owner, Variant{true},
                      Options{SetupSocketPort(),
                              {link::Kind::SetupReply, link::Kind::CommandReply, link::Kind::MailReply},
                              false,
                              2})
{
    setWindowTitle("DHCP & PPPoE");
    networkForm->insertRow(3, platform::plainLabel(this, "labDNS", GetLangString(312)),
                           AddressRow("editDNS", {&editDNSA, &editDNSB, &editDNSC, &editDNSD}));
    CheckOnChange({editIPA, editIPB, editIPC, editIPD, editSubnetA, editSubnetB, editSubnetC, editSubnetD,
                   editGatewayA, editGatewayB, editGatewayC, editGatewayD, editDNSA, editDNSB, editDNSC, editDNSD});
    setWindowTitle(GetLangString(311));
    btnReadClick();
}

std::vector<std::vector<QLineEdit*>> TfrmKestroDHCPSetup::CheckedAddresses() const
{
    auto addresses = TfrmKestroSetup::CheckedAddresses();
    addresses.push_back({editDNSA, editDNSB, editDNSC, editDNSD});
    return addresses;
}

// ---- Info server by name ----

QString TfrmKestroDHCPSetup::ShownInfoServerName(const QString& name) const
{
    if (name.isEmpty())
        return {};
    if (name == Hosts().host1 || name == Hosts().host1Domain)
        return GetLangString(370);
    if (name == Hosts().host2)
        return GetLangString(371);
    return name;  // "0.0.0.0" included
}

QString TfrmKestroDHCPSetup::InfoServerNameToSend() const
{
    // An empty box stays empty: the camera keeps no server then.
    return HostNameOf(cbInfoServer->currentText());
}

// ---- Read ----

void TfrmKestroDHCPSetup::ShowNetworkRead(const link::NetworkSettingsRecord& record)
{
    m_readIp = record.cameraIp.value_or(link::Address{});
    m_readMask = record.subnetMask.value_or(link::Address{});
    m_readGateway = record.gateway.value_or(link::Address{});
    m_readDns = record.dns.value_or(link::Address{});
    m_readInfoServer = record.infoServer.value_or(QString());
    m_readPort = record.port.value_or(0);
    ShowAddress(m_readDns, {editDNSA, editDNSB, editDNSC, editDNSD});
    cbInfoServer->setEditText(ShownInfoServerName(m_readInfoServer));
    // The camera takes its address by DHCP: its own are not the user's to
    // edit. A later reply never unlocks them.
    if (record.lastByte == 1) {
        for (QLineEdit* edit : {editIPA, editIPB, editIPC, editIPD, editSubnetA, editSubnetB, editSubnetC,
                                editSubnetD, editGatewayA, editGatewayB, editGatewayC, editGatewayD})
            edit->setEnabled(false);
    }
}

// ---- Update ----

void TfrmKestroDHCPSetup::MailSettingsSent()
{
    m_apply = editMailServer->text() != m_readMailServer;
}

void TfrmKestroDHCPSetup::MailSettingsWritten()
{
    sbSetup->showMessage("email Setup OK!");
    timerWait->stop();
    btnUpdate->setEnabled(true);
    ChainBusy = false;
}

void TfrmKestroDHCPSetup::TriggerSettingsStarted()
{
    // One count of ten ticks, begun by the mail write, covers the whole
    // update.
    timerWait->start();
}

void TfrmKestroDHCPSetup::TriggerSettingsDone()
{
    sbSetup->showMessage("status Setup OK!");
    StartCameraSettingsWrite();
}

void TfrmKestroDHCPSetup::StartCameraSettingsWrite()
{
    sbSetup->clearMessage();
    btnRead->setEnabled(false);
    SendCameraSettings();
}

void TfrmKestroDHCPSetup::FillNetworkWrite(link::NetworkSettingsRecord& record)
{
    record.dns = StringToIp(JoinedAddress({editDNSA, editDNSB, editDNSC, editDNSD}));
    record.infoServer = InfoServerNameToSend();
    // The port counts too: a new port is taken only by the restart that the
    // apply request starts.
    if (record.cameraIp != m_readIp || record.subnetMask != m_readMask || record.gateway != m_readGateway ||
        record.dns != m_readDns || record.infoServer != m_readInfoServer || record.port != m_readPort)
        m_apply = true;
}

}  // namespace viewer::setup
