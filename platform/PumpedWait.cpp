#include "platform/PumpedWait.h"

#include <atomic>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

std::atomic<bool> g_terminating{false};

// The longest the loop sleeps before `done` is looked at again, for
// conditions that change without an event (a flag set by another thread).
constexpr int kSliceMs = 20;

bool pump(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    // The timer only wakes the loop; each wake-up returns from
    // processEvents so the deadline and the condition are checked again.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    bool pumped = false;
    while (true) {
        if (done && done())
            return true;
        if (g_terminating.load())
            return false;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0) {
            if (pumped)
                return false;
            // Even a wait of no time handles what is already pending.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            wake.start(static_cast<int>(std::min<qint64>(remaining, kSliceMs)));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        pumped = true;
    }
}

}  // namespace

void pumpFor(int ms)
{
    pump(nullptr, ms);
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    return pump(done, timeoutMs);
}

void requestTerminate()
{
    g_terminating.store(true);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
        dispatcher->wakeUp();
    // Only a running loop can be told to quit; asking when none runs would
    // make the next modal loop return at once.
    if (QThread::currentThread() == app->thread() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
}

bool terminating()
{
    return g_terminating.load();
}

void clearTerminate()
{
    g_terminating.store(false);
}

}  // namespace platform
