/*
 * Checks the conversions between record bytes, edit texts and typed values without a dialog or a
 * camera. An interval, clock or schedule value that cannot be converted gives an empty optional,
 * not a clamped or guessed value.
 */
#include <gtest/gtest.h>

#include "viewer/setup/Kestro3Fields.h"

using namespace viewer::link;
using namespace viewer::setup;

TEST(Kestro3Fields, FrameIntervalTextsInWholeMilliseconds)
{
    struct Case { const char* text; std::optional<uint32_t> ms; };
    // 4294967.295 seconds are 4294967295 ms, the largest uint32_t, so one millisecond more has no
    // result. 0.0019 seconds are 1.9 ms and are cut to 1, not rounded.
    const Case cases[] = {
        {"1.5", 1500}, {"0.25", 250}, {".5", 500}, {"2", 2000}, {"2.", 2000}, {"0.0019", 1},
        {"4294967.295", 4294967295u}, {"4294967.296", std::nullopt}, {"", std::nullopt}, {".", std::nullopt},
        {"1.2.3", std::nullopt}, {"1,5", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntervalMs(c.text), c.ms) << c.text;
    EXPECT_EQ(IntervalText(250), "0.25");
    EXPECT_EQ(IntervalText(1500), "1.5");
    EXPECT_EQ(IntervalText(3000), "3");
}

TEST(Kestro3Fields, CameraClockNeedsARealDate)
{
    StatusRecord s;
    s.year = Bcd{0x04};
    s.month = Bcd{0x03};
    s.day = Bcd{0x09};
    s.hour = Bcd{0x07};
    s.minute = Bcd{0x05};
    s.second = Bcd{0x00};
    EXPECT_EQ(CameraClock(s), QDateTime(QDate(2004, 3, 9), QTime(7, 5, 0)));
    // A Tuesday: the byte counts from Monday as 1.
    EXPECT_EQ(WeekdayByte(QDate(2004, 3, 9)), 2);
    // 0x00 and 0x13 are proper BCD but no month; 0x1A has a digit above 9.
    for (uint8_t bad : {0x00, 0x13, 0x1A}) {
        StatusRecord b = s;
        b.month = Bcd{bad};
        EXPECT_FALSE(CameraClock(b)) << int(bad);
    }
    StatusRecord feb30 = s;
    feb30.month = Bcd{0x02};
    feb30.day = Bcd{0x30};
    EXPECT_FALSE(CameraClock(feb30));
}

TEST(Kestro3Fields, ScheduleBytesSelectOnlyItemsInRange)
{
    EXPECT_EQ(ScheduleItem(Bcd{0x23}, 23), 23);
    EXPECT_EQ(ScheduleItem(Bcd{0x24}, 23), std::nullopt);
    EXPECT_EQ(ScheduleItem(Bcd{0x1A}, 59), std::nullopt);  // would pass for 20 by its value
    EXPECT_EQ(ScheduleItem(std::nullopt, 59), std::nullopt);
}

TEST(Kestro3Fields, MailAddressBrackets)
{
    EXPECT_EQ(WrapAddress("a@b"), "<a@b>");
    EXPECT_EQ(WrapAddress(""), "");
    EXPECT_EQ(UnwrapAddress("<a@b>"), "a@b");
    EXPECT_EQ(UnwrapAddress("a@b"), "a@b");
    // A lone bracket must not be taken for both the opening and the closing one.
    EXPECT_EQ(UnwrapAddress("<"), "");
}
