/*
 * Pins down the offsets, widths and byte order of the settings records in both directions. To
 * check encoding, a test sets some fields, encodes into a buffer prefilled with a marker byte, and
 * compares the whole buffer with a map from offsets to bytes. To check decoding, chosen bytes are
 * laid into a zeroed buffer and read back as fields. Fields are optional: an unset one writes
 * nothing, and one that the datagram is too short for comes back empty.
 */
#include <map>
#include <string>
#include <vector>

#include <QStringList>
#include <gtest/gtest.h>

#include "viewer/link/SettingsRecords.h"

using namespace viewer::link;

namespace {

using Bytes = std::vector<uint8_t>;
// Differs from the zero used for padding, so a padded byte and a skipped byte can be told apart.
constexpr uint8_t kUntouched = 0xEE;

// A datagram of `length` bytes that holds kUntouched everywhere, so a test
// sees every byte an encoder wrote.
Bytes canvas(size_t length)
{
    return Bytes(length, kUntouched);
}

// offset -> the bytes expected there; every other byte must be untouched.
using Expected = std::map<size_t, Bytes>;

// Gives the wire form of a text, zero-filled or cut to width: "sup" in 8 bytes is three letters
// and five zeros, while "12345678" has no zero at all.
Bytes text(const std::string& s, size_t width)
{
    Bytes b(width, 0);
    std::copy_n(s.begin(), std::min(s.size(), width), b.begin());
    return b;
}

// Builds the full expected image before comparing, so a write past a field's end fails as surely
// as a missing one. Each entry must fit inside the datagram, as the copy does not check.
void expectWritten(const Bytes& d, const Expected& expected)
{
    Bytes want(d.size(), kUntouched);
    for (const auto& [at, bytes] : expected)
        std::copy(bytes.begin(), bytes.end(), want.begin() + static_cast<long>(at));
    for (size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(int(d[i]), int(want[i])) << "byte " << i;
}

Bytes put(size_t length, const Expected& fields)
{
    Bytes d(length, 0);
    for (const auto& [at, bytes] : fields)
        std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<long>(at));
    return d;
}

}  // namespace

// Numbers go out high byte first: port 1024 is 0x0400, so 04 00 at 96. The server text ends at
// 126, so bytes 0 to 3, 100 and 127 must keep the marker.
TEST(NetworkSettingsRecord, WritesEveryFieldAtItsOffsetAndNothingElse)
{
    NetworkSettingsRecord r;
    r.passwordInForce = MakePassword("oldpass");
    r.cameraIp = Address{192, 168, 1, 10};
    r.subnetMask = Address{255, 255, 255, 0};
    r.gateway = Address{192, 168, 1, 1};
    r.dns = Address{8, 8, 4, 4};
    r.triggerIp = Address{0, 0, 0, 0};
    r.publicPassword = MakePassword("12345678");  // full width: no terminator
    r.supervisorPassword = MakePassword("sup");
    r.publisherName = QString(30, 'P');           // cut to its field
    r.cameraName = "Gate";
    r.port = 1024;
    r.category = 2;
    r.infoServer = "abcdefghijklmnopqrstuvwxyz";  // exactly 26
    Bytes d = canvas(128);
    r.encode(d);
    expectWritten(d, {{4, text("oldpass", 8)},
                      {12, {0xC0, 0xA8, 0x01, 0x0A}},
                      {16, {0xFF, 0xFF, 0xFF, 0x00}},
                      {20, {0xC0, 0xA8, 0x01, 0x01}},
                      {24, {8, 8, 4, 4}},
                      {28, {0, 0, 0, 0}},
                      {32, text("12345678", 8)},
                      {40, text("sup", 8)},
                      {48, text(std::string(24, 'P'), 24)},
                      {72, text("Gate", 24)},
                      {96, {0x04, 0x00}},
                      {98, {0x00, 0x02}},
                      {101, text("abcdefghijklmnopqrstuvwxyz", 26)}});
}

TEST(NetworkSettingsRecord, LeavesUnsetFieldsAlone)
{
    // The GPRS camera's write names no address but the trigger IP.
    NetworkSettingsRecord r;
    r.triggerIp = Address{192, 168, 0, 9};
    // Presence depends on the field being set, not on its value, so 0xFFFF goes out as a plain
    // number instead of standing for none.
    r.category = 0xFFFF;
    Bytes d = canvas(128);
    r.encode(d);
    expectWritten(d, {{28, {0xC0, 0xA8, 0x00, 0x09}}, {98, {0xFF, 0xFF}}});
}

