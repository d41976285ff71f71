// The commands that the main window's tool bar sends straight to the camera
// it shows: picture size, trigger outputs, video-out looping, the close of
// a GPRS camera's connection, the RZ62 menu, and the switch commands of the
// recording controls.

#include <algorithm>
#include <array>

#include <QAction>
#include <QToolButton>

#include "platform/Application.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraModel.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

namespace viewer::mainwindow {

using namespace viewer::link;
using namespace viewer::panels;

namespace {

// Decides how a trigger click is sent: these models take all four output states in one datagram,
// the others a plain on or off for the first output.
bool hasFourOutputs(uint8_t model)
{
    return model == Model::ThirdGeneration || model == Model::VideoServer;
}

// Gives the byte that the four-output datagram carries for one button: 1 when down, 0 when up.
uint8_t state(const QToolButton* button)
{
    return button->isChecked() ? 1 : 0;
}

}  // namespace

// Needs the buttons and actions to exist already, and must run only once: Qt would keep a second
// set of lambda connections too, and one click would then send its command twice.
void TformServer::WireCommands()
{
    // The three size buttons share one handler, so each lambda keeps its own copy of the pointer
    // to tell it which button was clicked.
    for (QToolButton* b : {tbFullSize, tbHalfSize, tbSmallerSize})
        connect(b, &QToolButton::clicked, this, platform::guarded([this, b] { tbGetImageClick(b); }));
    connect(tbTriggerOut, &QToolButton::clicked, this, platform::guarded([this] { tbTriggerOutClick(); }));
    connect(tbTriggout2B, &QToolButton::clicked, this, platform::guarded([this] { tbTriggout2BClick(); }));
    connect(tbTriggout3B, &QToolButton::clicked, this, platform::guarded([this] { tbTriggout3BClick(); }));
    connect(tbTriggout4B, &QToolButton::clicked, this, platform::guarded([this] { tbTriggout4BClick(); }));
    connect(tbLooping, &QToolButton::clicked, this, platform::guarded([this] { tbLoopingClick(); }));
    connect(tbCloseConnect, &QToolButton::clicked, this, platform::guarded([this] { tbCloseConnectClick(); }));
    connect(mmRZ62Func, &QAction::triggered, this, platform::guarded([this] { mmRZ62FuncClick(); }));

    connect(mmCameraSetting, &QAction::triggered, this, platform::guarded([this] { mmCameraSettingClick(); }));
    connect(tbSetup, &QToolButton::clicked, this, platform::guarded([this] { tbSetupClick(); }));
    connect(pmChangeSetting, &QAction::triggered, this, platform::guarded([this] { pmChangeSettingClick(); }));
    pmChangeSetting->setVisible(false);
    connect(mmFlowControl, &QAction::triggered, this, platform::guarded([this] { mmFlowControlClick(); }));
    connect(mmColorAdjust, &QAction::triggered, this, platform::guarded([this] { mmColorAdjustClick(); }));
    // The flow-control window is offered whenever the camera's settings are.
    mmFlowControl->setEnabled(mmCameraSetting->isEnabled());
    // The signal reports later changes only, which is why the present state is copied first.
    connect(mmCameraSetting, &QAction::enabledChanged, mmFlowControl, &QAction::setEnabled);
}

// Sends through the viewing socket to the connected camera; nothing before
// a camera was chosen.
void TformServer::SendToCamera(const Datagram& request)
{
    udpServer->Send(ConnectedCamera(), request);
}

// ------------------------------------------------------------ picture size

void TformServer::tbGetImageClick(QObject* Sender)
{
    if (AlarmMode)
        return;
    // The codes are characters, not numbers: half size is sent as '1', which is 0x31.
    const std::array<std::pair<QObject*, char>, 3> sizes{
        {{tbFullSize, '0'}, {tbHalfSize, '1'}, {tbSmallerSize, '2'}}};
    const auto* size = std::find_if(sizes.begin(), sizes.end(), [Sender](const auto& s) { return s.first == Sender; });
    if (size == sizes.end())
        return;
    // An AVI file keeps one picture size from its first frame.
    if (IsRecording && UseAviFormat)
        return;
    // Both codes and the skip flag are set only once every early return is past, so a refused
    // click leaves them as they were.
    SizeCode = RequestedSizeCode = size->second;
    SkipNextPicture = true;
    SendToCamera(BuildPictureSizeRequest(size->second, SupervisorPassword));
}

// --------------------------------------------------------- trigger outputs

void TformServer::tbTriggerOutClick()
{
    // A checkable button has already changed by the time clicked arrives, so it is put back up
    // here. setChecked does not emit clicked, so the handler is not entered again.
    if (!LoggedIn) {
        tbTriggerOut->setChecked(false);
        return;
    }
    const bool down = tbTriggerOut->isChecked();
    if (hasFourOutputs(CameraModel)) {
        SetStatusText(GetLangString(down ? 177 : 178));
        SendOutputStates();
    } else {
        SendToCamera(BuildTriggerOutputRequest(down, SupervisorPassword));
    }
    // The query goes out after the command, and ExtraToolButtons decides which of the two queries
    // is used.
    if (ExtraToolButtons)
        SendTriggerOutQuery(ConnectedHost, ConnectedPort);
    else
        SendStatusQuery(ConnectedHost, ConnectedPort);
    // Slot 0 belongs to this button; tbTriggoutClick marks slots 1 to 3 for the others.
    PendingOutputToggle[0] = true;
}

// Reads all four buttons on each call, so changing one output also sends the other three as their
// buttons stand. With the first and third down the states are 1, 0, 1, 0.
void TformServer::SendOutputStates()
{
    // Byte 5 stays zero: these cameras read the states alone.
    SendToCamera(BuildTriggerOutputsRequest(
        0, {state(tbTriggerOut), state(tbTriggout2B), state(tbTriggout3B), state(tbTriggout4B)}, SupervisorPassword));
}

// Serves the second to fourth outputs, with output as a zero-based index that must be 1 to 3. An
// index of 0 would find tbTriggerOut but pick text 391 or 392, outside the range meant here.
void TformServer::tbTriggoutClick(int output)
{
    const std::array<QToolButton*, 4> buttons{tbTriggerOut, tbTriggout2B, tbTriggout3B, tbTriggout4B};
    QToolButton* button = buttons[static_cast<size_t>(output)];
    if (!LoggedIn) {
        button->setChecked(false);
        return;
    }
    // Other models get no output command from this click, only the query below.
    if (hasFourOutputs(CameraModel)) {
        // 393/394 for 2B down/up, then 395/396 and 397/398.
        SetStatusText(GetLangString(393 + 2 * (output - 1) + (button->isChecked() ? 0 : 1)));
        SendOutputStates();
    }
    SendTriggerOutQuery(ConnectedHost, ConnectedPort);
    PendingOutputToggle[static_cast<size_t>(output)] = true;
}

// The number in the button's name is one more than the index passed, because index 0 is
// tbTriggerOut.
void TformServer::tbTriggout2BClick()
{
    tbTriggoutClick(1);
}

void TformServer::tbTriggout3BClick()
{
    tbTriggoutClick(2);
}

void TformServer::tbTriggout4BClick()
{
    tbTriggoutClick(3);
}

// ----------------------------------------------------------------- looping

void TformServer::tbLoopingClick()
{
    if (!LoggedIn) {
        tbLooping->setChecked(false);
        return;
    }
    // Down means looping: the camera's byte says "stopped".
    if (CameraModel == Model::VideoServer)
        SendToCamera(BuildVideoLoopingRequest(!tbLooping->isChecked(), SupervisorPassword));
    // Asked whatever the model, even when no looping command was sent.
    SendLoopingQuery(ConnectedHost, ConnectedPort);
}

// ------------------------------------------------------ recording switches

void TformServer::SendSwitchCommand(const QString& host, int kind)
{
    Datagram request;
    // Kinds 1 to 6 come in pairs, the odd one passing true and the even one false: 3 builds a
    // trigger output request with true, 4 the same with false. Kind 7 stands alone, and any other
    // kind sends nothing.
    switch (kind) {
    case 1:
    case 2:
        request = BuildTriggerInputRequest(kind == 1, SupervisorPassword);
        break;
    case 3:
    case 4:
        request = BuildTriggerOutputRequest(kind == 3, SupervisorPassword);
        break;
    case 5:
    case 6:
        request = BuildMotionDetectionRequest(kind == 5, SupervisorPassword);
        break;
    case 7:
        request = BuildStopAlarmPicturesRequest(SupervisorPassword);
        break;
    default:
        return;
    }
    // At the port of the camera the window talks to, where the viewing
    // socket's commands go.
    if (host.isEmpty() || host == "0")
        return;
    // The host is the caller's choice, while the port is that of the connected camera. The "0"
    // turned away above is what ConnectedHost holds after a camera has been left.
    udpServer->Send(host, ConnectedPort, request);
}

// ------------------------------------------------------- GPRS and RZ62

void TformServer::tbCloseConnectClick()
{
    // Sent without a LoggedIn check, and the window's own login state is left as it is.
    SendToCamera(BuildGprsRequest(Gprs::CloseConnection, SupervisorPassword));
}

void TformServer::mmRZ62FuncClick()
{
    if (SwitchForm) {
        // All flags are cleared before the first request, so the whole set counts as outstanding.
        // ConnectToRow does the reverse and fills them with true when another camera is chosen.
        SwitchForm->BlockReceived.fill(false);
        for (uint8_t block = 0; block < TSwitchForm::BlockCount; ++block)
            SwitchForm->RequestNameBlock(block);
    }
    // Shown even when there is no switch panel and nothing was requested.
    SetStatusText(GetLangString(557));
}

}  // namespace viewer::mainwindow
