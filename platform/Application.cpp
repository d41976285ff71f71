/*
 * Keeps an exception that leaves an event handler from ending the event loop: notify() catches it,
 * and the two show functions turn it into an error box through showError(), which swallows
 * whatever the box itself throws.
 */
#include "platform/Application.h"

#include "platform/Interaction.h"

namespace platform {

namespace {

void showError(const QString& text)
{
    // Nothing may escape from here: notify() has no caller left to catch it.
    try {
        interaction().messageBox(QApplication::activeWindow(), text,
                                 QGuiApplication::applicationDisplayName(), Buttons::Ok,
                                 Icon::Error);
    } catch (...) {
    }
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showUnknownException();
    }
    // Reached only after a throw: the event then counts as not handled.
    return false;
}

void Application::showException(const std::exception& e)
{
    showError(QString::fromUtf8(e.what()));
}

void Application::showUnknownException()
{
    showError(QStringLiteral("An unexpected error occurred."));
}

}  // namespace platform
