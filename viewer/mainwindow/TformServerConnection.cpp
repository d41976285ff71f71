// The connection to the one camera the main window talks to: choosing it in
// a list, the countdown that logs in, the login replies, the keep-alive
// and the picture time-out, and the ways of ending it.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "platform/Interaction.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/HostNames.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TSwitchForm.h"

namespace viewer::mainwindow {

using namespace viewer::link;
using namespace viewer::panels;

namespace {

constexpr int kFirstPictureTimeoutMs = 800;
constexpr uint8_t kLoginCountMarker = 0xAA;

bool visible(const QWidget* w)
{
    return w && w->isVisible();
}

}  // namespace

// ------------------------------------------------------------------ senders

void TformServer::SendNameQuery(const QString& host, int port)
{
    const CameraEndpoint camera(host, port);
    // A row known by name is looked up meanwhile: a later poll asks it once
    // its address is known, and every poll counts as a try.
    if (camera.IsName() && !camera.Address())
        HostNames::LookUp(host, this, [this, host](std::optional<uint32_t> address) {
            if (!address)
                ShowNameNotFound(host);
        });
    NamesAsked_.Add(camera);
    udpServer->Send(camera, BuildNameQuery());
}

void TformServer::SendStatusQuery(const QString& host, int port)
{
    udpServer->Send(host, port, BuildStatusQuery());
}

void TformServer::SendLogin(const QString& host, int port)
{
    Connection.LoginSent(host, port);
    for (const Datagram& request : {BuildLoginRequest(PasswordKind::Public, PublicPassword), BuildStatusQuery(),
                                    BuildTriggerOutputStatesQuery(), BuildLoopingQuery()})
        udpServer->Send(host, port, request);
    Timer2->setInterval(kFirstPictureTimeoutMs);
}

void TformServer::SendLogout(const QString& host, int port)
{
    if (host == "0")
        return;
    Connection.LoggedOut(host, port);
    udpServer->Send(host, port, BuildLogoutRequest());
    LoggedIn = false;
    RestartLivePictures();
    Timer2->stop();
    Heartbeat = false;
    RepaintStatusBar();
}

void TformServer::LogoutConnectedCamera()
{
    SendLogout(ConnectedHost, ConnectedPort);
}

void TformServer::RequestNextImage()
{
    // The switch panel's name-block reads must not be answered by pictures.
    if (SwitchForm && SwitchForm->NameBlockBusy)
        return;
    const Datagram request = BuildNextPictureRequest();
    // The alarm camera is answered through the alarm listener, the camera
    // the window shows through the viewing socket.
    if (ReplyOnAlarmListener && !AlarmCamera.IsEmpty())
        udpServer1->Send(AlarmCamera, request);
    else
        udpServer->Send(ConnectedCamera(), request);
}

// ------------------------------------------------------------- the lists

CameraListItem* TformServer::ChosenRow(int senderTag) const
{
    return (senderTag != 0 ? lvResult : lvCam)->SelectedRow();
}

void TformServer::ClearListSelection()
{
    sbServer->setFocus();
    CameraListView* list = lvResult->selectedItems().isEmpty() ? lvCam : lvResult;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty())
        selected.last()->setSelected(false);
}

void TformServer::SetConnectedMark(const QString& host, uint8_t mark)
{
    // A search result is preferred to a bookmark of the same camera.
    CameraListItem* row = lvResult->LastRowWithAddress(host);
    if (!row)
        row = lvCam->LastRowWithAddress(host);
    if (row)
        row->Stat.ConnectedMark = mark;
}

