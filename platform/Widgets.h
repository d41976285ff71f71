#pragma once

#include <functional>

#include <QLabel>
#include <QPoint>
#include <QString>

class QEvent;
class QWidget;

namespace platform {

// Names a component after the form's design, so that handlers, tests and
// style sheets find it by that name.
template <class W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A label that never takes its text for markup: texts may come from cameras
// or the language file.
inline QLabel* plainLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Whether a focus-out is the user leaving the control. Losing the focus
// because a message box or another window took over is not.
bool isUserFocusOut(const QEvent* event);

// Runs `handler` each time the user leaves `control` (the forms' OnExit). The
// handler runs as an event handler: an exception it throws is shown.
void onExit(QWidget* control, std::function<void()> handler);

// Keeps a window at least as wide as its title bar needs to show its title
// whole: the title in bold, the bar's icon and its buttons. Call it once the
// title is set; a window whose layout fixes its size is widened through the
// layout.
void keepTitleShown(QWidget* window);

// Moves a top-level window so that its frame's top left corner is at
// `frameTopLeft`, or as near to it as keeps the whole frame, title bar
// included, inside the available area of the screen it lands on. A window
// shown a moment ago may not have its frame yet: `framedLike`, a window of
// the same kind already framed, tells how large the frame will be.
void moveInsideScreen(QWidget* window, QPoint frameTopLeft, const QWidget* framedLike = nullptr);

}  // namespace platform