// Fields lie back to back to expose a read that goes too far: the password at 32 has no zero, so
// running on would give "12345678ab", and the N name would run into the C name. The password at 40
// ends at its first zero, and the z bytes after it are dropped.
TEST(NetworkSettingsRecord, ReadsFullWidthTextsWithoutRunningOn)
{
    const Bytes d = put(128, {{0, {0x24, 0x85, 0, 4}},
                              {28, {192, 168, 0, 9}},
                              {32, text("12345678", 8)},
                              {40, {'a', 'b', 0, 'z', 'z', 'z', 'z', 'z'}},
                              {48, Bytes(24, 'N')},  // no zero byte
                              {72, Bytes(24, 'C')},
                              {96, {0x07, 0xD0}},
                              {98, {0x01, 0x57}},
                              {101, text("0.0.0.0", 26)},
                              {127, {1}}});
    const auto r = NetworkSettingsRecord::decode(d);
    EXPECT_EQ(*r.triggerIp, (Address{192, 168, 0, 9}));
    EXPECT_EQ(PasswordText(*r.publicPassword), "12345678");
    EXPECT_EQ(PasswordText(*r.supervisorPassword), "ab");
    EXPECT_EQ(*r.publisherName, QString(24, 'N'));
    EXPECT_EQ(*r.cameraName, QString(24, 'C'));
    EXPECT_EQ(*r.port, 2000);
    EXPECT_EQ(*r.category, 343);
    EXPECT_EQ(*r.infoServer, "0.0.0.0");
    EXPECT_EQ(*r.lastByte, 1);
}

// Length alone decides presence: the trigger address is all zeros and still counts as read, while
// the publisher name has 16 of its 24 bytes and is left empty, not shortened.
TEST(NetworkSettingsRecord, ShortDatagramHoldsOnlyTheFieldsItReaches)
{
    const Bytes d = put(64, {{48, Bytes(16, 'N')}});
    const auto r = NetworkSettingsRecord::decode(d);
    EXPECT_TRUE(r.triggerIp);
    EXPECT_TRUE(r.supervisorPassword);
    EXPECT_FALSE(r.publisherName);  // 48..71 runs past 64
    EXPECT_FALSE(r.cameraName);
    EXPECT_FALSE(r.port);
    EXPECT_FALSE(r.infoServer);
    EXPECT_FALSE(r.lastByte);
}

// One record is encoded twice, so the buffer length alone picks the form. Bytes 142 to 144 would
// fit into 160 bytes too, so checking whether a field fits is not enough to keep the short form
// short.
TEST(MailSettingsRecord, ShortFormNeverTouchesTheLongFields)
{
    MailSettingsRecord r;
    r.mailOn = true;
    r.serverAddress = Address{10, 0, 0, 25};
    r.from = "<cam@example.invalid>";
    r.to = QString(45, 't');
    r.serverName = "mail.example.invalid";
    r.pictureFormat = 'A';
    r.attachments = 20;
    r.authentication = true;
    r.subject = "alarm";

    Bytes shortForm = canvas(160);
    r.encode(shortForm);
    expectWritten(shortForm, {{12, {1}},
                              {13, {10, 0, 0, 25}},
                              {17, text("<cam@example.invalid>", 40)},
                              {57, text(std::string(40, 't'), 40)},
                              {97, text("mail.example.invalid", 40)}});

    Bytes longForm = canvas(256);
    r.encode(longForm);
    expectWritten(longForm, {{12, {1}},
                             {13, {10, 0, 0, 25}},
                             {17, text("<cam@example.invalid>", 40)},
                             {57, text(std::string(40, 't'), 40)},
                             {97, text("mail.example.invalid", 40)},
                             {142, {'A', 20, 1}},
                             {177, text("alarm", 32)}});
}