void TformServer::lvCamClick(int senderTag)
{
    // Another camera is shown in one channel: the four-channel view, its
    // menu and its timers belong to the server chosen before.
    if (FourChannelView)
        miOneChannelClick();
    miViewModelForVormis->setEnabled(false);
    CameraListItem* row = ChosenRow(senderTag);
    // The user's choice wins over a followed alarm at once; recordings in
    // the alarm slots go on.
    if (AlarmMode && row)
        EndAlarmFollowing(true);
    if (!row)
        return;
    // A camera known by name is looked up first; the connect step runs
    // again once its address is known, if the row is still the one chosen.
    if (!ReadyToSend(row->Endpoint(), [this, senderTag, row] {
            if (ChosenRow(senderTag) == row)
                lvCamClick(senderTag);
        }))
        return;
    PublicPassword.fill(0);
    SupervisorPassword.fill(0);
    const QString host = row->Address();
    const int port = row->Port();

    if (CameraConnection::NeedsLogout(ConnectedHost, ConnectedPort, host, port))
        LogoutConnectedCamera();
    if (CameraConnection::IsReclick(ConnectedHost, ConnectedPort, host, port, row->Stat.ConnectedMark))
        return;

    SendStatusQuery(host, port);
    SetStatusText(GetLangString(161) + host);
    ConnectedHost = host;
    ConnectedPort = port;
    Connection.Begin();
    timerMsg->start();
    MotionIconState = TriggerInIconState = TriggerOutIconState = 3;
    RepaintStatusBar();
    SendNameQuery(host, port);

    DuskhareAC = DuskhareB = FourChannelServer = false;
    EarlyServerFirmware = MotionUponTriggerAvailable = false;
    PaintBox2->setEnabled(false);
    Image3->setEnabled(false);
    fcLabelMessage->hide();
    for (QWidget* panel : {static_cast<QWidget*>(ChannelForm), static_cast<QWidget*>(Form9903),
                           static_cast<QWidget*>(FormDuskhare)}) {
        if (visible(panel)) {
            panel->close();
            SidePanelsDocked = false;
        }
    }
    mmRZ62Func->setVisible(false);
    RZ62Attached = false;
    if (SwitchForm) {
        SwitchForm->NameBlockBusy = false;
        SwitchForm->RZ62Timer->stop();
        SwitchForm->BlockReceived.fill(true);
        SwitchForm->BlockWritten.fill(true);
        if (SwitchForm->isVisible()) {
            SwitchForm->close();
            SidePanelsDocked = false;
        }
        SwitchForm->PanelPassword.fill(0);
    }
}

void TformServer::lvCamKeyUp(int key, int senderTag)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The keys of either list connect to the bookmark selected.
        lvCamClick(0);
        break;
    case Qt::Key_Delete:
        // Delete removes bookmarks only: in the results it would take the
        // bookmark selected on the other page.
        if (senderTag == 0)
            pmDeleteClick();
        break;
    default:
        break;
    }
}

void TformServer::pmConnectClick(int senderTag)
{
    CameraListItem* row = ChosenRow(senderTag);
    if (!row) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    if (!ReadyToSend(row->Endpoint(), [this, senderTag, row] {
            if (ChosenRow(senderTag) == row)
                pmConnectClick(senderTag);
        }))
        return;
    if (AlarmMode)
        EndAlarmFollowing(true);
    ConnectedHost = row->Address();
    ConnectedPort = row->Port();
    SetStatusText(GetLangString(161) + ConnectedHost);
    Connection.Begin();
    timerMsg->start();
}

bool TformServer::ReadyToSend(const CameraEndpoint& camera, std::function<void()> then)
{
    // One lookup at a time: its answer runs the step that waits for it.
    if (CameraLookupRunning_)
        return false;
    if (camera.Usable())
        return true;
    if (!camera.PortUsable())
        // Short texts: the status panel is narrow.
        SetStatusText(QStringLiteral("Port %1 cannot be used").arg(camera.Port()));
    else if (!camera.IsName())
        SetStatusText(QStringLiteral("No camera address"));
    else
        LookUpCamera(camera.Host(), std::move(then));
    return false;
}

