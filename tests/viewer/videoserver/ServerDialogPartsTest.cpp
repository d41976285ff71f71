/*
 * Exercises the server dialog's small parts without any server: the camera clock, the MAC unlock
 * clicks, the image count bars, the output captions and seconds, and the radio and up-down
 * controls. Each test builds real Qt widgets under one host widget on the stack and calls the
 * handlers directly, so the state is checked right after each call without an event loop. The
 * clock and image count tests carry state from step to step, so their statements cannot be
 * reordered.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "viewer/videoserver/ServerDialogParts.h"
#include "viewer/videoserver/ServerDialogWidgets.h"

using namespace viewer::videoserver;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

TEST(CameraClockDisplay, ShowsTheCameraTimeWithItsOwnWeekday)
{
    struct Case {
        const char* what;
        QDateTime pc;
        qint64 offset;
        bool usePc;
        ClockFields want;
    };
    // The offset is taken off the PC time in seconds before the fields are split: 00:30:00 less
    // 3600 gives 23:30:00 on the day before. The weekday must come from that shifted date. Items
    // count from Monday as 0, so Sunday is 6.
    const Case cases[] = {
        // 2026-03-01 is a Sunday, 2026-03-02 a Monday.
        {"sunday, padded month", at(2026, 3, 1, 9, 5, 7), 0, false, {"2026", "03", "01", "09", "05", "07", 6}},
        {"monday", at(2026, 3, 2, 23, 59, 59), 0, false, {"2026", "03", "02", "23", "59", "59", 0}},
        // The camera runs an hour behind: just after midnight on the PC's
        // Monday it is still Sunday on the camera.
        {"offset crosses midnight", at(2026, 3, 2, 0, 30, 0), 3600, false, {"2026", "03", "01", "23", "30", "00", 6}},
        {"pc time ignores the offset", at(2026, 3, 2, 0, 30, 0), 3600, true, {"2026", "03", "02", "00", "30", "00", 0}},
    };
    for (const Case& c : cases) {
        const ClockFields f = ClockAt(c.pc, c.offset, c.usePc);
        EXPECT_EQ(QStringList({f.year, f.month, f.day, f.hour, f.minute, f.second}),
                  QStringList({c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second}))
            << c.what;
        EXPECT_EQ(f.weekdayItem, c.want.weekdayItem) << c.what;
    }
}

TEST(CameraClockDisplay, EditTimerUnlocksAndStopsUsePcTimeLocksAndRuns)
{
    QWidget host;
    CameraClock::Controls c;
    for (auto& e : c.edits)
        e = new QLineEdit(&host);
    c.week = new QComboBox(&host);
    c.week->addItems({"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"});
    c.usePcTime = new QCheckBox(&host);
    CameraClock clock(c, [] { return qint64(0); });
    clock.Lock();
    EXPECT_FALSE(clock.EditsEnabled());

    // setChecked does not emit clicked, so the handler is called by hand after it, in the order a
    // real click gives: the box changes first, then the handler reads it.
    c.usePcTime->setChecked(true);
    clock.UsePcTimeClicked();
    EXPECT_TRUE(clock.timer()->isActive());
    EXPECT_FALSE(c.edits[3]->isEnabled());

    // Editing by hand must stop the timer as well as untick the box, or the next tick would
    // overwrite what is being typed.
    clock.EditTimer();
    EXPECT_FALSE(clock.timer()->isActive());
    EXPECT_TRUE(clock.EditsEnabled());
    EXPECT_TRUE(c.week->isEnabled());
    EXPECT_FALSE(c.usePcTime->isChecked());

    // Unticking changes nothing else.
    clock.UsePcTimeClicked();
    EXPECT_TRUE(clock.EditsEnabled());
    EXPECT_FALSE(clock.timer()->isActive());

    // Tick fills the fields even though the timer is stopped here.
    clock.Tick(at(2026, 3, 1, 9, 5, 7));
    EXPECT_EQ(c.edits[0]->text(), "2026");
    EXPECT_EQ(c.week->currentIndex(), 6);
}

TEST(MacServiceUnlock, NeedsBothFirstEditsBeforeTheThird)
{
    struct Case {
        std::vector<int> clicks;
        bool unlocks;
    };
    // Edits 1 and 2 may come in either order and repeat, but a 3 that comes too early is not
    // remembered: in 3, 1, 2 the last click still returns false.
    const Case cases[] = {
        {{3}, false},
        {{1, 3}, false},
        {{2, 3}, false},
        {{2, 1, 3}, true},
        {{1, 1, 2, 3}, true},
        {{3, 1, 2}, false},
    };
    for (const Case& c : cases) {
        MacUnlock unlock;
        bool unlocked = false;
        for (int edit : c.clicks)
            unlocked = unlock.DoubleClicked(edit);
        EXPECT_EQ(unlocked, c.unlocks) << c.clicks.size();
    }
    MacUnlock unlock;
    unlock.DoubleClicked(1);
    unlock.DoubleClicked(2);
    unlock.Reset();
    EXPECT_FALSE(unlock.DoubleClicked(3));
}

TEST(ImageCountsBeforeAndAfter, TotalSetsTheMaximumAndTheCountsFollow)
{
    QWidget host;
    ImageCountControls c{new QSlider(&host), new QSpinBox(&host), new QLineEdit(&host), new QLineEdit(&host)};
    c.total->setRange(1, 14);
    c.total->setValue(14);
    c.trackBar->setRange(0, 14);
    ImageCounts::Bind(c);
    c.trackBar->setValue(7);
    EXPECT_EQ(c.before->text(), "7");
    EXPECT_EQ(c.after->text(), "7");
    // The position stays at 7, so the images after become 13 - 7 = 6.
    c.total->setValue(13);
    EXPECT_EQ(c.trackBar->maximum(), 13);
    EXPECT_EQ(c.before->text(), "7");
    EXPECT_EQ(c.after->text(), "6");
    // Below the position the bar moves to the new end.
    c.total->setValue(5);
    EXPECT_EQ(c.before->text(), "5");
    EXPECT_EQ(c.after->text(), "0");

    // Only a pair of zero counts is filled, with a total of 14 split at 7. The second call finds 7
    // and 7, changes nothing and returns false.
    c.before->setText("0");
    c.after->setText("0");
    EXPECT_TRUE(FillEmptyImageCounts({c, c, c, c}, 1));
    EXPECT_EQ(c.total->value(), 14);
    EXPECT_EQ(c.trackBar->maximum(), 14);
    EXPECT_EQ(c.trackBar->value(), 7);
    EXPECT_FALSE(FillEmptyImageCounts({c, c, c, c}, 1));
}

TEST(ManualTriggerOutputs, CaptionsAndSecondsChecks)
{
    // Captions come in pairs from 431: twice the output index, plus one for true. Output 2 with
    // true gives 431 + 4 + 1 = 436.
    EXPECT_EQ(OutputCaptionNumber(0, false), 431);
    EXPECT_EQ(OutputCaptionNumber(0, true), 432);
    EXPECT_EQ(OutputCaptionNumber(1, false), 433);
    EXPECT_EQ(OutputCaptionNumber(2, true), 436);
    EXPECT_EQ(OutputCaptionNumber(3, true), 438);
    // A returned value means refusal. Accepted are plain whole numbers from 0 to 255, without
    // sign, fraction or leading space.
    for (const char* bad : {"", "abc", "256", "-1", "1.5", " 7"})
        EXPECT_TRUE(CheckOutputSeconds(bad).has_value()) << bad;
    for (const char* good : {"0", "255", "30"})
        EXPECT_FALSE(CheckOutputSeconds(good).has_value()) << good;
}

TEST(DialogControls, RadioGroupAndUpDownKeepTheirBounds)
{
    QWidget host;
    RadioGroup group(&host, "rg", {"a", "b", "c"});
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), 2);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);

    QLineEdit lag(&host);
    UpDown up(&host, "ud", &lag, 0, 255);
    lag.setText("255");
    up.Step(1);
    EXPECT_EQ(lag.text(), "255");
    // Text that is not a number steps to the lower bound, not to -1.
    lag.setText("x");
    up.Step(-1);
    EXPECT_EQ(lag.text(), "0");
}

}  // namespace
