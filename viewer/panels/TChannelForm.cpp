#include "viewer/panels/TChannelForm.h"

#include <algorithm>

#include <QTimer>

#include "platform/Application.h"
#include "platform/ImageButton.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/panels/PanelFaces.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TForm9903.h"

namespace viewer::panels {

using namespace viewer::link;

namespace {

constexpr int kChannelGroup = 1;
// The camera needs a moment on the new input before its decoder registers
// tell that input's settings.
constexpr int kDecoderReadDelayMs = 500;

}  // namespace

TChannelForm::TChannelForm(QWidget* parent) : platform::SkinnedForm(parent)
{
    setObjectName("ChannelForm");
    setFace(ChannelPanelFace(), kFaceKey);
    const auto faces = ButtonFaces(QSize(84, 34));
    for (int i = 0; i < 4; ++i) {
        auto* button = new platform::ImageButton(this);
        button->setObjectName(QString("Channel%1fcImageBtn").arg(i + 1));
        button->setText(QString("Channel %1").arg(i + 1));
        button->setFaces(faces);
        button->setGroupIndex(kChannelGroup);
        button->move(10, 14 + 43 * i);
        connect(button, &platform::ImageButton::clicked, this,
                platform::guarded([this, button] { Channel1fcImageBtnClick(button); }));
        ChannelButtons[i] = button;
    }
    Channel1fcImageBtn = ChannelButtons[0];
    Channel2fcImageBtn = ChannelButtons[1];
    Channel3fcImageBtn = ChannelButtons[2];
    Channel4fcImageBtn = ChannelButtons[3];

    timerDecoderRead = new QTimer(this);
    timerDecoderRead->setObjectName("timerDecoderRead");
    timerDecoderRead->setSingleShot(true);
    timerDecoderRead->setInterval(kDecoderReadDelayMs);
    connect(timerDecoderRead, &QTimer::timeout, this, &TChannelForm::timerDecoderReadTimer);

    common::LoadLanguage(LangFile_, {common::LangItem::text(Channel1fcImageBtn, 495), common::LangItem::text(Channel2fcImageBtn, 496),
                             common::LangItem::text(Channel3fcImageBtn, 497), common::LangItem::text(Channel4fcImageBtn, 498)});
}

uint8_t TChannelForm::DownChannelCode() const
{
    for (size_t i = 0; i < ChannelButtons.size(); ++i)
        if (ChannelButtons[i]->isChecked())
            return ChannelCodes[i];
    return 0;
}

void TChannelForm::SetChannelDown(int index)
{
    for (int i = 0; i < 4; ++i)
        ChannelButtons[i]->setChecked(i == index);
}

void TChannelForm::SetChannelCodeDown(uint8_t code)
{
    const auto* found = std::find(ChannelCodes.begin(), ChannelCodes.end(), code);
    SetChannelDown(found == ChannelCodes.end() ? -1 : int(found - ChannelCodes.begin()));
}

void TChannelForm::Channel1fcImageBtnClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    MainWindowServices* server = formServer;
    if (!server)
        return;
    // Built in the main window's buffer, as its other commands are.
    const Datagram command = BuildChannelSelectRequest(DownChannelCode(), SupervisorPassword);
    std::fill_n(server->IoBuffer.begin(), kBlockSize, 0);
    std::copy(command.begin(), command.end(), server->IoBuffer.begin());
    server->HideNoSignal();
    // Before any camera is connected there is nobody to tell.
    server->ViewingSocket().Send(server->ConnectedCamera(), std::span(server->IoBuffer).first(kBlockSize));
    // A timer rather than a wait: clicks and replies during the delay run as
    // usual, and a second click only pushes the read back.
    if (Form9903 && Form9903->isVisible())
        timerDecoderRead->start();
}

void TChannelForm::timerDecoderReadTimer()
{
    // The decoder panel may have closed meanwhile; then there is nothing to
    // show the settings in.
    if (Form9903 && Form9903->isVisible())
        Form9903->ReadAllRegisters();
}

}  // namespace viewer::panels
