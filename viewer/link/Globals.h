#pragma once

#include <cstdint>

#include <QString>

#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraEndpoint.h"

namespace viewer::link {

class MainWindowServices;

// Process-wide state that the main window owns and the setup dialogs and
// control panels read and write. One instance each for the whole program.

// The one main window, as the other forms see it; null until it is built.
extern MainWindowServices* formServer;

// The camera that a setup dialog, the flow-control window or a
// colour-adjustment dialog talks to.
extern QString CameraHost;
extern int CameraPort;
// 0xA1 ... 0xA6 or 0xAA; 0 until the first status reply.
extern uint8_t CameraModel;

// Zero-padded, no terminator when the password has 8 characters.
extern Password PublicPassword;
extern Password SupervisorPassword;

// Why the password prompt opens next.
enum PasswordReason : int {
    PasswordReasonPublic = 1,
    PasswordReasonSupervisor = 2,
    PasswordReasonSupervisorTriggerWarning = 3,
};
extern int PasswordPromptReason;

extern QString AlarmSoundFile;
// Seconds; 0 off; AlarmPlayRepeat plays until stopped.
extern int AlarmPlayTime;
constexpr int AlarmPlayRepeat = 10000000;

// The application's date and time formats (Qt patterns), set by the program
// entry before any form is built.
extern QString ShortDateFormat;
extern QString LongDateFormat;
extern QString ShortTimeFormat;
extern QString LongTimeFormat;

// A typed password as it travels: its first 8 bytes (Latin-1), zero-padded.
Password PasswordFromText(const QString& text);

// A setup dialog gave `camera` new passwords: they become the ones in force,
// and they belong to that camera alone.
void AdoptCameraPasswords(const CameraEndpoint& camera, const Password& publicPassword,
                          const Password& supervisorPassword);

}  // namespace viewer::link
