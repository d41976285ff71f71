// The receive handler of both main-window sockets and the packet dispatcher.

#include <algorithm>
#include <array>

#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include "platform/Interaction.h"
#include "platform/ScreenCursor.h"
#include "platform/UdpSocket.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/AlarmSlots.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/PacketRoute.h"
#include "viewer/mainwindow/ReplyPeers.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/RZ62NameBlock.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormTestYUV.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/TFormRecTrigger.h"

namespace viewer::mainwindow {

using namespace viewer::link;
using namespace viewer::panels;

namespace {
// Name-block answers without a name of their own in the protocol: 9 clears
// the status text, 10 opens the password prompt without using its answer.
constexpr uint8_t kNameBlockClearStatus = 9;
constexpr uint8_t kNameBlockPromptOnly = 10;
}  // namespace

PeerSet TformServer::Peers() const
{
    PeerSet peers;
    peers.Connected = ConnectedCamera();
    peers.Login = Connection.LoginEndpoint();
    peers.AlarmCamera = AlarmCamera;
    for (size_t i = 0; i < TriggerSlots.size(); ++i)
        if (TriggerSlots[i].InUse)
            peers.AlarmSlots[i] = CameraEndpoint(TriggerSlots[i].CameraAddress, TriggerSlots[i].Port);
    if (SwitchForm)
        peers.SwitchPanel = SwitchForm->PanelCamera();
    if (Form9903)
        peers.DecoderPanel = CameraEndpoint(Form9903->PanelHost, Form9903->PanelPort);
    if (SearchRunning_)
        peers.SearchServer = SearchServer_;
    if (DirectoryListOutstanding())
        peers.DirectoryServers = DirectoryServersAsked;
    peers.NamesAsked = NamesAsked_.Snapshot();
    return peers;
}

void TformServer::udpServerDataReceived(int NumberBytes, const QString& FromIP, int Port)
{
    auto* socket = qobject_cast<platform::UdpSocket*>(sender());
    // Whatever this datagram changes of whom the window hears, the reading
    // threads judge the next datagrams by it.
    struct Republish {
        TformServer* form;
        ~Republish() { form->PublishLiveView(); }
    } republish{this};
    const CameraEndpoint from(FromIP, Port);
    const CameraEndpoint connected = ConnectedCamera();
    // The picture timer counts from the last datagram of the camera the
    // pictures are pulled from; nobody else can hold it off.
    if (AlarmMode ? (!AlarmCamera.IsEmpty() && from == AlarmCamera) : from == connected) {
        Timer2->stop();
        if (LoggedIn || AlarmMode)
            Timer2->start();
    }
    // A datagram longer than the buffer is no camera datagram; unread, it
    // is dropped.
    if (!socket || NumberBytes <= 0 || static_cast<size_t>(NumberBytes) > IoBuffer.size())
        return;
    std::array<uint8_t, MainWindowServices::IoBufferSize> datagram{};
    const size_t length = socket->readBuffer(datagram.data(), datagram.size());
    const std::span<const uint8_t> data(datagram.data(), length);
    // While the main window leaves its camera alone, alarm recordings that
    // already run still get their pictures: left without them they would
    // time out and lose the alarm.
    if (WaitingForStop || IgnoreTraffic) {
        PassToRunningRecording(data, FromIP, Port);
        return;
    }
    if (IsAlarmPush(data)) {
        HandleAlarmPush(FromIP, Port);
        return;
    }
    const ReceivePlan plan = PlanReceive(data, AlarmSlots(TriggerSlots).Find(FromIP, Port));
    PassToRecordingWindow(plan.Slot, data);
    const PeerSet peers = Peers();
    if (plan.ToYData && FormTestYUV && MayTakeYData(peers, from))
        FormTestYUV->AddYPacket(data);
    if (!plan.ToDispatcher)
        return;
    const bool onAlarmListener = socket == udpServer1;
    switch (Judge(peers, from, data, onAlarmListener)) {
    case Admission::Drop:
        return;
    case Admission::AlarmOnlyAsksForPassword:
        SetStatusText(AlarmOnlyPasswordText(from));
        return;
    case Admission::DirectoryEntry:
        HandleDirectoryEntry(data);
        return;
    case Admission::Dispatch:
        break;
    }
    ReplyOnAlarmListener = onAlarmListener;
    if (onAlarmListener)
        AlarmListenerActive = true;
    // Handlers may run a nested event loop (a prompt) in which later
    // datagrams overwrite IoBuffer and the sender; `datagram` is this one's
    // own copy.
    IoBuffer.fill(0);
    std::copy_n(datagram.begin(), length, IoBuffer.begin());
    SenderHost = FromIP;
    SenderPort = Port;
    DispatchReply(data, Port, FromIP);
}

void TformServer::PassToRunningRecording(std::span<const uint8_t> data, const QString& host, int port)
{
    if (IsAlarmPush(data))
        return;
    const ReceivePlan plan = PlanReceive(data, AlarmSlots(TriggerSlots).Find(host, port));
    PassToRecordingWindow(plan.Slot, data);
}

void TformServer::PassToRecordingWindow(int slot, std::span<const uint8_t> data)
{
    if (slot < 0)
        return;
    QWidget* window = TriggerSlots[static_cast<size_t>(slot)].Window;
    if (auto* recorder = qobject_cast<recording::TFormRecTrigger*>(window))
        recorder->HandlePacket(data);
}

void TformServer::HandleAlarmPush(const QString& host, int port)
{
    // The slot is taken before anything can run a nested event loop, so a
    // push arriving inside the message below finds it taken.
    const AlarmSlots::Claim claim = AlarmSlots(TriggerSlots).ClaimFor(host, port);
    PublishLiveView();
    if (claim.Slot >= 0)
        StartAlarmRecording(claim.Slot, host);
    if (claim.MaxReached)
        ShowMessageOnce("Trigger IP Recording Max!");
}

void TformServer::StartAlarmRecording(int slotIndex, const QString& host)
{
    stRecStatus& slot = TriggerSlots[static_cast<size_t>(slotIndex)];
    // Alarms never fill the disk: below the floor no recording starts, and
    // the user learns why while the alarm still sounds.
    if (recording::BelowDiskFloor(RecordFolder, RecordingDiskFloor)) {
        AlarmSlots(TriggerSlots).Release(slotIndex);
        SetStatusText(QString::fromStdString(recording::DiskFloorText(RecordingDiskFloor, RecordFolder)));
        StartPcAlarm();
        return;
    }
    recording::CreatedRecordingFile created = recording::CreateRecordingFile(
        RecordFolder, recording::TimeText(QDateTime::currentDateTime()), ".dat");
    if (!created.File) {
        // Nothing would be recorded: the slot stays free and the user
        // learns why, while the alarm still sounds.
        AlarmSlots(TriggerSlots).Release(slotIndex);
        StartPcAlarm();
        if (!RecordingFailureOpen_) {
            RecordingFailureOpen_ = true;
            platform::interaction().messageBox(this,
                                               QStringLiteral("The alarm recording of %1 cannot start: %2")
                                                   .arg(host, QString::fromStdString(created.Error)),
                                               GetLangString(369));
            RecordingFailureOpen_ = false;
        }
        return;
    }
    slot.FilePath = created.Path;
    auto* window = new recording::TFormRecTrigger(*this, slotIndex, host, slot.Port, std::move(created.File),
                                                  [this, slotIndex] {
                                                      TriggerSlots[static_cast<size_t>(slotIndex)].Done = true;
                                                  });
    slot.Window = window;
    StartPcAlarm();
    window->show();
}

int TformServer::DispatchReply(std::span<const uint8_t> data, int port, const QString& host)
{
    const DispatchPlan plan = PlanDispatch(data);
    if (!plan.WholeBlocks)
        return 0;
    if (plan.Rz62NameBlock) {
        HandleRz62NameBlock(data);
        return 1;
    }
    switch (plan.Handler) {
    case ReplyHandler::InfoServer:
        HandleInfoServerReply(data);
        break;
    case ReplyHandler::ImageFragment:
        HandleImageFragment(data);
        break;
    case ReplyHandler::Login:
        HandleLoginReply(data);
        break;
    case ReplyHandler::Command:
        HandleStatusReply(data, host, port);
        break;
    case ReplyHandler::Gprs:
        HandleGprsReply(data);
        break;
    case ReplyHandler::None:
        break;
    }
    return 1;
}

void TformServer::HandleDirectoryEntry(std::span<const uint8_t> data)
{
    const DirectoryEntryHead head = ReadDirectoryEntryHead(data);
    if (++DirectoryEntryCount == head.Total)
        DirectoryListComplete = true;
    AddDirectoryEntry(data, head.Address);
}

void TformServer::HandleRz62NameBlock(std::span<const uint8_t> data)
{
    std::array<uint8_t, RZ62Block::Size> block{};
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
    TSwitchForm* panel = SwitchForm;
    if (panel)
        panel->RZ62Timer->start();
    const uint8_t blockNumber = block[RZ62Block::BlockNumberOffset];

    switch (block[3]) {
    case NameBlock::DataCode:
        // Names come in whole blocks; a shorter datagram would blank them.
        if (data.size() >= block.size())
            ProcessRZ62NameBlock(this, block);
        break;
    case NameBlock::PasswordCode: {
        SetStatusText(GetLangString(8));
        dlgPassWord->labHint->setText(GetLangString(8));
        dlgPassWord->labMsg->clear();
        if (PasswordPromptVisible()) {
            if (panel)
                panel->RZ62Timer->stop();
            return;
        }
        PasswordPromptReason = CameraModel == 0xA5 ? PasswordReasonSupervisor : PasswordReasonSupervisorTriggerWarning;
        const std::optional<QString> entry = ShowPasswordPrompt(panel ? panel->PanelCamera() : CameraEndpoint());
        // The panel may have gone while the prompt was open.
        panel = SwitchForm;
        if (!entry) {
            if (panel) {
                panel->RZ62Timer->stop();
                panel->close();
            }
            return;
        }
        if (!panel)
            return;
        platform::SetHourglassCursor();
        panel->PanelPassword = PasswordFromText(*entry);
        // The block is asked for again as a fresh read carrying the
        // password, not as the received names sent back.
        const Datagram request = BuildNameBlockRequest(NameBlock::Read, panel->PanelPassword, blockNumber);
        udpServer->Send(panel->PanelCamera(), request);
        panel->RZ62Timer->start();
        SetStatusText(GetLangString(548));
        break;
    }
    case NameBlock::WrittenCode:
    case NameBlock::WrittenCodeAlt:
        SetStatusText(GetLangString(block[3] == NameBlock::WrittenCode ? 551 : 552));
        platform::SetNormalCursor();
        if (panel) {
            if (blockNumber < TSwitchForm::BlockCount)
                panel->BlockWritten[blockNumber] = true;
            panel->NameBlockBusy = false;
        }
        break;
    case kNameBlockClearStatus:
        SetStatusText(QString());
        break;
    case kNameBlockPromptOnly:
        SetStatusText(QString());
        if (PasswordPromptVisible())
            return;
        dlgPassWord->labHint->setText(GetLangString(8));
        dlgPassWord->labMsg->clear();
        ShowPasswordPrompt(panel ? panel->PanelCamera() : CameraEndpoint());
        break;
    default:
        break;
    }
}

}  // namespace viewer::mainwindow
