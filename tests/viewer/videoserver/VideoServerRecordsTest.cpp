/*
 * Checks the conversions between the video-server dialogs' controls and the byte records exchanged
 * with the server. Most tests fill a VideoServerControls, run a Write function, encode the result
 * into a zero-filled buffer and compare bytes at fixed offsets. Many then decode that buffer, or
 * one set by hand, and run the matching Read function to see what the controls show. The
 * FormContext passed along picks the camera variant and gateway mode, which change both the layout
 * and the meaning of some bytes. The last test covers CheckUpdateInput, which judges the edits
 * themselves and involves no record.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/viewer/videoserver/VideoServerFixtures.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/videoserver/VideoServerForms.h"
#include "viewer/videoserver/VideoServerRecords.h"

using namespace viewer::videoserver;
namespace vlink = viewer::link;

namespace {

// Starting from zeros means that a nonzero byte found after encode was put there by the encoder,
// and that a text shorter than its field is followed by a 0.
std::vector<uint8_t> zeroed(size_t n = 128) { return std::vector<uint8_t>(n, 0); }

// Gateway mode is off unless asked for, which matters to the dwell time: it is sent as 0 without
// it.
FormContext context(Variant v, bool gateway = false)
{
    FormContext ctx;
    ctx.variant = v;
    ctx.gateway = gateway;
    return ctx;
}

using testsupport::ValidVideoServerControls;

}  // namespace

TEST(DottedQuad, ConvertsBothWaysAndRefusesWhatIsNoAddress)
{
    // The last part is over 255 and is still accepted: it keeps its low byte, 300 - 256 = 44.
    // StringToIp therefore does no range check; an octet of 256 is refused by CheckUpdateInput
    // instead.
    const auto a = StringToIp("192.168.1.300");
    ASSERT_TRUE(a);
    EXPECT_EQ(AddressToBytes(*a), (std::array<uint8_t, 4>{192, 168, 1, 44}));
    // The list starts with an entry of its own to show that IpToStrings replaces the contents and
    // does not append to them.
    QStringList list{"junk"};
    IpToStrings(*a, list);
    EXPECT_EQ(list, (QStringList{"192", "168", "1", "44"}));
    // These cover too few parts, an empty part, a part that is no number, no text, and too many
    // parts.
    for (const char* bad : {"1.2.3", "1..3.4", "1.2.3.x", "", "1.2.3.4.5"})
        EXPECT_FALSE(StringToIp(bad)) << bad;
}

TEST(VideoSettingsRecord, LaysOutFourChannelBlocksAndTheDwellTime)
{
    // Channels 2 and 4 carry the special values. Their blocks are compared whole, so a field
    // written one byte off, or into a neighbour's block, would show.
    VideoServerControls c = ValidVideoServerControls();
    c.ntsc = true;
    c.channels[1].motionDetect = true;
    c.channels[1].sensitivity = 2;
    c.channels[1].sendEMail = true;
    c.channels[1].imageFormat = 0;
    c.channels[1].scanIndex = 0;
    c.channels[3].sensitivity = -1;  // no item: medium, 320x240, no period
    auto d = zeroed();
    WriteVideoSettings(c, context(Variant::FourChannel, true)).encode(d);
    EXPECT_EQ(d[12], 1);
    // Channel blocks are 10 bytes long and start at byte 13, so channel 2 begins at 13 + 10 = 23
    // and channel 4 at 13 + 30 = 43. In order they hold motion, sensitivity, action, images
    // before, images after, image format and a four-byte scan period.
    const std::vector<uint8_t> block2(d.begin() + 23, d.begin() + 33);
    EXPECT_EQ(block2, (std::vector<uint8_t>{1, 10, 1, 3, 11, '@', 0, 0, 0, 0}));
    const std::vector<uint8_t> block4(d.begin() + 43, d.begin() + 53);
    // Without a selected item the sensitivity goes out as 7, the format as 'A' and the period as
    // four 0xFF bytes. A period of four zero bytes is a different value: it is what list item 0
    // sends in channel 2.
    EXPECT_EQ(block4, (std::vector<uint8_t>{0, 7, 0, 3, 11, 'A', 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(d[61], 5);
    // The bytes next to the written ranges must stay 0: 11 lies before the NTSC flag, 53 follows
    // the last block, and 60 and 62 surround the dwell time.
    for (size_t i : {0, 11, 53, 60, 62, 127})
        EXPECT_EQ(d[i], 0) << i;

    // Outside gateway mode the dwell time goes as 0.
    auto plain = zeroed();
    WriteVideoSettings(c, context(Variant::FourChannel)).encode(plain);
    EXPECT_EQ(plain[61], 0);
}

TEST(VideoSettingsRecord, ReadsOddValuesAsTheDialogShowsThemAndWritesThemBack)
{
    auto d = zeroed();
    d[12] = 0;            // PAL
    d[13] = 2;            // motion on
    d[14] = 5;            // sensitivity: medium
    d[15] = 2;            // action: e-mail
    d[16] = 3;
    d[17] = 11;
    d[18] = 0x43;         // unknown format: 640x480
    d[19] = 9;            // a period the list does not hold
    VideoServerControls c = ValidVideoServerControls();
    const FormContext ctx = context(Variant::FourChannel);
    ReadVideoSettings(VideoSettingsRecord::decode(d), c, ctx);
    const ChannelControls& ch = c.channels[0];
    EXPECT_FALSE(c.ntsc);
    EXPECT_TRUE(ch.motionDetect);
    EXPECT_EQ(ch.sensitivity, 1);
    EXPECT_TRUE(ch.sendEMail);
    EXPECT_EQ(ch.before, "3");
    EXPECT_EQ(ch.after, "11");
    // The total is derived from the two counts, 3 before + 11 after = 14, and the position within
    // it is the count before.
    EXPECT_EQ(ch.totalMax, 14);
    EXPECT_EQ(ch.totalPosition, 3);
    EXPECT_EQ(ch.imageFormat, 0);
    EXPECT_EQ(ch.scanIndex, -1);

    // Writing back normalises some odd values and keeps others. Sensitivity 5 was shown as medium
    // and returns as 7, and action 2 was shown as e-mail and returns as 1.
    auto back = zeroed();
    WriteVideoSettings(c, ctx).encode(back);
    EXPECT_EQ(back[14], 7);
    EXPECT_EQ(back[15], 1);
    // The period the list could not show goes back as the server sent it.
    EXPECT_EQ(back[19], 9);
}

TEST(VideoSettingsRecord, DuskhareWritesOneChannelWithTheEmailChoiceOfItsLetter)
{
    struct Case {
        Variant variant;
        bool sendEMail, useTriggerIp;
        uint8_t action;
    };
    // The variants differ in which button decides. DuskhareB sends 1 when e-mail is chosen and 0
    // otherwise, while DuskhareAC sends 0 when the trigger address is chosen and 1 otherwise. With
    // no button down they therefore send opposite values.
    const Case cases[] = {
        {Variant::DuskhareB, false, false, 0},  // neither button down
        {Variant::DuskhareB, true, false, 1},
        {Variant::DuskhareAC, false, false, 1},
        {Variant::DuskhareAC, false, true, 0},
    };
    for (const Case& k : cases) {
        VideoServerControls c = ValidVideoServerControls();
        c.channels[0].sendEMail = k.sendEMail;
        c.channels[0].useTriggerIp = k.useTriggerIp;
        auto d = zeroed();
        WriteVideoSettings(c, context(k.variant)).encode(d);
        EXPECT_EQ(d[15], k.action);
        // Bytes 23 to 61 are the blocks of channels 2 to 4 and the dwell time. The controls hold
        // counts for those channels too, so the zeros show that they were left out.
        EXPECT_EQ(std::vector<uint8_t>(d.begin() + 23, d.begin() + 62), std::vector<uint8_t>(39, 0));

        // And back: the same choice shows again.
        VideoServerControls read;
        // Action 0 comes back on a different button for each variant: useTriggerIp for DuskhareAC,
        // uploadIp for DuskhareB.
        ReadVideoSettings(VideoSettingsRecord::decode(d), read, context(k.variant));
        if (k.variant == Variant::DuskhareAC)
            EXPECT_EQ(read.channels[0].useTriggerIp, k.action == 0);
        else
            EXPECT_EQ(read.channels[0].uploadIp, k.action == 0);
    }
}

TEST(VideoNamesAndMac, RoundTripAtTheirOffsets)
{
    VideoServerControls c;
    c.channels[0].videoName = "Gate";
    // Name slots are 28 bytes wide from byte 12, so the fourth starts at 12 + 3 * 28 = 96. A name
    // of 30 characters fills its slot to the last byte with no terminator, and the reader has to
    // stop at the slot's width.
    c.channels[3].videoName = QString(30, 'x');
    auto d = zeroed();
    WriteVideoNames(c, context(Variant::FourChannel)).encode(d);
    EXPECT_EQ(d[12], 'G');
    EXPECT_EQ(d[96 + 27], 'x');  // cut at the slot's width
    VideoServerControls back;
    ReadVideoNames(VideoNamesRecord::decode(d), back, context(Variant::FourChannel));
    EXPECT_EQ(back.channels[0].videoName, "Gate");
    EXPECT_EQ(back.channels[3].videoName, QString(28, 'x'));

    // A short reply leaves the names beyond it empty.
    VideoServerControls shortRead;
    // The old text is there to show that a missing name clears the control. The mail form does the
    // opposite and keeps what a short reply lacks.
    shortRead.channels[3].videoName = "old";
    ReadVideoNames(VideoNamesRecord::decode(std::span(d).first(64)), shortRead, context(Variant::FourChannel));
    EXPECT_EQ(shortRead.channels[0].videoName, "Gate");
    EXPECT_EQ(shortRead.channels[3].videoName, "");

    // The first three parts typed here do not reach the record, which carries fixed bytes in their
    // place. The last three are sent as typed, in either letter case, and read back as two
    // uppercase digits.
    c.mac = {"99", "99", "99", "1F", "0a", "ff"};
    auto m = zeroed();
    WriteMacAddress(c).encode(m);
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 12, m.begin() + 18),
              (std::vector<uint8_t>{0x02, 0xA7, 0x5C, 0x1F, 0x0A, 0xFF}));
    ReadMacAddress(MacAddressRecord::decode(m), back);
    EXPECT_EQ(back.mac, (std::array<QString, 6>{"02", "A7", "5C", "1F", "0A", "FF"}));
}

TEST(NetworkForm, PublisherCategoryAndInfoServerGoBackAsTheServerHeldThem)
{
    FormContext four = context(Variant::FourChannel);
    FormContext dusk = context(Variant::DuskhareB);
    VideoServerControls c = ValidVideoServerControls();
    c.publisherName = "  My Shop  ";
    // The name takes 24 bytes, 72 to 95, and leaves no room for a terminator.
    c.cameraName = QString(24, 'c');
    c.publicPw = "12345678";
    c.supervisorPw = "boss";
    c.category = -1;
    c.categoryRead = 400;  // beyond the list
    c.infoServer = "my.own.host";

    auto d = zeroed();
    WriteNetworkSettings(c, four).encode(d);
    // The explicit length of 8 takes in the byte after the name, so this also proves that the
    // trailing spaces were trimmed and not just the leading ones.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&d[48]), 8), QByteArray("My Shop\0", 8));
    EXPECT_EQ(d[95], 'c');
    EXPECT_EQ(d[96], 0);
    // Eight characters fill bytes 32 to 39 completely, and the supervisor password follows
    // directly at 40.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&d[32]), 8), "12345678");
    EXPECT_EQ(d[40], 'b');
    EXPECT_EQ(d[97], 80);
    // The category is sent high byte first: 400 goes as 1 and 144. With no item selected, the
    // number last read from the server is sent in place of the selection.
    EXPECT_EQ((d[98] << 8) | d[99], 400);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&d[101])), "my.own.host");

    // The Duskhare camera takes the name as typed and nothing else in its
    // field: the hidden backup addresses do not land in it.
    c.backup0 = {"9", "9", "9", "9"};
    auto e = zeroed();
    WriteNetworkSettings(c, dusk).encode(e);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&e[48])), "  My Shop  ");
    // The 11 typed characters, spaces included, take bytes 48 to 58, so byte 59 is the first one
    // after the name.
    EXPECT_EQ(e[53 + 6], 0);

    VideoServerControls back;
    ReadNetworkSettings(d, back, four);
    EXPECT_EQ(back.publicPw, "12345678");
    // Reading fills the confirmation edit as well, so the password pairs match until the user
    // changes one of them.
    EXPECT_EQ(back.confirmPublicPw, "12345678");
    EXPECT_EQ(back.cameraName, QString(24, 'c'));
    EXPECT_EQ(back.category, -1);
    EXPECT_EQ(back.infoServer, "my.own.host");
    EXPECT_EQ(back.ip, (std::array<QString, 4>{"1", "2", "3", "4"}));
}

TEST(NetworkForm, RegionNamesMapToTheirHosts)
{
    const auto hosts = common::InfoServerHosts::defaults();
    const QStringList regions = RegionNames();
    // The region list counts from 0 and the hosts from 1, hence the i + 1.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(InfoServerToSend(regions[i], hosts), hosts.host(i + 1));
        EXPECT_EQ(ShownInfoServer(hosts.host(i + 1), hosts), regions[i]);
    }
    EXPECT_EQ(regions[4], "THAILAND SERVER");
    EXPECT_EQ(ShownInfoServer(hosts.host1Domain, hosts), "USA SERVER");
    EXPECT_EQ(ShownInfoServer("0.0.0.0", hosts), "");
    EXPECT_EQ(InfoServerToSend("", hosts), "0.0.0.0");
}

TEST(NetworkForm, DuskhareReadsTheBackupAddresses)
{
    // Bytes 53 to 56 are the first backup address and the second starts at 57. In the four-channel
    // layout the publisher name, which starts at 48, runs over the same bytes.
    auto d = zeroed();
    d[53] = 10;
    d[56] = 4;
    d[57] = 172;
    VideoServerControls c;
    ReadNetworkSettings(d, c, context(Variant::DuskhareAC));
    EXPECT_EQ(c.backup0, (std::array<QString, 4>{"10", "0", "0", "4"}));
    EXPECT_EQ(c.backup1[0], "172");
}

TEST(MailForm, WrapsAddressesAndKeepsWhatAShortReplyDoesNotCarry)
{
    VideoServerControls c;
    c.from = "a@b";
    c.to = "";
    c.cc = "c@d";
    c.channels[0].after = "6";
    c.channels[0].imageFormat = 2;
    c.authentication = true;
    c.loginName = "login";
    // The long mail record needs more than the default 128 bytes: the Cc address alone starts at
    // 209.
    auto d = zeroed(256);
    WriteMailSettings(c).encode(d);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&d[17])), "<a@b>");
    EXPECT_EQ(d[57], 0);  // empty: no "<>"
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&d[209])), "<c@d>");
    EXPECT_EQ(d[142], 'B');
    EXPECT_EQ(d[143], 6);
    EXPECT_EQ(d[144], 1);
    EXPECT_EQ(d[12], 0);

    VideoServerControls back;
    ReadMailSettings(vlink::MailSettingsRecord::decode(d), back);
    EXPECT_EQ(back.from, "a@b");
    EXPECT_EQ(back.cc, "c@d");
    EXPECT_EQ(back.channels[0].imageFormat, 2);
    EXPECT_EQ(back.channels[0].after, "6");
    EXPECT_EQ(back.loginName, "login");

    // The short form ends before the fields of the long one: they keep
    // what the controls held, so the next Update writes them back unchanged.
    d[18] = 'x';  // From: "<x@b>"
    // The subject is set on the controls alone, not in the record, so its survival shows that the
    // short read leaves it untouched. The changed From address shows that the short reply was read
    // at all.
    back.subject = "subject";
    ReadMailSettings(vlink::MailSettingsRecord::decode(std::span(d).first(160)), back);
    EXPECT_EQ(back.from, "x@b");
    EXPECT_EQ(back.loginName, "login");
    EXPECT_EQ(back.subject, "subject");
    EXPECT_TRUE(back.authentication);
    EXPECT_EQ(back.channels[0].after, "6");
    EXPECT_EQ(back.channels[0].imageFormat, 2);
}

TEST(StatusForm, FillsTheClockAndKeepsItWhenInvalid)
{
    // Times and dates are packed as decimal digits, one per half byte, so 0x23 means 23 and not
    // 35. The weekday is a plain number from 1, shown as an index from 0, so 7 becomes 6.
    auto d = zeroed(32);
    d[9] = 1;
    d[17] = 0x23;
    d[18] = 0x59;
    d[22] = 0x07;
    d[23] = 0x03;
    d[24] = 0x04;
    d[25] = 7;
    d[26] = 0x05;
    // Each device has one bit, the lowest for device 0. 0x81 sets the polarity of devices 0 and 7,
    // and the next byte, 0x01, enables device 0 alone.
    d[29] = 0x81;
    d[30] = 0x01;
    VideoServerControls c;
    const auto clock = ReadStatus(vlink::StatusRecord::decode(d), c);
    ASSERT_TRUE(clock);
    EXPECT_EQ(*clock, QDateTime(QDate(2007, 3, 4), QTime(5, 0, 0)));
    EXPECT_EQ(c.camYear, "2007");
    EXPECT_EQ(c.weekday, 6);  // Sunday
    EXPECT_EQ(c.startHour, 23);
    EXPECT_EQ(c.startMin, 59);
    EXPECT_TRUE(c.triggerOutOn);
    EXPECT_EQ(c.devicePolarity[0], 1);
    EXPECT_EQ(c.devicePolarity[7], 1);
    EXPECT_TRUE(c.deviceEnabled[0]);
    EXPECT_FALSE(c.polarityEnabled[7]);

    // An invalid date yields no clock, yet the rest of the reply is still applied: the weekday
    // changes from 6 to -1 because 9 is outside its range.
    d[23] = 0x13;  // month 13
    d[25] = 9;     // no weekday
    EXPECT_FALSE(ReadStatus(vlink::StatusRecord::decode(d), c));
    EXPECT_EQ(c.weekday, -1);
}

TEST(ScheduleAndSecurityForms, PackTheControls)
{
    VideoServerControls c = ValidVideoServerControls();
    c.startHour = 8;
    c.startMin = 60;  // the empty last item
    c.camYear = "2026";
    c.camMonth = "12";
    c.weekday = 0;
    c.deviceEnabled.fill(true);
    c.devicePolarity.fill(1);
    c.timeLag = "30";
    auto d = zeroed(32);
    // The fields shared with the status reply sit two bytes lower here: start hour 15 against 17,
    // year 20 against 22, device bits 27 and 28 against 29 and 30. The time lag is a plain number,
    // not packed digits, and the empty minute item goes out as 0.
    WriteScheduleClock(c).encode(d);
    EXPECT_EQ(d[15], 0x08);
    EXPECT_EQ(d[16], 0x00);
    EXPECT_EQ(d[19], 30);
    EXPECT_EQ(d[20], 0x26);
    EXPECT_EQ(d[21], 0x12);
    EXPECT_EQ(d[23], 1);
    EXPECT_EQ(d[27], 0xFF);
    EXPECT_EQ(d[28], 0xFF);

    // Motion is on for the third channel alone, which separates the two variants below: one
    // combines the channels, the other looks at the first.
    c.channels[2].motionDetect = true;
    c.channels[0].sensitivity = 0;
    c.triggerOutTime = "9";
    auto s = zeroed(32);
    WriteSecuritySettings(c, context(Variant::FourChannel)).encode(s);
    EXPECT_EQ(s[15], 1);  // any channel
    EXPECT_EQ(s[18], 9);
    EXPECT_EQ(s[19], '<');
    auto one = zeroed(32);
    WriteSecuritySettings(c, context(Variant::DuskhareAC)).encode(one);
    EXPECT_EQ(one[15], 0);  // channel 1 alone
}

TEST(UpdateChecks, FindTheFirstBadEditThenThePasswordPairs)
{
    // Each case spoils valid controls in one way and names the expected message and the edits to
    // be cleared. Edit names count channels and MAC parts from 1, so channels[3] belongs to
    // editAttachNum4 and mac[4] to EditMAC5. When both password pairs differ, only the supervisor
    // pair is reported.
    struct Case {
        const char* what;
        void (*spoil)(VideoServerControls&);
        int text;
        QStringList clear;
    };
    const Case cases[] = {
        {"octet 256", [](VideoServerControls& c) { c.gateway[2] = "256"; }, CheckText::BadOctet,
         {"editGatewayC"}},
        {"octet not a number", [](VideoServerControls& c) { c.ip[0] = "x"; }, CheckText::BadOctet, {"editIPA"}},
        {"port 0", [](VideoServerControls& c) { c.port = "0"; }, CheckText::BadPort, {"editPort"}},
        {"port 65536", [](VideoServerControls& c) { c.port = "65536"; }, CheckText::BadPort, {"editPort"}},
        {"images after", [](VideoServerControls& c) { c.channels[3].after = "300"; }, CheckText::BadByte,
         {"editAttachNum4"}},
        {"time lag", [](VideoServerControls& c) { c.timeLag = ""; }, CheckText::BadByte, {"editTimeLag"}},
        {"MAC part", [](VideoServerControls& c) { c.macUnlocked = true; c.mac[4] = "G1"; },
         CheckText::BadMac, {"EditMAC5"}},
        {"both pairs", [](VideoServerControls& c) { c.confirmSupervisorPw = "a"; c.confirmPublicPw = "b"; },
         CheckText::SupervisorPairDiffers, {"editSupervisorPW", "editConfirmSupervisorPW"}},
        {"public pair", [](VideoServerControls& c) { c.confirmPublicPw = "b"; }, CheckText::PublicPairDiffers,
         {"editPublicPW", "editConfirmPublicPW"}},
    };
    const FormContext ctx = context(Variant::FourChannel, true);
    // The unspoiled controls must pass first; otherwise a problem found below could not be put
    // down to the spoiled edit.
    EXPECT_FALSE(CheckUpdateInput(ValidVideoServerControls(), ctx));
    for (const Case& k : cases) {
        VideoServerControls c = ValidVideoServerControls();
        k.spoil(c);
        const auto problem = CheckUpdateInput(c, ctx);
        // This has to be an ASSERT, since the next lines dereference the result. A miss ends the
        // whole test, so later cases do not run.
        ASSERT_TRUE(problem) << k.what;
        EXPECT_EQ(problem->text, k.text) << k.what;
        EXPECT_EQ(problem->clear, k.clear) << k.what;
    }
    // The Duskhare camera has one channel: the other channels' edits are
    // not its concern.
    VideoServerControls c = ValidVideoServerControls();
    c.channels[3].after = "x";
    EXPECT_FALSE(CheckUpdateInput(c, context(Variant::DuskhareAC)));
}