TEST(MailSettingsRecord, ShortReplyLeavesTheLongFieldsEmpty)
{
    // The values at 142 lie inside the 160 bytes and must still be ignored, because the reply has
    // the short form.
    Bytes d = put(160, {{12, {2}}, {97, text("smtp", 40)}, {142, {'@', 5, 1}}});
    auto r = MailSettingsRecord::decode(d);
    EXPECT_FALSE(*r.mailOn);  // only 1 is on
    EXPECT_EQ(*r.serverName, "smtp");
    EXPECT_FALSE(r.pictureFormat);
    EXPECT_FALSE(r.attachments);
    EXPECT_FALSE(r.cc);

    // Growing the buffer keeps its first 160 bytes, so the values ignored above now come through.
    d.resize(256, 0);
    std::copy_n(std::string(40, 'c').begin(), 40, d.begin() + 209);
    r = MailSettingsRecord::decode(d);
    EXPECT_EQ(*r.pictureFormat, '@');
    EXPECT_EQ(*r.attachments, 5);
    EXPECT_TRUE(*r.authentication);
    EXPECT_EQ(*r.cc, QString(40, 'c'));
}

// Clock and schedule bytes hold one decimal digit per nibble, so 0x45 is 45, while the seconds at
// 10 and the lag at 21 are plain binary. The weekday sits between day and hour.
TEST(StatusRecord, ReadsClockScheduleAndVersionInTheirOrder)
{
    // 2004-03-09, a Tuesday, 07:05:00; devices 1 and 8 active, 8 normally closed.
    const Bytes d = put(32, {{0, {0x21, 0x91, 8, 15}},
                             {7, {1, 0, 1, 30, '='}},
                             {12, {4, 2, 7, 9}},
                             {16, {0, 0x07, 0x45, 0x23, 0x59, 200}},
                             {22, {0x04, 0x03, 0x09, 2, 0x07, 0x05, 0x00}},
                             {29, {0x80, 0x81}}});
    const auto r = StatusRecord::decode(d);
    EXPECT_TRUE(*r.motionDetection);
    EXPECT_FALSE(*r.triggerInput);
    EXPECT_TRUE(*r.triggerOutputOn);
    EXPECT_EQ(*r.triggerOutSeconds, 30);
    EXPECT_EQ(*r.sensitivity, '=');
    // The last two version bytes come out swapped: 7, 9 in the datagram becomes 9, 7.
    EXPECT_EQ(*r.version(), (std::array<uint8_t, 4>{4, 2, 9, 7}));
    EXPECT_EQ(r.startHour->value(), 7);
    EXPECT_EQ(r.startMinute->value(), 45);
    EXPECT_EQ(r.endHour->value(), 23);
    EXPECT_EQ(r.endMinute->value(), 59);
    EXPECT_EQ(*r.timeLag, 200);
    EXPECT_EQ("20" + r.year->text(), "2004");
    const QStringList clock{r.month->text(), r.day->text(), r.hour->text(), r.minute->text(),
                            r.second->text()};
    EXPECT_EQ(clock, (QStringList{"03", "09", "07", "05", "00"}));
    EXPECT_EQ(*r.weekday, 2);
    EXPECT_EQ(*r.polarityBits, 0x80);
    EXPECT_EQ(*r.enableBits, 0x81);
}

// The seven clock bytes start at 20 here but at 22 in the status reply, so the two records cannot
// share offsets.
TEST(ScheduleClockRecord, WritesTheClockAtTwentyToTwentySix)
{
    ScheduleClockRecord r;
    r.password = MakePassword("pw");
    r.startHour = Bcd::fromText("07");
    r.startMinute = Bcd::fromText("45");
    r.endHour = Bcd::fromText("23");
    r.endMinute = Bcd::fromText("00");
    r.timeLag = 10;
    r.year = Bcd::fromText(QString("2004").mid(2));
    r.month = Bcd::fromText("03");
    r.day = Bcd::fromText("09");
    r.weekday = 2;
    r.hour = Bcd::fromText("07");
    r.minute = Bcd::fromText("05");
    r.second = Bcd::fromText("00");
    r.polarityBits = 0x80;
    r.enableBits = 0x81;
    Bytes d = canvas(32);
    r.encode(d);
    expectWritten(d, {{7, text("pw", 8)},
                      {15, {0x07, 0x45, 0x23, 0x00, 10}},
                      {20, {0x04, 0x03, 0x09, 0x02, 0x07, 0x05, 0x00}},
                      {27, {0x80, 0x81}}});
}

