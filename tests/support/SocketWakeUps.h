#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace testsupport {

// Counts the socket activations the GUI thread handles while it lives: a
// port left open on a hung-up device is woken for the same condition
// thousands of times a second, an idle one hardly at all.
class SocketWakeUps : public QObject {
public:
    SocketWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    ~SocketWakeUps() override { QCoreApplication::instance()->removeEventFilter(this); }
    SocketWakeUps(const SocketWakeUps&) = delete;
    SocketWakeUps& operator=(const SocketWakeUps&) = delete;

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_count += event->type() == QEvent::SockAct;
        return false;
    }

private:
    int m_count = 0;
};

}  // namespace testsupport
