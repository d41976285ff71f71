/*
 * Defines the program-wide state and the two helpers that turn typed text into a password and put
 * new passwords in force.
 */
#include "viewer/link/Globals.h"

#include "platform/Latin1.h"
#include "viewer/link/CameraSocket.h"

namespace viewer::link {

MainWindowServices* formServer = nullptr;

QString CameraHost;
int CameraPort = 0;
uint8_t CameraModel = 0;

Password PublicPassword{};
Password SupervisorPassword{};
// Zero is none of the PasswordReason values.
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

void AdoptCameraPasswords(const CameraEndpoint& camera, const Password& publicPassword,
                          const Password& supervisorPassword)
{
    // The globals hold one pair for the whole program, while the grants tie both passwords to this
    // endpoint, so the two must be updated together.
    PublicPassword = publicPassword;
    SupervisorPassword = supervisorPassword;
    CameraPasswords::Grant(camera, publicPassword);
    CameraPasswords::Grant(camera, supervisorPassword);
}

}  // namespace viewer::link
