// The connection to the one camera the main window talks to: choosing it in
// a list, the countdown that logs in, the login replies, the keep-alive
// and the picture time-out, and the ways of ending it.

#include <map>

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "platform/Interaction.h"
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
    // A name not yet looked up is asked about meanwhile, quietly: the name
    // polling gives the row up if it never resolves.
    if (camera.IsName() && !camera.Address())
        HostNames::LookUp(host, this, [](std::optional<uint32_t>) {});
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
    // The newest choice wins over a name still being looked up.
    CancelPendingConnect();
    PublicPassword.fill(0);
    SupervisorPassword.fill(0);
    const QString host = row->Address();
    const int port = row->Port();
    if (CameraConnection::IsReclick(ConnectedHost, ConnectedPort, host, port, row->Stat.ConnectedMark))
        return;
    // The camera watched so far is left first, whatever becomes of the new
    // choice: a row that cannot be used leaves the viewer disconnected.
    if (CameraConnection::NeedsLogout(ConnectedHost, ConnectedPort, host, port))
        LeaveConnectedCamera();
    WhenReachable(row, [this, row] { ConnectToRow(row); });
}

void TformServer::ConnectToRow(CameraListItem* row)
{
    const QString host = row->Address();
    const int port = row->Port();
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

void TformServer::LeaveConnectedCamera()
{
    LogoutConnectedCamera();
    timerMsg->stop();
    CheckTimer->stop();
    Connection.Stop();
    if (SwitchForm)
        SwitchForm->RZ62Timer->stop();
    SetConnectedMark(ConnectedHost, 0);
    ConnectedHost = "0";
    mmCamera->setEnabled(false);
    tbDisconnect->setEnabled(false);
    tbRecord->setEnabled(false);
    tbSetup->setEnabled(false);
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
    case Qt::Key_Escape:
        CancelPendingConnect();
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
    CancelPendingConnect();
    WhenReachable(row, [this, row] {
        if (AlarmMode)
            EndAlarmFollowing(true);
        ConnectedHost = row->Address();
        ConnectedPort = row->Port();
        SetStatusText(GetLangString(161) + ConnectedHost);
        Connection.Begin();
        timerMsg->start();
    });
}

QString TformServer::LookupText(int number, const QString& subject) const
{
    // English where the language file has no text of its own.
    static const std::map<int, const char*> english = {
        {LookingUpText, "Looking up %1 ..."},
        {NameNotFoundText, "Cannot find %1"},
        {PortUnusableText, "Port %1 cannot be used"},
    };
    QString text = GetLangString(number);
    if (text.isEmpty())
        text = QString::fromLatin1(english.at(number));
    return text.contains(QLatin1String("%1")) ? text.arg(subject) : text + subject;
}

void TformServer::WhenReachable(CameraListItem* row, std::function<void()> then)
{
    const CameraEndpoint camera = row->Endpoint();
    if (!camera.PortUsable()) {
        // Short texts: the status panel is narrow.
        SetStatusText(LookupText(PortUnusableText, QString::number(camera.Port())));
        return;
    }
    if (!camera.IsName()) {
        if (camera.Usable())
            then();
        else
            SetStatusText(LookupText(NameNotFoundText, camera.Host()));
        return;
    }
    // A name may have moved since it was last asked: a connect asks again.
    // Nothing is locked meanwhile; only the row waiting says so, and the
    // next choice, Escape or Disconnect drop the wait.
    PendingConnect_ = std::make_unique<QObject>();
    PendingRow_ = row;
    QFont font = row->font(CameraListItem::AddressColumn);
    font.setItalic(true);
    row->setFont(CameraListItem::AddressColumn, font);
    const QString name = camera.Host();
    PendingStatus_ = LookupText(LookingUpText, name);
    SetStatusText(PendingStatus_);
    HostNames::LookUp(
        name, PendingConnect_.get(),
        [this, name, then = std::move(then)](std::optional<uint32_t> address) {
            const QString waiting = PendingStatus_;
            CameraListItem* row = PendingRow_;
            // Its own answer is running: the context goes once it is over.
            PendingConnect_.release()->deleteLater();
            EndPendingRow();
            // The row may have gone while its name was looked up.
            if (lvCam->indexOfTopLevelItem(row) < 0 && lvResult->indexOfTopLevelItem(row) < 0)
                return;
            if (!address) {
                // A newer message stands.
                if (StatusText() == waiting)
                    SetStatusText(LookupText(NameNotFoundText, name));
                return;
            }
            if (StatusText() == waiting)
                SetStatusText(QString());
            then();
        },
        HostNames::Freshness::Fresh);
}

void TformServer::CancelPendingConnect()
{
    if (!PendingConnect_)
        return;
    PendingConnect_.reset();
    EndPendingRow();
    if (StatusText() == PendingStatus_)
        SetStatusText(QString());
}

void TformServer::EndPendingRow()
{
    // Compares pointers only: the row may have been deleted meanwhile.
    if (PendingRow_ && (lvCam->indexOfTopLevelItem(PendingRow_) >= 0 || lvResult->indexOfTopLevelItem(PendingRow_) >= 0)) {
        QFont font = PendingRow_->font(CameraListItem::AddressColumn);
        font.setItalic(false);
        PendingRow_->setFont(CameraListItem::AddressColumn, font);
    }
    PendingRow_ = nullptr;
}

bool TformServer::ConnectPending() const
{
    return PendingConnect_ != nullptr;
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
    case LoginCode::Ended:
        ShowSessionEnded(host);
        break;
    default:
        break;
    }
}

void TformServer::ShowSessionEnded(const QString& host)
{
    mmCamera->setEnabled(false);
    CameraListItem* row = lvResult->LastRowWithAddress(host);
    if (!row)
        row = lvCam->LastRowWithAddress(host);
    if (!row)
        return;
    row->Stat.ConnectedMark = 0;
    tbDisconnect->setEnabled(false);
    tbSetup->setEnabled(false);
    Heartbeat = false;
    if (IsRecording)
        CloseRecording();
    IsRecording = false;
    RepaintStatusBar();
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
    CancelPendingConnect();
    if (ConnectedHost == "0")
        return;
    LogoutConnectedCamera();
    // The row is no longer the connected camera: clicking it connects again.
    SetConnectedMark(ConnectedHost, 0);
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
