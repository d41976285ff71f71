#pragma once

#include <QApplication>

namespace platform {

// The application object: an exception that escapes an event handler is
// shown through the interaction seam and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of an exception that escaped a handler.
    static void showException(const std::exception& e);
    static void showUnknownException();
};

}  // namespace platform
