#pragma once

// What the setup dialogs with a running camera clock share: the clock's
// edits and weekday box, their refresh, the clock bytes of the schedule
// write, the two-digit schedule items and the one-time hints of the
// security page.

#include <QDateTime>
#include <QStringList>

#include "viewer/link/SettingsRecords.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace viewer::setup {

struct ClockEdits {
    QLineEdit* year;
    QLineEdit* month;
    QLineEdit* date;
    QLineEdit* hour;
    QLineEdit* minute;
    QLineEdit* second;
    QComboBox* week;
};

// Four-digit year, two-digit others; the weekday of the date shown, so date
// and weekday always agree.
void ShowClock(const ClockEdits& edits, const QDateTime& time);

// The time a dialog shows and writes: the PC's clock, or the camera's clock
// kept as its offset from the PC's at the last status read.
QDateTime ShownClock(bool usePcTime, qint64 offsetMs);

// The clock bytes of a schedule-and-clock write for `time`.
void PutClock(link::ScheduleClockRecord& record, const QDateTime& time);

// "00" to `last`, for the guard-window boxes.
QStringList TwoDigitItems(int last);

// A one-time hint of the security page.
void ShowHint(QWidget* parent, const QString& text, const QString& title);

}  // namespace viewer::setup
