// What the video-server setup dialogs ask of the main window.

#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"

namespace viewer::mainwindow {

void TformServer::SelectVideoChannel(int index)
{
    using viewer::panels::ChannelForm;
    if (!ChannelForm)
        return;
    ChannelForm->SetChannelDown(index);
    ChannelForm->Channel1fcImageBtnClick(nullptr);
}

}  // namespace viewer::mainwindow
