#include "platform/Widgets.h"

#include <QFocusEvent>
#include <QObject>
#include <QWidget>

#include "platform/Application.h"

namespace platform {

namespace {

class ExitFilter : public QObject {
public:
    ExitFilter(QWidget* control, std::function<void()> handler)
        : QObject(control), m_handler(guarded(std::move(handler)))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && isUserFocusOut(event))
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

}  // namespace

bool isUserFocusOut(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void onExit(QWidget* control, std::function<void()> handler)
{
    control->installEventFilter(new ExitFilter(control, std::move(handler)));
}

}  // namespace platform
