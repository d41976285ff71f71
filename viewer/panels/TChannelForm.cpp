#include "viewer/panels/TChannelForm.h"

#include <algorithm>

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/UdpSocket.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::panels {

using namespace viewer::link;

TChannelForm::TChannelForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("ChannelForm");
    resize(104, 190);
    auto* column = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("Channel%1fcImageBtn").arg(i + 1));
        button->setText(QString("Channel %1").arg(i + 1));
        button->setCheckable(true);
        // A radio group without a button down at first.
        connect(button, &QToolButton::clicked, this, platform::guarded([this, i] {
                    SetChannelDown(i);
                    Channel1fcImageBtnClick(ChannelButtons[i]);
                }));
        column->addWidget(button);
        ChannelButtons[i] = button;
    }
    Channel1fcImageBtn = ChannelButtons[0];
    Channel2fcImageBtn = ChannelButtons[1];
    Channel3fcImageBtn = ChannelButtons[2];
    Channel4fcImageBtn = ChannelButtons[3];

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
    platform::UdpSocket& socket = server->ViewingSocket();
    // Before any camera is connected there is nobody to tell.
    if (!socket.remoteHost().isEmpty())
        socket.sendBuffer(server->IoBuffer.data(), kBlockSize);
}

}  // namespace viewer::panels
