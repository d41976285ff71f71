// The main window's way into the recording browser.
#include "viewer/mainwindow/TformServer.h"

#include "viewer/recording/TFormPlayer.h"

namespace viewer::mainwindow {

void TformServer::VormisPlayer1Click()
{
    // Made once and kept: its compressor choice and folder outlive hiding.
    if (!FormPlayer) {
        FormPlayer = new recording::TFormPlayer(this, RecordFolder);
        const QRect frame = geometry();
        FormPlayer->move(frame.center() - FormPlayer->rect().center());
    }
    FormPlayer->show();
    FormPlayer->raise();
    FormPlayer->activateWindow();
}

}  // namespace viewer::mainwindow
