// Handlers that the dispatcher and the lists already call and that the
// command replies, the picture pull, the directory client, the site list
// and the PC alarm fill in.

#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/TformServer.h"

namespace viewer::mainwindow {

using namespace viewer::link;

void TformServer::StartPcAlarm()
{
    AlarmSoundCountdown = AlarmPlayTime;
}

}  // namespace viewer::mainwindow
