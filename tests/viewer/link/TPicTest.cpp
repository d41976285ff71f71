/*
 * Follows a picture from numbered datagrams to the finished byte stream, and checks the stamp read
 * along the way. Tests cut a known payload into fragments, file them one by one with AddFragment,
 * and compare the resulting stream with the payload. The final fragment fixes the count, and the
 * picture is complete once that many different numbers are held. The StampDevice passed with each
 * call decides whether a stamp is read and how its overlay is worded.
 */
#include <gtest/gtest.h>

#include "tests/support/CameraPictures.h"
#include "viewer/link/TPic.h"

using testsupport::Arrange;
using testsupport::FragmentOptions;
using testsupport::MakeStamp;
using testsupport::SplitIntoFragments;
using testsupport::StampFields;
using viewer::link::ImageStamp;
using viewer::link::StampDevice;
using viewer::link::TPic;
using Filing = viewer::link::TPic::Filing;

namespace {

// Lends a view without copying, so the array must outlive the call; a temporary argument lasts to
// the end of its statement, which is long enough.
std::span<const uint8_t> bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// Neighbouring bytes differ by 7 modulo 251, so no byte repeats directly. The period of 251 does
// not divide 980, so fragments differ too: the first starts with 0, the second with 6860 % 251 =
// 83, and a wrong order shows.
QByteArray payloadOf(int size, int seed = 0)
{
    QByteArray p(size, '\0');
    for (int i = 0; i < size; ++i)
        p[i] = char((i * 7 + seed) % 251);  // never four 0xA5 in a row
    return p;
}

QByteArray written(const TPic& pic)
{
    QByteArray stream;
    pic.WriteToStream(stream);
    return stream;
}

const StampDevice NoStamp{0xA1, false, false, false};
// Has the same clear flags as NoStamp, so the model byte alone makes the stamp be read.
const StampDevice ThirdGeneration{0xA5, false, false, false};

// Files each datagram in turn; returns after how many calls the picture was
// first complete (0: never).
int completesAfter(TPic& pic, const std::vector<QByteArray>& datagrams, const StampDevice& device = NoStamp)
{
    int completed = 0;
    for (size_t i = 0; i < datagrams.size(); ++i) {
        pic.AddFragment(bytes(datagrams[i]), device);
        if (pic.IsComplete() && completed == 0)
            completed = int(i + 1);
    }
    return completed;
}

}  // namespace

