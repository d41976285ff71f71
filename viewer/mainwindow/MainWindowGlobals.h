#pragma once

#include <memory>

namespace platform {
class Marker;
}

namespace viewer::mainwindow {

class TdlgPassWord;
class TFormTriggerStatus;

// The one password prompt, built with the main window. Other forms reach it
// through the main-window services.
extern TdlgPassWord* dlgPassWord;

// The marker of the first running viewer, and the marker that reserves the
// viewing socket's local port. Held until the main window closes.
extern std::unique_ptr<platform::Marker> InstanceMutex;
extern std::unique_ptr<platform::Marker> PortMutex;

// The empty trigger-status window that the start-up creates.
extern TFormTriggerStatus* FormTriggerStatus;

}  // namespace viewer::mainwindow
