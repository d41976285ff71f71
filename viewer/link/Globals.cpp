#include "viewer/link/Globals.h"

#include "platform/Latin1.h"

namespace viewer::link {

MainWindowServices* formServer = nullptr;

QString CameraHost;
int CameraPort = 0;
uint8_t CameraModel = 0;

Password PublicPassword{};
Password SupervisorPassword{};
int PasswordPromptReason = 0;

QString AlarmSoundFile;
int AlarmPlayTime = 0;

QString ShortDateFormat;
QString LongDateFormat;
QString ShortTimeFormat;
QString LongTimeFormat;

Password PasswordFromText(const QString& text)
{
    return MakePassword(platform::toLatin1(text));
}

}  // namespace viewer::link
