// The launchers of the windows that talk to a camera over sockets of their
// own: the setup dialogs, the flow-control window and the colour
// adjustment. Each gets its camera through CameraHost and CameraPort; while
// it is open the alarm listener waits on a port of its own and the main
// window leaves the camera alone, and afterwards the main window connects
// again.

#include <memory>

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/CameraModel.h"
#include "viewer/mainwindow/LocalPorts.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TfrmColorCorr.h"
#include "viewer/panels/TfrmColorCorrVormis.h"
#include "viewer/setup/TfrmFlowControl.h"
#include "viewer/setup/TfrmKestro3Setup.h"
#include "viewer/setup/TfrmKestroDHCPSetup.h"
#include "viewer/setup/TfrmKestroGPRSSetup.h"
#include "viewer/setup/TfrmKestroSetup.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"
#include "viewer/videoserver/TFormDuskhareSetup.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {

// The device-information answer refreshes the server flags that choose
// the dialog; this long is given to it.
constexpr int kDeviceInfoWaitMs = 1000;

// The dialog that fits the camera, and what the launcher reads of it.
struct SetupDialog {
    std::unique_ptr<QDialog> Dialog;
    QLineEdit* editPort = nullptr;
    // Set while a video-server dialog is open.
    bool* OpenFlag = nullptr;
    // The GPRS dialog's port is not the list's business.
    bool KeepsPort = false;
};

template <typename T>
SetupDialog make(std::unique_ptr<T> dialog, bool* openFlag = nullptr, bool keepsPort = false)
{
    QLineEdit* edit = dialog->editPort;
    return {std::move(dialog), edit, openFlag, keepsPort};
}

// A port text as the list keeps it: a whole number from 1 to 65535.
std::optional<int> portFromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

bool stillListed(const CameraListView* list, const CameraListItem* item)
{
    // Compares pointers only, so a row deleted meanwhile is simply missing.
    return list->indexOfTopLevelItem(const_cast<CameraListItem*>(item)) >= 0;
}

}  // namespace

CameraListItem* TformServer::ConnectedListItem() const
{
    // The launchers act on the camera the window is connected to, never on
    // a row selected since (one that could not be used, for one).
    const CameraEndpoint connected = ConnectedCamera();
    if (connected.IsEmpty())
        return nullptr;
    for (const CameraListView* list : {lvResult, lvCam}) {
        if (CameraListItem* selected = list->SelectedRow(); selected && selected->Endpoint() == connected)
            return selected;
    }
    for (const CameraListView* list : {lvResult, lvCam})
        for (int i = list->RowCount() - 1; i >= 0; --i)
            if (CameraListItem* row = list->Row(i); row && row->Endpoint() == connected)
                return row;
    return nullptr;
}

void TformServer::LeaveForLaunchedWindow(const QString& host, int port)
{
    // The main window's session ends, so the connect step afterwards logs
    // in anew rather than taking the camera for still connected.
    SendLogout(host, port);
    SetConnectedMark(host, 0);
    ShowSessionEnded(host);
    ConnectedHost = "0";
}

void TformServer::MoveAlarmListener(uint16_t port)
{
    if (udpServer1->setLocalPort(port))
        return;
    platform::interaction().messageBox(
        this,
        udpServer1->bindError() + "\n" +
            QStringLiteral("Camera alarms do not reach the viewer until this port can be had."),
        GetLangString(369));
}

void TformServer::PrepareLaunch(const QString& host, int port, bool ignoreTraffic)
{
    CameraHost = host;
    CameraPort = port;
    Connection.Connecting = false;
    PasswordPromptReason = PasswordReasonSupervisor;
    MoveAlarmListener(SetupAlarmPort());
    if (ignoreTraffic)
        IgnoreTraffic = true;
}

void TformServer::AfterSetupDialog()
{
    MoveAlarmListener(AlarmStartPort(FirstInstance));
    ConnectedHost = "0";
    IgnoreTraffic = false;
    lvCamClick(0);
}

void TformServer::AfterAdjustWindow()
{
    IgnoreTraffic = false;
    MoveAlarmListener(AlarmStartPort(FirstInstance));
    // The main window's session ended before the window opened: it shows its
    // black picture rather than its last one as if live.
    tbRecord->setEnabled(false);
    ShowBlackPicture();
    ClearListSelection();
    SendStatusQuery(CameraHost, CameraPort);
    lvCamClick(0);
}

// ------------------------------------------------------------------- setup

