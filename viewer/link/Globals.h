#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QString>

#include "viewer/link/CameraDatagram.h"

namespace platform {
class Marker;
}

namespace viewer {

class TformServer;
class TdlgPassWord;
class TSwitchForm;
class TChannelForm;
class TForm9903;
class TFormDuskhare;
class TFormTestYUV;
class TFormAbout;
class TFormTriggerStatus;
struct AviWriterRecord;

// Process-wide state that the main window owns and the setup dialogs and
// control panels read and write. One instance each for the whole program.

extern TformServer* formServer;
extern TdlgPassWord* dlgPassWord;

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

// The running main-window AVI recording; null when none.
extern AviWriterRecord* AviWriter;

// The marker of the first running viewer, and the marker that reserves the
// viewing socket's local port. Held until the main window closes.
extern std::unique_ptr<platform::Marker> InstanceMutex;
extern std::unique_ptr<platform::Marker> PortMutex;

// The forms that the start-up creates and that live as long as the program.
extern TSwitchForm* SwitchForm;
extern TChannelForm* ChannelForm;
extern TForm9903* Form9903;
extern TFormTriggerStatus* FormTriggerStatus;
extern TFormDuskhare* FormDuskhare;
extern TFormTestYUV* FormTestYUV;
extern TFormAbout* FormAbout;

// The application's date and time formats (Qt patterns), set by the program
// entry before any form is built.
extern QString ShortDateFormat;
extern QString LongDateFormat;
extern QString ShortTimeFormat;
extern QString LongTimeFormat;

// A typed password as it travels: its first 8 bytes (Latin-1), zero-padded.
Password PasswordFromText(const QString& text);

}  // namespace viewer
