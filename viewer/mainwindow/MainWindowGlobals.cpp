/*
 * Defines four process-wide pointers that start out null; only the two markers are owning
 * pointers.
 */
#include "viewer/mainwindow/MainWindowGlobals.h"

#include "platform/Marker.h"

namespace viewer::mainwindow {

TdlgPassWord* dlgPassWord = nullptr;
std::unique_ptr<platform::Marker> InstanceMutex;
std::unique_ptr<platform::Marker> PortMutex;
TFormTriggerStatus* FormTriggerStatus = nullptr;

}  // namespace viewer::mainwindow
