#include <exception>

#include "platform/Application.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TFormTriggerStatus.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormAbout.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TFormTestYUV.h"
#include "viewer/panels/TSwitchForm.h"

using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

int main(int argc, char** argv)
{
    LongTimeFormat = ShortTimeFormat = "hh:mm:ss";
    LongDateFormat = ShortDateFormat = "yyyy/MM/dd";

    // Shows exceptions that escape handlers; prompts use Qt's own dialogs
    // (the interaction seam's default).
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName("Kestro_AP");
    TformServer* mainWindow = nullptr;
    try {
        // The forms in the order the rest of the viewer expects them. The
        // motion warning, the recording browser, the folder settings and the
        // file splitter join with their own parts.
        mainWindow = new TformServer;  // becomes formServer once whole
        SwitchForm = new TSwitchForm;
        ChannelForm = new TChannelForm;
        Form9903 = new TForm9903;
        FormTriggerStatus = new TFormTriggerStatus;
        FormDuskhare = new TFormDuskhare;
        FormTestYUV = new TFormTestYUV;
        FormAbout = new TFormAbout;
        dlgMotionWarn = new TdlgMotionWarn;
        mainWindow->show();
        app.exec();
    } catch (const std::exception& e) {
        platform::Application::showException(e);
    } catch (...) {
        platform::Application::showUnknownException();
    }

    // The main window goes last: the panels reach it to the end.
    delete dlgMotionWarn;
    delete FormAbout;
    delete FormTestYUV;
    delete FormDuskhare;
    delete FormTriggerStatus;
    delete Form9903;
    delete ChannelForm;
    delete SwitchForm;
    delete mainWindow;
    return 0;
}