void TformServer::LookUpCamera(const QString& name, std::function<void()> then)
{
    // Nothing that would start a connection again can be used meanwhile.
    const auto connectable = [this](bool on) {
        lvCam->setEnabled(on);
        lvResult->setEnabled(on);
        mmConnect->setEnabled(on);
        if (on)
            platform::SetNormalCursor();
        else
            platform::SetHourglassCursor();
    };
    connectable(false);
    SetStatusText(QStringLiteral("Looking up %1 ...").arg(name));
    CameraLookupRunning_ = true;
    HostNames::LookUp(name, this, [this, name, connectable, then = std::move(then)](std::optional<uint32_t> address) {
        CameraLookupRunning_ = false;
        connectable(true);
        if (!address) {
            ShowNameNotFound(name);
            return;
        }
        SetStatusText(QString());
        then();
    });
}

void TformServer::ShowNameNotFound(const QString& name)
{
    SetStatusText(QStringLiteral("Cannot find %1").arg(name));
}

// ---------------------------------------------------------------- timers

void TformServer::timerMsgTimer()
{
    if (IsRecording) {
        timerMsg->stop();
        SetStatusText(QString());
        return;
    }
    const CameraConnection::Tick tick = Connection.CountDown();
    if (!Connection.Connecting)
        return;
    SetStatusText(GetLangString(161) + ConnectedHost + "     " + QString::number(Connection.ConnectCountdown) +
                  GetLangString(23));
    if (tick == CameraConnection::Tick::SendLogin)
        SendLogin(ConnectedHost, ConnectedPort);
    else if (tick == CameraConnection::Tick::Failed)
        ShowConnectFailure();
}

void TformServer::ShowConnectFailure()
{
    CheckTimer->stop();
    SetStatusText(QString());
    timerMsg->stop();
    const int attempt = Connection.Attempt();
    platform::interaction().messageBox(this, GetLangString(179), GetLangString(369));
    timerMsg->start();
    // A login accepted while the message was open stands.
    if (!Connection.FailureStands(attempt))
        return;
    ClearListSelection();
    ConnectedHost = "0";
    Connection.Connecting = false;
}

void TformServer::CheckTimerTimer()
{
    if (DeviceInfoReceived) {
        CheckTimer->stop();
        return;
    }
    if (SwitchForm)
        SwitchForm->PanelPassword.fill(0);
    if (ConnectedHost == "0")
        return;
    // Tried again a second later when it cannot go out.
    udpServer->Send(ConnectedCamera(), BuildDeviceInfoRequest(std::nullopt));
}

// ------------------------------------------------------------ login replies

