#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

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

// Wraps a handler of a widget's signal (a button's clicked, an edit's
// textChanged) so that an exception it throws is shown where it is thrown.
// notify() would catch it too, but Qt's widget code between the handler and
// notify() has no exception cleanups: the unwinding would leak the event
// copies Qt made on the way. Timer, socket and posted-event handlers need no
// wrapper. The handler may take the signal's arguments or none.
template <typename F>
auto guarded(F handler)
{
    return [handler = std::move(handler)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                std::invoke(handler, std::forward<decltype(args)>(args)...);
            else
                std::invoke(handler);
        } catch (const std::exception& e) {
            Application::showException(e);
        } catch (...) {
            Application::showUnknownException();
        }
    };
}

}  // namespace platform
