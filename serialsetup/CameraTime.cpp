/*
 * Holds date and time as separate fields that are validated together on entry and then stepped one
 * second at a time.
 */
#include "serialsetup/CameraTime.h"

namespace serialsetup {

CameraTime::CameraTime() : m_date(1899, 12, 30), m_time(0, 0, 0) {}

std::optional<CameraTime> CameraTime::fromFields(int year, int month, int day, int hour,
                                                   int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return CameraTime(date, time);
}

CameraTime CameraTime::fromDateTime(const QDateTime& local)
{
    // Milliseconds are dropped so that equality and the midnight test in addSecond work on whole
    // seconds.
    const QTime t = local.time();
    return CameraTime(local.date(), QTime(t.hour(), t.minute(), t.second()));
}

void CameraTime::addSecond()
{
    // QTime wraps at midnight without telling, so the date has to be carried here.
    if (m_time == QTime(23, 59, 59)) {
        m_time = QTime(0, 0, 0);
        m_date = m_date.addDays(1);
    } else {
        m_time = m_time.addSecs(1);
    }
}

}  // namespace serialsetup
