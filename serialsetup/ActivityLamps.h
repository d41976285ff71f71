#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace serialsetup {

// The TxD and RxD lamps of a picture window: each lights when its line
// carries bytes and goes dark once the line was idle for kLitTime. The
// caller reports activity and asks with its own clock, so a window's timer
// and a test step it alike.
class ActivityLamps {
public:
    using Clock = std::chrono::steady_clock;
    enum class Line { TxD, RxD };
    // Long enough to be seen at the end of a short burst.
    static constexpr std::chrono::milliseconds kLitTime{100};

    // While monitoring is off both lamps are dark and activity is ignored.
    void setMonitoring(bool on);
    bool monitoring() const { return m_monitoring; }

    void activity(Line line, Clock::time_point now);
    bool lit(Line line, Clock::time_point now) const;
    // When the next lit lamp goes dark, for the caller's timer; nothing while
    // both are dark.
    std::optional<Clock::time_point> nextChange(Clock::time_point now) const;

private:
    bool m_monitoring = false;
    std::array<std::optional<Clock::time_point>, 2> m_last;
};

}  // namespace serialsetup
