#include <QCoreApplication>

#include "platform/Application.h"
#include "serialsetup/TformMain.h"

int main(int argc, char** argv)
{
    // Shows exceptions that escape handlers; prompts use Qt's own dialogs.
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestro3_Setup_E"));
    int status = 0;
    try {
        serialsetup::TformMain mainWindow;
        mainWindow.show();
        app.exec();
        status = mainWindow.exitCode();
    } catch (const std::exception& e) {
        platform::Application::showException(e);
    } catch (...) {
        platform::Application::showUnknownException();
    }
    return status;
}
