/*
 * Parses the command line, runs the main window until the event loop ends and returns the window's
 * exit code, showing an exception that gets this far instead of letting it end the process.
 */
#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/Application.h"
#include "serialsetup/TformMain.h"

int main(int argc, char** argv)
{
    // Shows exceptions that escape handlers; prompts use Qt's own dialogs.
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestro3_Setup_E"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Serial setup utility for third-generation cameras."));
    options.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("List DEVICE first in the port dialog (a device the system does not "
                                                 "list, such as a pseudo-terminal). May be given more than once."),
                                  QStringLiteral("DEVICE"));
    options.addOption(port);
    // Ends the process itself after --help or an unknown option, before a window exists.
    options.process(app);
    // Stays 0 when an exception skips the assignment below.
    int status = 0;
    try {
        serialsetup::TformMain mainWindow;
        // Set before show(), so the names are there when the window first appears.
        mainWindow.NamedPorts = options.values(port);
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