TEST(TPic, FilesFragmentsInNumberOrderWhateverTheArrival)
{
    const QByteArray payload = payloadOf(2500);  // 980 + 980 + 540 padded
    const auto fragments = SplitIntoFragments(payload, 'A');
    ASSERT_EQ(fragments.size(), 3u);
    // The final fragment comes last, in the middle and first. When it comes first the count is
    // known at once, yet completion must wait for the third call.
    const std::vector<std::vector<int>> orders{{1, 2, 3}, {1, 3, 2}, {3, 1, 2}, {2, 3, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        TPic pic(1);
        EXPECT_EQ(completesAfter(pic, Arrange(fragments, order)), 3);
        EXPECT_EQ(pic.Count(), 3);
        EXPECT_EQ(written(pic), payload);  // the final's padded length from its own block byte
    }
}

TEST(TPic, SingleFragmentAndExactlyFullFinalFragment)
{
    const QByteArray small = payloadOf(100);
    TPic single(1);
    EXPECT_EQ(completesAfter(single, SplitIntoFragments(small, '0')), 1);
    EXPECT_EQ(written(single), small);

    // A final fragment whose data fills the datagram comes unpadded and
    // counts 980 bytes.
    const QByteArray full = payloadOf(1960);
    const auto fragments = SplitIntoFragments(full, '0');
    ASSERT_EQ(fragments.size(), 2u);
    // 12 header bytes and 980 of data leave no room for padding, so the last data byte must not be
    // taken for a pad count.
    EXPECT_EQ(fragments[1].size(), 992);
    TPic pic(1);
    EXPECT_EQ(completesAfter(pic, fragments), 2);
    EXPECT_EQ(written(pic), full);
}

TEST(TPic, DuplicateNeverStandsInForAMissingFragment)
{
    const QByteArray payload = payloadOf(2500);
    const auto fragments = SplitIntoFragments(payload, 'A');
    TPic pic(1);
    EXPECT_EQ(pic.AddFragment(bytes(fragments[0]), NoStamp).Result, Filing::Filed);
    EXPECT_EQ(pic.AddFragment(bytes(fragments[0]), NoStamp).Result, Filing::Duplicate);
    // Three datagrams have now arrived and the count is 3, so counting arrivals instead of
    // distinct numbers would complete a picture with a hole in it.
    EXPECT_EQ(pic.AddFragment(bytes(fragments[2]), NoStamp).Result, Filing::Filed);
    EXPECT_FALSE(pic.IsComplete());  // 1, 1, 3: fragment 2 is still missing
    EXPECT_EQ(pic.FragmentCount(), 2u);
    pic.AddFragment(bytes(fragments[1]), NoStamp);
    EXPECT_TRUE(pic.IsComplete());
    EXPECT_EQ(written(pic), payload);

    TPic late(1);
    EXPECT_EQ(completesAfter(late, Arrange(fragments, {2, 2, 3, 3, 1})), 5);
    EXPECT_EQ(written(late), payload);
}

// The final fragment has 12 header bytes, 20 of data and 32 of padding, with the pad count in its
// last byte. A pad count of 64 - 11 = 53 would leave 11 bytes, one less than the header. Cutting
// 32 bytes keeps whole blocks but contradicts the header's block count.
TEST(TPic, MalformedOrOutOfRangeFragmentsAreRefused)
{
    const auto fragments = SplitIntoFragments(payloadOf(1000), 'A');  // 980 + 20 in a 64-byte final
    ASSERT_EQ(fragments.size(), 2u);
    ASSERT_EQ(fragments[1].size(), 64);
    auto changed = [](QByteArray d, int at, uint8_t value) {
        d[at] = char(value);
        return d;
    };
    const QByteArray final = fragments[1];
    const struct {
        const char* what;
        QByteArray datagram;
    } cases[] = {
        {"pad count larger than the fragment", changed(final, int(final.size()) - 1, 0xFF)},
        {"pad count reaching into the header", changed(final, int(final.size()) - 1, uint8_t(final.size() - 11))},
        {"length not its block count", final.left(final.size() - 32)},
        {"length not whole blocks", final.left(final.size() - 1)},
        {"longer than 992 bytes", fragments[0] + QByteArray(32, '\0')},
        {"not a fragment kind", changed(final, 1, 0x21)},
        {"number 0", changed(changed(final, 2, 0), 3, 0)},
        {"number above any picture's count", changed(changed(final, 2, 0x01), 3, 0x0D)},  // 269
        {"another frame", changed(final, 7, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPic pic(1);
        pic.AddFragment(bytes(fragments[0]), NoStamp);
        EXPECT_EQ(pic.AddFragment(bytes(c.datagram), NoStamp).Result, Filing::Refused);
        EXPECT_EQ(pic.FragmentCount(), 1u);
        // A refused final must not leave its number behind as the count.
        EXPECT_EQ(pic.Count(), 0);
    }
    TPic largest(1);
    EXPECT_EQ(largest.AddFragment(bytes(changed(changed(fragments[0], 2, 0x01), 3, 0x0C)), NoStamp).Result,
              Filing::Filed);  // 268, the most a camera picture needs
}

TEST(TPic, NumbersBeyondTheCountAreRefused)
{
    const auto fragments = SplitIntoFragments(payloadOf(3000), 'A');  // 4 fragments
    ASSERT_EQ(fragments.size(), 4u);
    QByteArray earlyFinal = fragments[1];
    // A full 992-byte datagram also passes as an unpadded final, so changing the kind byte is
    // enough.
    earlyFinal[1] = char(0x60);  // a final fragment numbered 2

    TPic pic(1);
    pic.AddFragment(bytes(earlyFinal), NoStamp);
    EXPECT_EQ(pic.Count(), 2);
    EXPECT_EQ(pic.AddFragment(bytes(fragments[2]), NoStamp).Result, Filing::Refused);  // 3 of 2
    EXPECT_EQ(pic.AddFragment(bytes(fragments[3]), NoStamp).Result, Filing::Refused);  // a second final
    EXPECT_EQ(pic.Count(), 2);

    // The reverse order: with 3 already held, a final numbered 2 would set a count that leaves a
    // filed fragment outside.
    TPic behind(1);
    behind.AddFragment(bytes(fragments[2]), NoStamp);
    EXPECT_EQ(behind.AddFragment(bytes(earlyFinal), NoStamp).Result, Filing::Refused);  // 3 held, final 2
    EXPECT_EQ(behind.Count(), 0);
}

// The same fragments serve each device, so the device alone changes the overlay: two take the name
// from the stamp, two the name passed in, and the four-channel one adds the channel. Channel byte
// 2 counts from zero and shows as 3.
TEST(ImageStamp, ExamplesGiveTimeTextOverlayAndTriggerInputs)
{
    StampFields fields;
    fields.Clock = {0x25, 0x12, 0x31, 0x03, 0x23, 0x59, 0x58};
    fields.CameraName = "Gate";
    fields.ChannelByte = 2;
    fields.TriggerA = 0x0F;
    fields.TriggerB = 0x05;
    fields.TriggerC = 0x05;
    FragmentOptions options;
    options.Stamp = MakeStamp(fields);
    const auto fragments = SplitIntoFragments(payloadOf(1500), 'A', options);

    const struct {
        const char* what;
        StampDevice device;
        const char* overlay;
    } cases[] = {
        {"four-channel server", {0, true, false, false}, "2025/12/31 23:59:58 Name: Gate CH: 3"},
        {"model letter B", {0, false, false, true}, "2025/12/31 23:59:58 Name: Gate"},
        {"model letter A or C", {0, false, true, false}, "2025/12/31 23:59:58 Name: Front door"},
        {"third generation", ThirdGeneration, "2025/12/31 23:59:58 Name: Front door"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPic pic(1);
        pic.AddFragment(bytes(fragments[0]), c.device);
        const auto result = pic.AddFragment(bytes(fragments[1]), c.device);
        EXPECT_EQ(result.Result, Filing::Filed);
        ASSERT_TRUE(result.Stamp);
        EXPECT_EQ(result.Stamp->TimeText(), "2025/12/31 23:59:58");
        EXPECT_EQ(result.Stamp->OverlayText(c.device, "Front door"), c.overlay);
        EXPECT_EQ(result.Stamp->Channel(), 3);
        const std::array<bool, 8> inputs{true, true, true, true, false, false, false, false};
        EXPECT_EQ(result.Stamp->TriggerInputs(), inputs);
        EXPECT_TRUE(pic.IsComplete());
    }
}

TEST(ImageStamp, TriggerFormulaAndInvalidTime)
{
    ImageStamp stamp;
    stamp.TriggerA = 0x0F;
    stamp.TriggerB = 0x05;
    // 0x05 and 0xFA differ in all eight bits, and no input is on although A has four bits set.
    // Where B and C are equal, as with 0x81 below, the bits of A come through.
    stamp.TriggerC = 0xFA;
    EXPECT_EQ(stamp.TriggerInputs(), (std::array<bool, 8>{}));
    stamp.TriggerA = 0x81;
    stamp.TriggerB = 0x00;
    stamp.TriggerC = 0x00;
    EXPECT_EQ(stamp.TriggerInputs(), (std::array<bool, 8>{true, false, false, false, false, false, false, true}));

    // Month 13 still prints, as the text is made without a validity check; the overlay is what
    // stays empty.
    stamp.Clock = {0x25, 0x13, 0x31, 0x03, 0x23, 0x59, 0x58};
    EXPECT_EQ(stamp.TimeText(), "2025/13/31 23:59:58");
    EXPECT_FALSE(stamp.TimeIsValid());
    EXPECT_EQ(stamp.OverlayText({0, true, false, false}, "x"), "");
    stamp.Clock = {0x24, 0x02, 0x29, 0x04, 0x00, 0x00, 0x00};  // a leap day
    EXPECT_TRUE(stamp.TimeIsValid());
    stamp.Clock = {0x25, 0x02, 0x29, 0x04, 0x00, 0x00, 0x00};
    EXPECT_FALSE(stamp.TimeIsValid());
    stamp.Clock = {0x25, 0x01, 0x01, 0x04, 0x24, 0x00, 0x00};
    EXPECT_FALSE(stamp.TimeIsValid());
    // A nibble above 9 reads as its own two digits: month 0x0A shows as
    // "010", October; a year byte 0x2A shows as "20210", past 9999.
    stamp.Clock = {0x25, 0x0A, 0x01, 0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(stamp.TimeText(), "2025/010/01 00:00:00");
    EXPECT_TRUE(stamp.TimeIsValid());
    stamp.Clock = {0x25, 0x01, 0x01, 0x04, 0x1A, 0x00, 0x00};  // hour "110"
    EXPECT_FALSE(stamp.TimeIsValid());
    // These years read as 20210, 20105 and 201010.
    for (const uint8_t year : {0x2A, 0xA5, 0xAA}) {
        stamp.Clock = {year, 0x01, 0x01, 0x04, 0x00, 0x00, 0x00};
        EXPECT_FALSE(stamp.TimeIsValid()) << int(year);
    }
}

TEST(ImageStamp, FoundFromTheFirstPayloadByteOnAndOnlyWhereTheDeviceSendsIt)
{
    QByteArray datagram(64, '\0');
    datagram[0] = char(0x22);  // two blocks, unpadded
    datagram[1] = char(0xE0);
    datagram[3] = 1;
    datagram[4 + 3] = 1;  // frame 1
    // Bytes 12 to 16 contain the four-byte marker twice. Stopping at the first match would take
    // the A5 at 16 as the start of the clock; the right start is 17, which puts the name at 29.
    for (int i = 12; i < 17; ++i)
        datagram[i] = char(0xA5);  // five A5: the stamp starts after the last of them
    datagram[17] = 0x25;
    datagram[17 + 12] = 'N';
    ImageStamp stamp;
    EXPECT_EQ(ImageStamp::Find(bytes(datagram), stamp), ImageStamp::Search::Found);
    EXPECT_EQ(stamp.Clock[0], 0x25);
    EXPECT_EQ(stamp.Name(), "N");

    TPic plain(1);
    const auto result = plain.AddFragment(bytes(datagram), NoStamp);
    EXPECT_EQ(result.Result, Filing::Filed);
    EXPECT_FALSE(result.Stamp);  // model 0xA1 without flags: counted, stamp not read
    EXPECT_TRUE(plain.IsComplete());

    // The same marker 40 bytes from the end leaves the stamp no room.
    QByteArray late(64, '\0');
    // Borrows the valid header, so the datagram is still filed as final fragment 1. The stamp
    // above had 47 bytes from its start to the end; here it has 40, which is too few.
    late.replace(0, 12, datagram.left(12));
    late.replace(20, 4, QByteArray(4, char(0xA5)));
    late[24] = 0x25;
    EXPECT_EQ(ImageStamp::Find(bytes(late), stamp), ImageStamp::Search::RunsPastEnd);
    // The picture still completes, without a stamp.
    TPic stampless(1);
    const auto cut = stampless.AddFragment(bytes(late), ThirdGeneration);
    EXPECT_EQ(cut.Result, Filing::Filed);
    EXPECT_FALSE(cut.Stamp);
    EXPECT_TRUE(stampless.IsComplete());

    // A missing marker ends like a marker without room: the fragment is filed and the stamp is
    // absent.
    TPic none(1);
    const auto noMarker = none.AddFragment(bytes(SplitIntoFragments(payloadOf(100), 'A')[0]), ThirdGeneration);
    EXPECT_EQ(noMarker.Result, Filing::Filed);
    EXPECT_FALSE(noMarker.Stamp);
}
