/*
 * Formats a QDateTime for a dialog's clock edits and packs it as BCD bytes into a schedule write.
 * ShownClock yields the time; ShowClock and PutClock both take the weekday from its date.
 */
#include "viewer/setup/SetupClock.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/Interaction.h"
#include "viewer/setup/Kestro3Fields.h"

namespace viewer::setup {

void ShowClock(const ClockEdits& e, const QDateTime& time)
{
    const auto two = [](int n) { return QString("%1").arg(n, 2, 10, QChar('0')); };
    e.year->setText(QString("%1").arg(time.date().year(), 4, 10, QChar('0')));
    e.month->setText(two(time.date().month()));
    e.date->setText(two(time.date().day()));
    e.hour->setText(two(time.time().hour()));
    e.minute->setText(two(time.time().minute()));
    e.second->setText(two(time.time().second()));
    // The weekday byte is one above its item's index in the box.
    e.week->setCurrentIndex(WeekdayByte(time.date()) - 1);
}

QDateTime ShownClock(bool usePcTime, qint64 offsetMs)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset is PC time minus camera time: 90000 ms at 12:00:00 gives 11:58:30.
    return usePcTime ? now : now.addMSecs(-offsetMs);
}

void PutClock(link::ScheduleClockRecord& r, const QDateTime& shown)
{
    // The century is dropped: 2024 is sent as 24.
    r.year = link::Bcd::fromValue(shown.date().year() % 100);
    r.month = link::Bcd::fromValue(shown.date().month());
    r.day = link::Bcd::fromValue(shown.date().day());
    r.weekday = WeekdayByte(shown.date());
    r.hour = link::Bcd::fromValue(shown.time().hour());
    r.minute = link::Bcd::fromValue(shown.time().minute());
    r.second = link::Bcd::fromValue(shown.time().second());
}

QStringList TwoDigitItems(int last)
{
    QStringList items;
    // `last` is included, so 23 gives 24 items, "00" to "23".
    for (int n = 0; n <= last; ++n)
        items << QString("%1").arg(n, 2, 10, QChar('0'));
    return items;
}

void ShowHint(QWidget* parent, const QString& text, const QString& title)
{
    platform::interaction().messageBox(parent, text, title, platform::Buttons::Ok, platform::Icon::Information);
}

}  // namespace viewer::setup