// The unset level leaves a hole at 19, while guardAlways is set to false and does write a zero at
// 20: unset and false are different.
TEST(SecuritySettingsRecord, LeavesSensitivityOutWhenNoLevelIsChosen)
{
    SecuritySettingsRecord r;
    r.password = MakePassword("pw");
    r.motionDetection = true;
    r.triggerInput = false;
    r.triggerOutputOn = true;
    r.triggerOutSeconds = 255;
    r.guardAlways = false;
    Bytes d = canvas(32);
    r.encode(d);
    expectWritten(d, {{7, text("pw", 8)}, {15, {1, 0, 1, 255}}, {20, {0}}});

    r.sensitivity = '>';
    r.encode(d);
    EXPECT_EQ(d[19], '>');
}

// 70000 is 0x00011170, more than 16 bits hold, so a field cut to two bytes would fail here.
TEST(MotionUponTriggerRecord, CarriesSecondsAndMillisecondsBigEndian)
{
    MotionUponTriggerRecord r;
    r.password = MakePassword("pw");
    r.leadSeconds = 70000;
    r.durationSeconds = 5;
    r.frameIntervalMs = 1500;
    r.mode = MotionUponTriggerRecord::ModeUponTrigger;
    r.detectionOn = 1;
    Bytes d = canvas(32);
    r.encode(d);
    expectWritten(d, {{7, text("pw", 8)},
                      {15, {0x00, 0x01, 0x11, 0x70}},
                      {19, {0, 0, 0, 5}},
                      {23, {0x00, 0x00, 0x05, 0xDC}},
                      {27, {2, 1}}});

    const auto back = MotionUponTriggerRecord::decode(d);
    EXPECT_EQ(*back.leadSeconds, 70000u);
    EXPECT_EQ(*back.frameIntervalMs, 1500u);
    EXPECT_EQ(*back.detectionOn, 1);
}

TEST(GprsSettingsRecord, CutsTextsToTheirFieldsAndSkipsAnUnsetCloseTime)
{
    GprsSettingsRecord r;
    r.passwordInForce = MakePassword("sup");
    r.ispPhone = QString(24, '9');               // fills 12..35
    r.ispLoginName = "abcdefghijklmnopqrst";     // 20 typed, 16 sent
    r.ispLoginPassword = "secret";
    r.callerIdCheck = false;
    r.callerId = "0800";
    r.smsOnTrigger = true;
    r.smsPhone = "0911";
    r.autoClose = false;
    Bytes d = canvas(128);
    r.encode(d);
    expectWritten(d, {{4, text("sup", 8)},
                      {12, text(std::string(24, '9'), 24)},
                      {36, text("abcdefghijklmnop", 16)},
                      {52, text("secret", 16)},
                      {68, {0}},
                      {69, text("0800", 24)},
                      {93, {1}},
                      {94, text("0911", 24)},
                      {118, {0}}});

    const auto back = GprsSettingsRecord::decode(d);
    EXPECT_EQ(*back.ispLoginName, "abcdefghijklmnop");
    EXPECT_EQ(*back.ispPhone, QString(24, '9'));
    EXPECT_TRUE(*back.smsOnTrigger);
    // The decoder cannot tell that a byte was never written: the marker comes back as an ordinary
    // number, 238.
    EXPECT_EQ(*back.autoCloseMinutes, kUntouched);
}

// A text fills the high nibble first, so the single digit "7" becomes 0x70 and reads as 70. Clock
// texts therefore need their leading zero.
TEST(Bcd, PacksTextsAndReadsValues)
{
    struct Case { const char* text; uint8_t raw; int value; };
    const Case cases[] = {{"07", 0x07, 7}, {"23", 0x23, 23}, {"59", 0x59, 59}, {"00", 0, 0}, {"7", 0x70, 70}};
    for (const auto& c : cases) {
        EXPECT_EQ(Bcd::fromText(c.text).raw, c.raw) << c.text;
        EXPECT_EQ(Bcd{c.raw}.value(), c.value) << c.text;
    }
    EXPECT_EQ(Bcd{0x05}.text(), "05");
    EXPECT_EQ(Bcd::fromValue(45).raw, 0x45);
}
