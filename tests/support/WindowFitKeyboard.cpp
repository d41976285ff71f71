// Tab order and labels of a window, as the keyboard and a screen reader meet
// them.

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include "tests/support/WindowFit.h"
#include "tests/support/WindowFitParts.h"

namespace testsupport {

namespace {

// Part of a compound control (the edit of a combo box or spin box): the
// control itself stands for it.
bool insideCompound(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

bool takesTab(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy() && !insideCompound(w);
}

bool isField(const QWidget* w)
{
    if (insideCompound(w) || qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Whether the eye reads `second` before `first`: it lies above it, or on the
// same row to its left.
bool readBefore(const QRect& second, const QRect& first)
{
    if (second.bottom() < first.top())
        return true;
    const bool sameRow = second.top() <= first.bottom() && first.top() <= second.bottom();
    return sameRow && second.right() < first.left();
}

}  // namespace

QStringList keyboardFaults(QWidget* window)
{
    QStringList faults;
    // The Tab chain from the first control that takes Tab, round once.
    std::vector<QWidget*> chain;
    QWidget* start = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (takesTab(w, window)) {
            start = w;
            break;
        }
    if (start) {
        QWidget* w = start;
        do {
            if (takesTab(w, window))
                chain.push_back(w);
            w = w->nextInFocusChain();
        } while (w && w != start && chain.size() < 1000);
    }
    for (size_t i = 1; i < chain.size(); ++i) {
        const auto [from, to] = fit::branches(chain[i - 1], chain[i]);
        if (from == to)
            continue;
        if (readBefore(inWindow(to, window), inWindow(from, window)))
            faults << QString("Tab goes from %1 back to %2").arg(fit::nameOf(chain[i - 1]), fit::nameOf(chain[i]));
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !isField(w))
            continue;
        bool named = !w->accessibleName().isEmpty();
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == w && label->isVisible())
                named = true;
        if (!named)
            faults << QString("%1: no label names it").arg(fit::nameOf(w));
    }
    return faults;
}

}  // namespace testsupport