void TformServer::mmCameraSettingClick()
{
    udpServer->Send(ConnectedCamera(), BuildDeviceInfoRequest(SupervisorPassword));
    platform::pumpFor(kDeviceInfoWaitMs);
    if (!LoggedIn)
        return;

    // The dialog is for the camera the user chose in a list and the window
    // is connected to, never for a camera whose alarm the window follows.
    CameraListItem* item = ConnectedListItem();
    CameraListView* itemList = item && lvResult->indexOfTopLevelItem(item) >= 0 ? lvResult : lvCam;
    if (!item) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    PrepareLaunch(ConnectedHost, ConnectedPort, true);

    SetupDialog setup;
    switch (CameraModel) {
    case Model::FirstGenerationNoMail:
    case Model::FirstGeneration:
        setup = make(std::make_unique<setup::TfrmKestroSetup>(this));
        break;
    case Model::DhcpSubType2:
    case Model::DhcpSubType3:
        setup = make(std::make_unique<setup::TfrmKestroDHCPSetup>(this));
        break;
    case Model::ThirdGeneration:
        setup = make(std::make_unique<setup::TfrmKestro3Setup>(this, *this));
        break;
    case Model::VideoServer:
        // The live view shows its pictures in the open dialog's boxes.
        if (FourChannelServer) {
            auto dialog = std::make_unique<videoserver::TForm4ChannelSetup>(this);
            Form4ChannelSetup = dialog.get();
            setup = make(std::move(dialog), &FourChannelSetupOpen);
        } else if (DuskhareAC || DuskhareB) {
            auto dialog = std::make_unique<videoserver::TFormDuskhareSetup>(this);
            FormDuskhareSetup = dialog.get();
            setup = make(std::move(dialog), &DuskhareSetupOpen);
        }
        break;
    case Model::Gprs:
        setup = make(std::make_unique<setup::TfrmKestroGPRSSetup>(this, *this), nullptr, true);
        break;
    default:
        break;
    }

    QString portText;
    try {
        if (setup.Dialog) {
            // The video-server dialogs show the live pictures the main
            // window keeps receiving.
            if (setup.OpenFlag) {
                *setup.OpenFlag = true;
                IgnoreTraffic = false;
            }
            platform::interaction().execModal(setup.Dialog.get());
            portText = setup.editPort->text();
            Form4ChannelSetup = nullptr;
            FormDuskhareSetup = nullptr;
            setup.Dialog.reset();
            if (setup.OpenFlag)
                *setup.OpenFlag = false;
        }
    } catch (...) {
        Form4ChannelSetup = nullptr;
        FormDuskhareSetup = nullptr;
        if (setup.OpenFlag)
            *setup.OpenFlag = false;
        AfterSetupDialog();
        throw;
    }

    if (item && !setup.KeepsPort && stillListed(itemList, item)) {
        if (const std::optional<int> port = portFromText(portText))
            item->setText(CameraListItem::PortColumn, QString::number(*port));
    }
    AfterSetupDialog();
}

void TformServer::tbSetupClick()
{
    mmCameraSettingClick();
}

void TformServer::pmChangeSettingClick()
{
    mmCameraSettingClick();
}

// ------------------------------------------------------------ flow control

void TformServer::mmFlowControlClick()
{
    if (ConnectedListItem() == nullptr) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    // The window logs in on its own: the main window's session with the
    // camera ends first, at the camera's own port.
    const QString host = ConnectedHost;
    const int port = ConnectedPort;
    LeaveForLaunchedWindow(host, port);
    PrepareLaunch(host, port, true);
    try {
        setup::TfrmFlowControl window(this, *this);
        platform::interaction().execModal(&window);
    } catch (...) {
        AfterAdjustWindow();
        throw;
    }
    AfterAdjustWindow();
}

// ------------------------------------------------------------ colour adjust

void TformServer::mmColorAdjustClick()
{
    if (ConnectedListItem() == nullptr) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    const QString host = ConnectedHost;
    const int port = ConnectedPort;
    SetStatusText(QString());
    CameraPort = port;
    // A video server's decoder is adjusted through the main window's own
    // connection.
    if (FourChannelServer || DuskhareAC || DuskhareB) {
        if (panels::Form9903) {
            panels::Form9903->PanelHost = host;
            panels::Form9903->PanelPort = port;
            panels::Form9903->show();
        }
        return;
    }
    LeaveForLaunchedWindow(host, port);
    PrepareLaunch(host, port, true);
    try {
        std::unique_ptr<QDialog> dialog;
        if (CameraModel == Model::VideoServer)
            dialog = std::make_unique<panels::TfrmColorCorrVormis>(this);
        else
            dialog = std::make_unique<panels::TfrmColorCorr>(this);
        platform::interaction().execModal(dialog.get());
    } catch (...) {
        AfterAdjustWindow();
        throw;
    }
    AfterAdjustWindow();
}

}  // namespace viewer::mainwindow
