#pragma once

#include <optional>

#include <QDateTime>

namespace serialsetup {

// The camera's own clock as the window shows it: a calendar date and a time
// of day with no time zone, so no daylight-saving gap or repeat can make a
// camera time invalid or ambiguous. Starts at 1899-12-30 00:00:00.
class CameraTime {
public:
    CameraTime();
    // Nothing when the fields form no real date and time (31 February).
    static std::optional<CameraTime> fromFields(int year, int month, int day, int hour,
                                                 int minute, int second);
    static CameraTime fromDateTime(const QDateTime& local);

    const QDate& date() const { return m_date; }
    const QTime& time() const { return m_time; }
    // Monday 0 to Sunday 6.
    int weekdayIndex() const { return m_date.dayOfWeek() - 1; }

    void addSecond();

    bool operator==(const CameraTime&) const = default;

private:
    CameraTime(QDate date, QTime time) : m_date(date), m_time(time) {}
    QDate m_date;
    QTime m_time;
};

}  // namespace serialsetup
