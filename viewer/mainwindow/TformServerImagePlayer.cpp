// The play menu: the image-data player and, from it, the file splitter.

#include "platform/Interaction.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/recording/TFrmFilesplit.h"
#include "viewer/recording/TformPlay.h"

namespace viewer::mainwindow {

void TformServer::mmPlayImageClick()
{
    if (!FrmFilesplit)
        FrmFilesplit = new recording::TFrmFilesplit(this, RecordFolder);
    FrmFilesplit->SetRecordFolder(RecordFolder);
    IgnoreTraffic = true;
    // Traffic flows again however the player ends.
    struct Resume {
        bool& flag;
        ~Resume() { flag = false; }
    } resume{IgnoreTraffic};
    recording::TformPlay player(this, RecordFolder, FrmFilesplit);
    platform::interaction().execModal(&player);
}

void TformServer::ToolButton2Click()
{
    mmPlayImageClick();
}

}  // namespace viewer::mainwindow
