#pragma once

#include <chrono>

namespace serialsetup {

// The wait for a quiet line before a picture window closes, so that no frame
// still arriving lands in the main window's handler. The line is quiet once
// a check period longer than kCheckPeriod passed without a data event. A
// line that never goes quiet (a camera streaming on) must not hold the
// window: the wait gives up after kGiveUp, and the caller then flushes the
// input. The caller runs the port's events and asks with its own clock.
class QuietLineWait {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kCheckPeriod{500};
    static constexpr std::chrono::milliseconds kGiveUp{3000};

    enum class State { Waiting, Quiet, GaveUp };

    // `dataSeen`: whether data came since the last check, i.e. since the
    // window last looked.
    QuietLineWait(Clock::time_point start, bool dataSeen);

    // A data event came.
    void dataSeen() { m_dataSeen = true; }
    State check(Clock::time_point now);

private:
    Clock::time_point m_start;
    Clock::time_point m_noted;
    bool m_dataSeen;
};

}  // namespace serialsetup
