#include "viewer/link/Globals.h"

#include "platform/Latin1.h"
#include "platform/Marker.h"

namespace viewer {

TformServer* formServer = nullptr;
TdlgPassWord* dlgPassWord = nullptr;

QString CameraHost;
int CameraPort = 0;
uint8_t CameraModel = 0;

Password PublicPassword{};
Password SupervisorPassword{};
int PasswordPromptReason = 0;

QString AlarmSoundFile;
int AlarmPlayTime = 0;

AviWriterRecord* AviWriter = nullptr;

std::unique_ptr<platform::Marker> InstanceMutex;
std::unique_ptr<platform::Marker> PortMutex;

TSwitchForm* SwitchForm = nullptr;
TChannelForm* ChannelForm = nullptr;
TForm9903* Form9903 = nullptr;
TFormTriggerStatus* FormTriggerStatus = nullptr;
TFormDuskhare* FormDuskhare = nullptr;
TFormTestYUV* FormTestYUV = nullptr;
TFormAbout* FormAbout = nullptr;

QString ShortDateFormat;
QString LongDateFormat;
QString ShortTimeFormat;
QString LongTimeFormat;

Password PasswordFromText(const QString& text)
{
    return MakePassword(platform::toLatin1(text));
}

}  // namespace viewer