void TformServer::HandleLoginReply(std::span<const uint8_t> reply)
{
    // Only the camera the login went to answers it; anyone else could
    // otherwise ask for the password or end the connection.
    if (!Connection.IsLoginEndpoint(SenderHost, SenderPort))
        return;
    const DatagramHeader head(reply);
    const QString host = SenderHost;
    const int port = SenderPort;

    switch (head.byte(18)) {
    case LoginCode::Accepted: {
        QString text = GetLangString(145) + host;
        if (head.byte(17) == kLoginCountMarker)
            text += "(" + QString::number(head.byte(16)) + "/10)";
        SetStatusText(text);
        timerSearchName->stop();
        const CameraConnection::Accepted accepted = Connection.Accept();
        if (accepted.FirstAccept && RZ62Attached)
            mmRZ62Func->setVisible(true);
        if (accepted.SupervisorNow && RZ62Attached && SwitchForm)
            SwitchForm->show();
        if (visible(SwitchForm)) {
            SidePanelsDocked = false;
            SwitchForm->close();
        }
        udpServer->Send(ConnectedCamera(), BuildDeviceInfoRequest(SwitchForm ? SwitchForm->PanelPassword : Password{}));
        DeviceInfoReceived = false;
        CheckTimer->start();
        if (visible(SwitchForm))
            SwitchForm->RZ62Timer->start();
        mmCamera->setEnabled(true);
        LoggedIn = true;
        tbRecord->setEnabled(true);
        SetConnectedMark(host, 1);
        RequestNextImage();
        timerMsg->stop();
        Timer2->start();
        break;
    }
    case LoginCode::SupervisorWanted:
    case LoginCode::SupervisorWantedAlt:
        if (PasswordPromptVisible())
            return;
        Connection.SupervisorWanted();
        PasswordPromptReason = CameraModel == 0xA5 ? PasswordReasonSupervisor : PasswordReasonSupervisorTriggerWarning;
        timerMsg->stop();
        SetStatusText(QString());
        RetryLoginWithPassword(PasswordKind::Supervisor, host, port);
        break;
    case LoginCode::PublicWanted:
        if (PasswordPromptVisible())
            return;
        Connection.PublicWanted();
        PasswordPromptReason = PasswordReasonPublic;
        timerMsg->stop();
        SetStatusText(QString());
        RetryLoginWithPassword(PasswordKind::Public, host, port);
        break;
    case LoginCode::LogInAgain:
        SetStatusText(GetLangString(147));
        SendLogout(host, port);
        SendLogin(host, port);
        break;
    case LoginCode::TooManyViewers:
        SetStatusText(GetLangString(148));
        break;
    case LoginCode::Refused:
        SetStatusText(GetLangString(149));
        break;
    case LoginCode::BusyWithAnotherViewer:
        mmCamera->setEnabled(true);
        SetStatusText(GetLangString(146));
        break;
    case LoginCode::Ended: {
        mmCamera->setEnabled(false);
        CameraListItem* row = lvResult->LastRowWithAddress(host);
        if (!row)
            row = lvCam->LastRowWithAddress(host);
        if (!row)
            break;
        row->Stat.ConnectedMark = 0;
        tbDisconnect->setEnabled(false);
        tbSetup->setEnabled(false);
        Heartbeat = false;
        if (IsRecording)
            CloseRecording();
        IsRecording = false;
        RepaintStatusBar();
        break;
    }
    default:
        break;
    }
}

void TformServer::RetryLoginWithPassword(PasswordKind kind, const QString& host, int port)
{
    const std::optional<QString> entry = ShowPasswordPrompt(CameraEndpoint(host, port));
    if (!entry) {
        if (kind == PasswordKind::Supervisor) {
            if (visible(ChannelForm))
                ChannelForm->close();
            if (visible(SwitchForm)) {
                SwitchForm->RZ62Timer->start();
                SwitchForm->close();
            }
        }
        return;
    }
    const Password password = PasswordFromText(*entry);
    if (kind == PasswordKind::Supervisor) {
        SupervisorPassword = password;
        if (SwitchForm)
            SwitchForm->PanelPassword = password;
    } else {
        PublicPassword = password;
    }
    // The password goes to the camera that asked for it, whoever sent a
    // datagram while the prompt was open.
    Connection.LoginRetried(host, port);
    udpServer->Send(host, port, BuildLoginRequest(kind, password));
}

// ------------------------------------------------------------- disconnect

void TformServer::DisconnectCommon()
{
    if (ConnectedHost == "0")
        return;
    LogoutConnectedCamera();
    // The switch panel's name reads belong to the camera just left: left
    // running, they would bring the panel back with default names.
    if (SwitchForm)
        SwitchForm->RZ62Timer->stop();
    tbDisconnect->setEnabled(false);
    tbRecord->setEnabled(false);
    tbSetup->setEnabled(false);
    ClearListSelection();
}

void TformServer::tbDisconnectClick()
{
    DisconnectCommon();
}

void TformServer::pmDisconnectClick()
{
    DisconnectCommon();
    if (visible(ChannelForm))
        ChannelForm->close();
    if (visible(SwitchForm))
        SwitchForm->close();
}

void TformServer::mmConnectClick()
{
    pmConnectClick(0);
}

void TformServer::mmDisconnectClick()
{
    pmDisconnectClick();
}

}  // namespace viewer::mainwindow
