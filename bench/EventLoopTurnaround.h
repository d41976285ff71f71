#pragma once

// What the viewer benchmarks share of the event loop: how late a queued call
// runs on it, and running it for a while.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace bench {

// Posts a call to the window's event loop every 10 ms from a thread of its
// own and records how late each runs: the loop's turnaround.
class Turnaround {
public:
    explicit Turnaround(QObject* target) : m_target(target)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const auto posted = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    m_target,
                    [this, posted] {
                        const auto late = std::chrono::steady_clock::now() - posted;
                        if (m_recording)
                            m_delays.push_back(std::chrono::duration<double, std::milli>(late).count());
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~Turnaround()
    {
        m_stop = true;
        m_thread.join();
    }
    void start()
    {
        m_delays.clear();
        m_recording = true;
    }
    // The p99 and the longest since start(), in ms.
    std::pair<double, double> stop()
    {
        m_recording = false;
        if (m_delays.empty())
            return {0, 0};
        std::sort(m_delays.begin(), m_delays.end());
        return {m_delays[std::min(m_delays.size() - 1, m_delays.size() * 99 / 100)], m_delays.back()};
    }

private:
    QObject* m_target;
    std::vector<double> m_delays;  // the loop's thread only
    bool m_recording = false;      // the loop's thread only
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace bench
