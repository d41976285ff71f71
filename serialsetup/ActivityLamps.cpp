/*
 * Stores only the time of the last activity per line and works out each lamp from it when asked,
 * so callers must pass times of one clock throughout.
 */
#include "serialsetup/ActivityLamps.h"

namespace serialsetup {

void ActivityLamps::setMonitoring(bool on)
{
    m_monitoring = on;
    m_last = {};
}

void ActivityLamps::activity(Line line, Clock::time_point now)
{
    if (m_monitoring)
        m_last[size_t(line)] = now;
}

bool ActivityLamps::lit(Line line, Clock::time_point now) const
{
    const auto& last = m_last[size_t(line)];
    // Exactly 100 ms after the activity the lamp is already dark, which is the moment nextChange
    // names.
    return m_monitoring && last && now >= *last && now - *last < kLitTime;
}

std::optional<ActivityLamps::Clock::time_point> ActivityLamps::nextChange(Clock::time_point now) const
{
    std::optional<Clock::time_point> next;
    for (size_t i = 0; i < m_last.size(); ++i) {
        if (!lit(Line(i), now))
            continue;
        const auto dark = *m_last[i] + kLitTime;
        if (!next || dark < *next)
            next = dark;
    }
    return next;
}

}  // namespace serialsetup
