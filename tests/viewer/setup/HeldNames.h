#pragma once

// Host names that a test answers itself, when it likes, as a slow name
// server would: a lookup of a held name waits until the test answers it.
// Other names go to the system as usual.

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/PumpedWait.h"
#include "platform/Resolver.h"
#include "tests/support/FakeCamera.h"

namespace testsupport {

class HeldNames {
public:
    explicit HeldNames(QStringList names) : m_names(std::move(names))
    {
        platform::SetLookupHookForTests([this](const QString& name, const platform::HostResolver::Done& answer) {
            if (!m_names.contains(name, Qt::CaseInsensitive))
                return false;
            m_waiting.push_back({name, answer});
            ++m_asked;
            if (m_meanwhile) {
                for (std::function<void()>& step : *m_meanwhile)
                    QTimer::singleShot(0, qApp, std::move(step));
                QTimer::singleShot(0, qApp, [this, address = m_address] {
                    answerAll(address);
                    m_answered = true;
                });
                m_meanwhile.reset();
            }
            return true;
        });
    }
    ~HeldNames() { platform::SetLookupHookForTests(nullptr); }
    HeldNames(const HeldNames&) = delete;
    HeldNames& operator=(const HeldNames&) = delete;

    // Lookups of held names asked for so far.
    int asked() const { return m_asked; }

    // The next time a held name is asked for, runs each of `meanwhile` as
    // an event of its own, as clicks that come while the program waits
    // would come, and then answers every waiting lookup with `address`.
    void whileAsked(std::vector<std::function<void()>> meanwhile, const QString& address)
    {
        m_meanwhile = std::move(meanwhile);
        m_address = address;
        m_answered = false;
    }
    // Whether the answer of whileAsked has gone out.
    bool answered() const { return m_answered; }

private:
    // Answers every lookup still waiting: found at the dotted `address`.
    void answerAll(const QString& address)
    {
        std::vector<Waiting> waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const Waiting& w : waiting)
            w.answer({true, w.name, address});
    }

    struct Waiting {
        QString name;
        platform::HostResolver::Done answer;
    };
    QStringList m_names;
    std::vector<Waiting> m_waiting;
    int m_asked = 0;
    std::optional<std::vector<std::function<void()>>> m_meanwhile;
    QString m_address;
    bool m_answered = false;
};

// Returns once every datagram sent to `camera` before the call has reached
// it: the camera sends itself a probe, which loopback queues behind them.
inline bool Settled(FakeCamera& camera)
{
    const Bytes probe{0xEE};
    camera.sendTo(camera.address(), camera.port(), probe);
    return platform::pumpUntil([&] {
        const auto all = camera.received();
        return std::any_of(all.begin(), all.end(), [&](const ReceivedDatagram& d) { return d.data == probe; });
    }, 5000);
}

}  // namespace testsupport
