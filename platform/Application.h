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

namespace detail {

template <typename F, typename... Args>
void callGuarded(const F& handler, Args&&... args)
{
    try {
        if constexpr (std::is_invocable_v<const F&, Args...>)
            std::invoke(handler, std::forward<Args>(args)...);
        else
            std::invoke(handler);
    } catch (const std::exception& e) {
        Application::showException(e);
    } catch (...) {
        Application::showUnknownException();
    }
}

}  // namespace detail

// Wraps a handler of a widget's signal (a button's clicked, an edit's
// textChanged) so that an exception it throws is shown where it is thrown.
// notify() would catch it too, but Qt's widget code between the handler and
// notify() has no exception cleanups: the unwinding would leak the event
// copies Qt made on the way. Timer, socket and posted-event handlers need no
// wrapper. The handler may take the signal's arguments or none.
//
// Qt learns how many of the signal's arguments a slot takes by asking
// whether it can be called with them: the wrapper answers in its constraint
// and its declared return type, never through its body. The call itself is
// made in a template of its own, whose body clang checks only when it is
// called (the body of a generic lambda it checks where the lambda is made).
template <typename F>
auto guarded(F handler)
{
    return [handler = std::move(handler)]<typename... Args>(Args&&... args) -> void
        requires std::is_invocable_v<const F&, Args...> || std::is_invocable_v<const F&>
    {
        detail::callGuarded(handler, std::forward<Args>(args)...);
    };
}

}  // namespace platform
