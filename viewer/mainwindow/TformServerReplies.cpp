// What the main window does with the cameras' command replies: the model
// and state reports, the device information that tells what is attached,
// the panels' answers, and the requests sent again with a password when a
// camera asks for one.

#include <algorithm>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "common/JpegDecode.h"
#include "platform/ImageButton.h"
#include "platform/Interaction.h"
#include "platform/Paths.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/CameraModel.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/SiteFile.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/ToolBarImages.h"
#include "viewer/panels/Docking.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"

namespace viewer::mainwindow {

using namespace viewer::link;
using namespace viewer::panels;

namespace {

// Byte positions counted from the start of a datagram. The first four are read from replies: a
// name fills bytes 7 to 30, and four output states take bytes 15 to 18. The last is a position in
// a request being built, so its equal value of 7 doesn't tie it to the name.
constexpr size_t kNameOffset = 7;
constexpr size_t kNameWidth = 24;
constexpr size_t kSwitchState = 6;
constexpr size_t kFirstState = 15;  // output states, looping state, channel code
constexpr size_t kPasswordOffset = 7;

// Each button keeps the index of the image it shows, as the tool bar's
// image list numbers them.
void setImage(QToolButton* button, int image)
{
    button->setProperty("ImageIndex", image);
    button->setIcon(ToolBarListIcon(image));
}

// The panels' requests: their prompt says that the supervisor password is
// wanted, whatever the last prompt said.
bool isPanelRequest(uint8_t code)
{
    return code == CmdReply::RegisterWritePassword || code == CmdReply::RegisterWritePasswordAlt ||
           code == CmdReply::Rz62Password || code == CmdReply::PanTiltZoomPassword;
}

// One decimal digit of the text as a half byte. A position past the end or a character that is no
// digit counts as 0, so a short or mistyped id still fills its frame bytes.
uint8_t digit(const QString& text, int i)
{
    if (i >= text.size() || !text[i].isDigit())
        return 0;
    return static_cast<uint8_t>(text[i].digitValue() & 0x0F);
}

}  // namespace

// ------------------------------------------------------------------ senders

void TformServer::SendMultiOutputQuery()
{
    // Status replies come from the connected camera alone (ReplyPeers.h).
    udpServer->Send(ConnectedCamera(), BuildChannelQuery());
}

void TformServer::SendTriggerOutQuery(const QString& host, int port)
{
    udpServer->Send(host, port, BuildTriggerOutputStatesQuery());
}

void TformServer::SendLoopingQuery(const QString& host, int port)
{
    udpServer->Send(host, port, BuildLoopingQuery());
}

// ------------------------------------------------------------- the lists

void TformServer::SetItemNames(const QString& name, int code)
{
    // Codes 1 and 2 go with the text "3", codes 3 and 4 with "1"; odd codes fill the camera name
    // column, even ones the publisher name column. Code 3 therefore gives the camera name column
    // with "1". Other codes change nothing.
    if (code < 1 || code > 4)
        return;
    const int column = code % 2 == 1 ? CameraListItem::CameraNameColumn : CameraListItem::PublisherNameColumn;
    const QString digit = code <= 2 ? "3" : "1";
    for (CameraListView* list : {lvCam, lvResult})
        list->SetNamesOf(Sender(), column, name, digit);
}

// The codes come in pairs, the odd one for on and the even one for off: 1 and 2 for the trigger
// input, 3 and 4 for the trigger output, 5 and 6 for motion. The result list is searched first and
// the camera list only if it has no such address, so one row at most changes; an unknown address
// is ignored.
void TformServer::SetCameraStateFlag(const QString& host, int code)
{
    CameraListItem* row = lvResult->LastRowWithAddress(host);
    if (!row)
        row = lvCam->LastRowWithAddress(host);
    if (row)
        row->Stat.SetFlag(code);
}

// ---------------------------------------------------------------- replies

void TformServer::HandleStatusReply(std::span<const uint8_t> reply, const QString& host, int port)
{
    // Any command reply of the switch panel's camera ends the panel's wait,
    // so pictures resume.
    if (SwitchForm && SwitchForm->PanelCamera() == CameraEndpoint(host, port))
        SwitchForm->NameBlockBusy = false;
    const DatagramHeader head(reply);
    const uint8_t code = head.code();
    // Password demands are taken out before the switch, which therefore handles only answers that
    // need no retry.
    if (CommandAsksForPassword(code)) {
        RetryWithPassword(code, host, port);
        return;
    }
    switch (code) {
    case CmdReply::CameraName:
    case CmdReply::PublisherName:
    case CmdReply::CameraNameSecondKind:
    case CmdReply::PublisherNameSecondKind: {
        // The field is read at its full width and passed on with its length, so a zero byte inside
        // it doesn't cut the text here; CleanCameraName gets all of it.
        const std::string bytes = head.reader.text(kNameOffset, kNameWidth);
        const QString name = CleanCameraName(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
        // The numbers are those SetItemNames expects, where odd means camera name and a value
        // above 2 means the second kind.
        const int kind = code == CmdReply::CameraName      ? 1
                         : code == CmdReply::PublisherName ? 2
                         : code == CmdReply::CameraNameSecondKind ? 3
                                                                  : 4;
        SetItemNames(name, kind);
        HandleNameReply(host, port, name, code);
        break;
    }
    case CmdReply::Status:
        ApplyStatus(reply);
        break;
    case CmdReply::PictureSizeAccepted:
        if (FourChannelView)
            timerChgImgSize->stop();
        else
            SetStatusText(GetLangString(150));
        break;
    case CmdReply::MotionState:
        // Only the value 1 counts as motion. Any other value sets the off flag and shows no
        // message.
        if (head.byte(kSwitchState) == 1) {
            SetCameraStateFlag(host, 5);
            ShowMessageOnce(GetLangString(151));
        } else {
            SetCameraStateFlag(host, 6);
        }
        break;
    case CmdReply::TriggerOutputState: {
        const bool on = head.byte(kSwitchState) == 1;
        SetCameraStateFlag(host, on ? 3 : 4);
        TriggerOutIconState = on ? 1 : 2;
        RepaintStatusBar();
        break;
    }
    // The device information sets the flags for what is attached, and it can arrive before or
    // after a status reply, so the two handlers share the tool tips and CameraModel.
    case CmdReply::DeviceInfo:
        ApplyDeviceInfo(reply);
        break;
    case CmdReply::RegisterValue:
    case CmdReply::RegisterWritten:
        // The length is capped at the reply's own size because taking more than a span holds is
        // undefined. A short reply is passed on whole, a long one only up to the block size.
        if (Form9903)
            Form9903->HandleRegisterValue(reply.first(std::min<size_t>(reply.size(), kBlockSize)));
        break;
    case CmdReply::TriggerOutputsAccepted:
        // The requested outputs were accepted, so no toggle is left for a later password retry to
        // apply to the buttons.
        PendingOutputToggle.fill(false);
        break;
    case CmdReply::Rz62Accepted:
    case CmdReply::Rz62AcceptedAlt:
        if (SwitchForm)
            SwitchForm->ReplyReceived = true;
        SetStatusText(GetLangString(code == CmdReply::Rz62Accepted ? 553 : 554));
        break;
    case CmdReply::ChannelLive:
        // A picture is asked for again, and the message that ShowNoSignal put over the picture
        // area goes away.
        RequestNextImage();
        fcLabelMessage->hide();
        break;
    case CmdReply::ChannelNoSignal:
        ShowNoSignal();
        break;
    case CmdReply::Channel:
        if (ChannelForm) {
            ChannelForm->SetChannelCodeDown(head.byte(kFirstState));
            // With no button down the click would select a channel the
            // camera never reported.
            const bool anyDown = std::any_of(ChannelForm->ChannelButtons.begin(), ChannelForm->ChannelButtons.end(),
                                             [](const auto* b) { return b->isChecked(); });
            if (FourChannelSetupOpen && anyDown && Form4ChannelSetup && Form4ChannelSetup->isVisible())
                ChannelForm->Channel1fcImageBtnClick(nullptr);
        }
        break;
    case CmdReply::TriggerOutputStates: {
        const std::array<QToolButton*, 4> buttons{tbTriggerOut, tbTriggout2B, tbTriggout3B, tbTriggout4B};
        for (size_t i = 0; i < buttons.size(); ++i) {
            const bool on = head.byte(kFirstState + i) == 1;
            // The button is set from the camera's report, not from the click, so a state changed
            // elsewhere shows here too.
            buttons[i]->setChecked(on);
            // Up and down images of each button lie side by side from 20;
            // the looping button's pair (22, 23) sits between the first two.
            const int up = i == 0 ? 20 : 22 + 2 * static_cast<int>(i);
            // The second button (i = 1) has images 24 and 25, the fourth (i = 3) 28 and 29. The
            // first has 20 and 21, the same pair ApplyStatus uses.
            setImage(buttons[i], on ? up + 1 : up);
        }
        break;
    }
    case CmdReply::Looping:
        SetStatusText(GetLangString(head.byte(kFirstState) == 0 ? 390 : 391));
        break;
    case CmdReply::LoopingState: {
        // Zero stands for looping here, the reverse of the output states, where 1 stands for on.
        const bool looping = head.byte(kFirstState) == 0;
        tbLooping->setChecked(looping);
        setImage(tbLooping, looping ? 23 : 22);
        break;
    }
    default:
        break;
    }
}

void TformServer::ApplyStatus(std::span<const uint8_t> reply)
{
    // The optional buttons are hidden and the setup button shown before the model is known, so
    // that nothing stays from the camera that answered before. The tests below then change only
    // what this model needs.
    for (QToolButton* b : {tbLooping, tbTriggout2B, tbTriggout3B, tbTriggout4B})
        ShowToolButton(b, false);
    ExtraToolButtons = false;
    ShowToolButton(tbSetup, true);
    mmCameraSetting->setEnabled(true);

    // The previous model goes in as well as the reply, and the result replaces it further down.
    // The tool tips must be chosen after that assignment, since they depend on the new model.
    const StatusModel model = DetectModel(reply, CameraModel);
    if (!model.SetupAvailable) {
        ShowToolButton(tbSetup, false);
        mmCameraSetting->setEnabled(false);
    }
    CameraModel = model.CameraModel;
    if (model.ExtraToolButtons) {
        ExtraToolButtons = true;
        for (QToolButton* b : {tbLooping, tbTriggout2B, tbTriggout3B, tbTriggout4B})
            ShowToolButton(b, true);
    }
    if (model.QueryOutputs)
        SendMultiOutputQuery();
    // An empty value means that the reply says nothing about this button, which then keeps its
    // present state.
    if (model.CloseConnectVisible)
        ShowToolButton(tbCloseConnect, *model.CloseConnectVisible);

    // The three size buttons use consecutive texts: 378 to 380 for the third generation, 381 to
    // 383 for the other models.
    const int firstHint = CameraModel == Model::ThirdGeneration ? 378 : 381;
    tbFullSize->setToolTip(GetLangString(firstHint));
    tbHalfSize->setToolTip(GetLangString(firstHint + 1));
    tbSmallerSize->setToolTip(GetLangString(firstHint + 2));

    // Each state goes to two places, the camera's row in the lists and the icon of the status bar,
    // where 1 is on and 2 is off. The bar is repainted once, after all three are set.
    const StatusStates states = ReadStatusStates(reply);
    SetCameraStateFlag(SenderHost, states.Motion ? 5 : 6);
    MotionIconState = states.Motion ? 1 : 2;
    SetCameraStateFlag(SenderHost, states.TriggerInput ? 1 : 2);
    TriggerInIconState = states.TriggerInput ? 1 : 2;
    SetCameraStateFlag(SenderHost, states.TriggerOutput ? 3 : 4);
    TriggerOutIconState = states.TriggerOutput ? 1 : 2;
    tbTriggerOut->setChecked(states.TriggerOutput);
    setImage(tbTriggerOut, states.TriggerOutput ? 21 : 20);
    tbTriggerOut->setToolTip(GetLangString(states.TriggerOutput ? 128 : 127));
    RepaintStatusBar();
}

void TformServer::ApplyDeviceInfo(std::span<const uint8_t> reply)
{
    const DeviceInfo info = DecodeDeviceInfo(reply);
    if (info.Rz62Controller) {
        RZ62Attached = true;
        SidePanelsDocked = true;
        mmRZ62Func->setVisible(true);
        if (SwitchForm) {
            SwitchForm->move(DockPoint(33));
            for (QLineEdit* e : {SwitchForm->RZ62IDEdit, SwitchForm->Device1Edit, SwitchForm->Device2Edit,
                                 SwitchForm->Macro8Edit, SwitchForm->Macro9Edit, SwitchForm->Macro10Edit})
                e->clear();
            // The reply comes from the connected camera (ReplyPeers.h).
            SwitchForm->PanelHost = ConnectedHost;
            SwitchForm->PanelPort = QString::number(ConnectedPort);
        }
    }
    if (info.MotionUponTrigger)
        MotionUponTriggerAvailable = true;
    // This stands before the three tests that follow, so an attachment reported in the same reply
    // is set again after the clearing. The two flags set above it would be lost.
    if (info.ClearAttachments)
        RZ62Attached = EarlyServerFirmware = MotionUponTriggerAvailable = DuskhareAC = DuskhareB = false;
    if (info.EarlyServerFirmware)
        EarlyServerFirmware = true;
    if (info.DuskhareAC) {
        DuskhareAC = true;
        PaintBox2->setEnabled(true);
        Image3->setEnabled(true);
        if (FormDuskhare) {
            FormDuskhare->move(DockPoint(66));
            if (!FormDuskhare->isVisible())
                FormDuskhare->show();
        }
        SidePanelsDocked = true;
    }
    if (info.DuskhareB)
        DuskhareB = SidePanelsDocked = true;
    if (info.FourChannelServer) {
        if (ChannelForm) {
            ChannelForm->move(ChannelDockPoint());
            // The panel is placed even when it isn't shown. It stays hidden in the four-channel
            // view and for the third generation, and an open one is left as it is.
            if (!ChannelForm->isVisible() && !FourChannelView && CameraModel != Model::ThirdGeneration)
                ChannelForm->show();
        }
        SidePanelsDocked = FourChannelServer = true;
        FirmwareHexText = info.FirmwareHexText;
        tbFullSize->setToolTip(GetLangString(378));
        tbHalfSize->setToolTip(GetLangString(379));
        tbSmallerSize->setToolTip(GetLangString(380));
        miViewModelForVormis->setEnabled(true);
    }
    DeviceInfoReceived = true;
}

void TformServer::ShowNoSignal()
{
    // The label must take the size of its text first, because centring uses its width: in a panel
    // 640 wide, a label of 200 starts at 220.
    fcLabelMessage->adjustSize();
    fcLabelMessage->move((PicturePanel->width() - fcLabelMessage->width()) / 2,
                         (PicturePanel->height() - fcLabelMessage->height()) / 2);
    fcLabelMessage->show();
    const std::filesystem::path file = platform::resolveUnder(ProgramFolder, "System\\BlackJpeg.jpg");
    QFile in(QString::fromStdString(file.string()));
    // A missing or undecodable picture file ends in an exception, and the message is already on
    // screen by then. The picture is replaced only after a successful decode.
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open " + file.string());
    const common::JpegDecodeResult picture = common::DecodeJpeg(in.readAll());
    if (!picture.ok())
        throw std::runtime_error(file.string() + ": " + picture.Error.toStdString());
    Image->setPixmap(QPixmap::fromImage(picture.Image));
}

void TformServer::ShowBlackPicture()
{
    // The pixmap takes the present size of the picture widget, so a call before the widget is laid
    // out gives a picture of that earlier size.
    QPixmap black(Image->size());
    black.fill(Qt::black);
    Image->setPixmap(black);
}

// -------------------------------------------------------- password retries

void TformServer::RetryWithPassword(uint8_t code, const QString& host, int port)
{
    // One prompt at a time: a demand that comes while a prompt is open is dropped.
    if (PasswordPromptVisible())
        return;
    // Where the refused request went: the panels keep their camera, the
    // tool bar's commands go to the connected camera.
    QString target;
    int targetPort = 0;
    switch (code) {
    case CmdReply::RegisterWritePassword:
    case CmdReply::RegisterWritePasswordAlt:
        if (!Form9903)
            return;
        target = Form9903->PanelHost;
        targetPort = Form9903->PanelPort;
        break;
    case CmdReply::Rz62Password:
        if (!SwitchForm)
            return;
        target = SwitchForm->PanelHost;
        targetPort = SwitchForm->PanelPort.toInt();
        break;
    // Pan and tilt requests come here too. They count as panel requests for the prompt's text, but
    // they go to the connected camera.
    default:
        target = ConnectedHost;
        targetPort = ConnectedPort;
        break;
    }
    // Only the camera that refused the request may ask for the password.
    const CameraEndpoint camera(target, targetPort);
    // An empty host or "0" means that no camera is set. The address is a copy made before the
    // prompt, so the password goes to the camera that asked, even if another is connected while
    // the user types.
    if (target.isEmpty() || target == "0" || !(camera == CameraEndpoint(host, port)))
        return;
    if (isPanelRequest(code)) {
        SetStatusText(QString());
        dlgPassWord->labHint->setText(GetLangString(8));
        dlgPassWord->labMsg->clear();
    }
    PasswordPromptReason = PasswordReasonSupervisor;
    const std::optional<QString> entry = ShowPasswordPrompt(camera);
    if (!entry)
        return;
    const Password password = PasswordFromText(*entry);
    if (code == CmdReply::Rz62Password) {
        // The prompt ran since the first test of this pointer, so it is tested again before use.
        if (!SwitchForm)
            return;
        SwitchForm->PanelPassword = password;
    } else {
        SupervisorPassword = password;
    }
    // The password is stored first, because the register panel's retry takes no password from this
    // call.
    SendRetry(code, password, target, targetPort);
}

void TformServer::SendRetry(uint8_t code, const Password& password, const QString& host, int port)
{
    switch (code) {
    case CmdReply::PictureSizePassword:
        udpServer->Send(host, port, BuildPictureSizeRequest(RequestedSizeCode, password));
        break;
    case CmdReply::TriggerOutputPassword:
        // The button shows what the user asked for; the camera refused it,
        // so the retry asks for the opposite of what the button shows now.
        udpServer->Send(host, port, BuildTriggerOutputRequest(!tbTriggerOut->isChecked(), password));
        SendStatusQuery(host, port);
        break;
    case CmdReply::RegisterWritePassword:
    case CmdReply::RegisterWritePasswordAlt:
        if (Form9903)
            Form9903->SendLastWriteAgain();
        break;
    case CmdReply::TriggerOutputsPassword: {
        // Buttons are toggled before their states are read, so the request carries the wanted
        // state. Each pending mark is cleared at once, so that a second refusal doesn't flip the
        // button back.
        if (PendingOutputToggle[0]) {
            tbTriggerOut->toggle();
            PendingOutputToggle[0] = false;
        }
        std::array<uint8_t, 4> states{uint8_t(tbTriggerOut->isChecked() ? 1 : 0), 0, 0, 0};
        if (ExtraToolButtons) {
            const std::array<QToolButton*, 3> extra{tbTriggout2B, tbTriggout3B, tbTriggout4B};
            // At most one extra button is flipped per retry. With only the mark for tbTriggout2B
            // set and that button off, it turns on and the second state becomes 1.
            for (size_t i = 0; i < extra.size(); ++i) {
                if (PendingOutputToggle[i + 1]) {
                    extra[i]->toggle();
                    PendingOutputToggle[i + 1] = false;
                    break;
                }
            }
            for (size_t i = 0; i < extra.size(); ++i)
                states[i + 1] = extra[i]->isChecked() ? 1 : 0;
        }
        udpServer->Send(host, port, BuildTriggerOutputsRequest(0, states, password));
        if (ExtraToolButtons)
            SendTriggerOutQuery(host, port);
        else
            SendStatusQuery(host, port);
        break;
    }
    case CmdReply::Rz62Password: {
        if (!SwitchForm)
            return;
        // The first four digits of the id are packed two to a byte: "1234" gives 0x12 and 0x34,
        // and "12" gives 0x12 and 0x00.
        const QString id = SwitchForm->RZ62IDEdit->text();
        const std::array<uint8_t, 7> frame{0x02,
                                           '#',
                                           uint8_t(digit(id, 0) << 4 | digit(id, 1)),
                                           uint8_t(digit(id, 2) << 4 | digit(id, 3)),
                                           SwitchForm->SwitchType,
                                           SwitchForm->SwitchCode,
                                           0x03};
        udpServer->Send(host, port, BuildRz62FrameRequest(frame, password));
        break;
    }
    case CmdReply::ChannelPassword:
        udpServer->Send(host, port,
                        BuildChannelSelectRequest(ChannelForm ? ChannelForm->DownChannelCode() : 0, password));
        break;
    case CmdReply::PanTiltZoomPassword: {
        // Nothing to repeat before the panel has sent a command.
        if (StoredCommand[1] != Kind::CommandRequest)
            return;
        // The password is written into a copy, so StoredCommand stays as the panel left it. From
        // byte 7 there is room for 25 bytes.
        std::array<uint8_t, 32> request = StoredCommand;
        std::copy(password.begin(), password.end(), request.begin() + kPasswordOffset);
        udpServer->Send(host, port, request);
        break;
    }
    case CmdReply::LoopingPassword:
        // The toggle comes first, so the negated value passed on is the state the button had
        // before it.
        tbLooping->toggle();
        udpServer->Send(host, port, BuildVideoLoopingRequest(!tbLooping->isChecked(), password));
        SendLoopingQuery(host, port);
        break;
    default:
        break;
    }
}

void TformServer::HandleGprsReply(std::span<const uint8_t> reply)
{
    const DatagramHeader head(reply);
    if (head.code() == Gprs::ClosedCode) {
        SetStatusText(GetLangString(556));
        return;
    }
    if (head.code() != Gprs::ClosePasswordCode || PasswordPromptVisible())
        return;
    // Only the camera the close request went to may ask for the password.
    const CameraEndpoint camera = ConnectedCamera();
    // Both conditions are tested before the prompt, and the request goes to this saved endpoint
    // even if the connection changes while the prompt is open.
    if (camera.IsEmpty() || !(camera == Sender()))
        return;
    PasswordPromptReason = PasswordReasonSupervisor;
    const std::optional<QString> entry = ShowPasswordPrompt(camera);
    if (!entry)
        return;
    SupervisorPassword = PasswordFromText(*entry);
    udpServer->Send(camera, BuildGprsRequest(Gprs::CloseConnection, SupervisorPassword));
}

}  // namespace viewer::mainwindow
