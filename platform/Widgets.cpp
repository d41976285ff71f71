#include "platform/Widgets.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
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

void keepTitleShown(QWidget* window)
{
    // What a window manager puts beside the title: the window's icon and up
    // to three buttons, with their gaps; a centred title keeps the widest of
    // the two sides free on both.
    constexpr int kTitleBarExtras = 150;
    QFont bold = window->font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kTitleBarExtras;
    QLayout* layout = window->layout();
    if (!layout || layout->sizeConstraint() != QLayout::SetFixedSize) {
        window->setMinimumWidth(std::max(window->minimumWidth(), need));
        return;
    }
    // A fixed-size layout sets the window's size from its contents alone: a
    // blank row as wide as the title is one of them.
    const QMargins margins = layout->contentsMargins();
    auto* row = new QSpacerItem(need - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* box = qobject_cast<QBoxLayout*>(layout);
    if (box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop))
        box->addSpacerItem(row);
    else if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(row, grid->rowCount(), 0, 1, grid->columnCount());
    else
        delete row;
}

namespace {

QMargins frameMargins(const QWidget* window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

}  // namespace

void moveInsideScreen(QWidget* window, QPoint frameTopLeft, const QWidget* framedLike)
{
    // Just after its first show the window manager has not framed the
    // window yet: its frame will be the like of `framedLike`'s.
    QMargins margins = frameMargins(window);
    if (margins.isNull() && framedLike)
        margins = frameMargins(framedLike);
    QRect frame(frameTopLeft, window->size().grownBy(margins));
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // A frame larger than the area keeps its top left corner in view.
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    // Placed by its inside: where a frame not yet known would go is up to
    // the window manager, which may put the title bar off the screen.
    window->setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), window->size()));
}

}  // namespace platform
