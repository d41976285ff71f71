/*
 * Decides from the caller's clock and data events when waiting may end.
 */
#include "serialsetup/QuietLineWait.h"

namespace serialsetup {

QuietLineWait::QuietLineWait(Clock::time_point start, bool dataSeen)
    : m_start(start), m_noted(start), m_dataSeen(dataSeen)
{
}

QuietLineWait::State QuietLineWait::check(Clock::time_point now)
{
    // Tested before the limit, so a line found quiet at 3100 ms reports Quiet, not GaveUp.
    if (now - m_noted > kCheckPeriod) {
        m_noted = now;
        const bool quiet = !m_dataSeen;
        m_dataSeen = false;
        if (quiet)
            return State::Quiet;
    }
    return now - m_start >= kGiveUp ? State::GaveUp : State::Waiting;
}

}  // namespace serialsetup
