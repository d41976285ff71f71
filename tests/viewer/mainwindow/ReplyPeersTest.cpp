#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/mainwindow/ReplyPeers.h"

using testsupport::Bytes;
using testsupport::CameraDatagram;
using namespace viewer::link;
using namespace viewer::mainwindow;

namespace {

CameraEndpoint at(int last, int port = 80)
{
    return CameraEndpoint(QString("127.0.0.%1").arg(last), port);
}

// Each peer has an address of its own; 8 was asked for its name only; 9 is
// nobody's.
PeerSet peers()
{
    PeerSet p;
    p.Connected = at(2);
    p.Login = at(2);
    p.SwitchPanel = at(3);
    p.DecoderPanel = at(4);
    p.SearchServer = at(5);
    p.DirectoryServers = {at(6), CameraEndpoint()};
    p.NamesAsked = std::make_shared<const std::vector<CameraEndpoint>>(std::vector<CameraEndpoint>{at(8)});
    return p;
}

Bytes reply(uint8_t code)
{
    return CameraDatagram(0x21, Kind::CommandReply, {{3, code}});
}

Bytes fragment(uint8_t alarmByte)
{
    // First and last fragment of frame 1, size "A".
    return CameraDatagram(0x21, 0x20, {{2, 0x80}, {3, 0}, {7, 1}, {8, 'A'}, {9, alarmByte}});
}

}  // namespace

TEST(ReplyPeers, EachReplyCountsOnlyFromThePeerItsRequestWentTo)
{
    struct Case {
        const char* what;
        Bytes datagram;
        std::vector<int> from;  // senders (last address part) that pass
    };
    const Case cases[] = {
        {"status", reply(CmdReply::Status), {2}},
        {"motion", reply(CmdReply::MotionState), {2}},
        {"device information", reply(CmdReply::DeviceInfo), {2}},
        {"channel", reply(CmdReply::Channel), {2}},
        {"picture size password", reply(CmdReply::PictureSizePassword), {2}},
        // The panels' own requests are answered by their cameras.
        {"register value", reply(CmdReply::RegisterValue), {2, 4}},
        {"register password", reply(CmdReply::RegisterWritePasswordAlt), {2, 4}},
        {"switch frame taken", reply(CmdReply::Rz62Accepted), {2, 3}},
        {"switch password", reply(CmdReply::Rz62Password), {2, 3}},
        // A name comes from a camera asked for it.
        {"camera name", reply(CmdReply::CameraName), {2, 8}},
        {"publisher name", reply(CmdReply::PublisherNameSecondKind), {2, 8}},
        {"login", CameraDatagram(0x21, Kind::LoginReply, {{18, 3}}), {2}},
        {"gprs", CameraDatagram(0x21, Kind::GprsReply, {{3, 8}}), {2}},
        {"name block", CameraDatagram(0x27, Kind::NameBlockReply, {{3, 1}}, 224), {3}},
        {"name block as a command reply", CameraDatagram(0x21, Kind::CommandReply, {{2, 3}, {3, 2}}), {3}},
        {"search answer", CameraDatagram(0x22, Kind::DirectoryReply, {{2, 7}}, 64), {5}},
        {"picture", fragment(0), {2}},
        {"alarm picture", fragment(1), {2}},
        {"unknown kind", CameraDatagram(0x21, 0x77), {}},
        {"wrong length", Bytes(33, 0x21), {}},
    };
    for (const Case& c : cases) {
        for (int last : {2, 3, 4, 5, 6, 8, 9}) {
            const bool expected = std::find(c.from.begin(), c.from.end(), last) != c.from.end();
            EXPECT_EQ(Judge(peers(), at(last), c.datagram, false), expected ? Admission::Dispatch : Admission::Drop)
                << c.what << " from " << last;
        }
        // The right address at another port is another peer.
        EXPECT_EQ(Judge(peers(), at(2, 81), c.datagram, false), Admission::Drop) << c.what;
    }
    // Nothing passes while nobody is connected or asked.
    EXPECT_FALSE(MayDispatch(PeerSet{}, CameraEndpoint(), reply(CmdReply::Status), false));
    EXPECT_FALSE(MayDispatch(PeerSet{}, at(9), reply(CmdReply::CameraName), false));
}

TEST(ReplyPeers, ADirectoryServerIsHeardOnlyForItsEntriesWhileItsListIsOutstanding)
{
    PeerSet p = peers();
    const Bytes entry = CameraDatagram(0x22, Kind::DirectoryReply, {{2, 9}}, 64);
    // Whatever kind it claims, its message is an entry and nothing else.
    const Bytes entryAsStatus = CameraDatagram(0x21, Kind::CommandReply, {{2, 9}, {3, CmdReply::Status}});
    EXPECT_EQ(Judge(p, at(6), entry, false), Admission::DirectoryEntry);
    EXPECT_EQ(Judge(p, at(6), entryAsStatus, false), Admission::DirectoryEntry);
    EXPECT_EQ(Judge(p, at(6), reply(CmdReply::Status), false), Admission::Drop);
    EXPECT_EQ(Judge(p, at(6), entry, true), Admission::Drop);
    EXPECT_EQ(Judge(p, at(9), entry, false), Admission::Drop);
    EXPECT_EQ(Judge(p, at(2), entry, false), Admission::Drop);
    // Once the list is in, the server is nobody.
    p.DirectoryServers = {};
    EXPECT_EQ(Judge(p, at(6), entry, false), Admission::Drop);
    EXPECT_EQ(Judge(p, at(6), entryAsStatus, false), Admission::Drop);
    EXPECT_EQ(Judge(p, at(2), entryAsStatus, false), Admission::Dispatch);
}

TEST(ReplyPeers, TheAlarmListenerHearsAlarmPicturesFromAnyCameraUntilOneIsFollowed)
{
    PeerSet p = peers();
    // Any camera may raise an alarm; nothing else is heard there.
    EXPECT_TRUE(MayDispatch(p, at(9), fragment(1), true));
    EXPECT_TRUE(MayDispatch(p, at(9), fragment(0xA5), true));
    EXPECT_FALSE(MayDispatch(p, at(9), fragment(0), true));
    EXPECT_FALSE(MayDispatch(p, at(2), fragment(0), true));
    EXPECT_FALSE(MayDispatch(p, at(9), reply(CmdReply::Status), true));
    EXPECT_FALSE(MayDispatch(p, at(2), reply(CmdReply::CameraName), true));

    // Once one is followed, only its pictures are heard, on either socket;
    // it is not the connected camera, so nothing else of it counts.
    p.AlarmCamera = at(7);
    EXPECT_TRUE(MayDispatch(p, at(7), fragment(1), true));
    EXPECT_TRUE(MayDispatch(p, at(7), fragment(0), false));
    EXPECT_FALSE(MayDispatch(p, at(7), reply(CmdReply::Status), true));
    EXPECT_FALSE(MayDispatch(p, at(7), reply(CmdReply::Status), false));
    EXPECT_FALSE(MayDispatch(p, at(9), fragment(1), true));
    // The connected camera raising the alarm itself is still the peer it was.
    p.AlarmCamera = at(2);
    EXPECT_TRUE(MayDispatch(p, at(2), reply(CmdReply::Status), true));
}

TEST(ReplyPeers, ACameraKnownOnlyByItsAlarmAsksForAPasswordInVain)
{
    PeerSet p = peers();
    p.AlarmCamera = at(7);
    p.AlarmSlots[2] = at(10);
    const Bytes asks[] = {
        CameraDatagram(0x21, Kind::LoginReply, {{18, LoginCode::SupervisorWanted}}),
        CameraDatagram(0x21, Kind::LoginReplyAlt, {{18, LoginCode::PublicWanted}}),
        reply(CmdReply::PictureSizePassword),
        reply(CmdReply::Rz62Password),
        CameraDatagram(0x21, Kind::GprsReply, {{3, Gprs::ClosePasswordCode}}),
        CameraDatagram(0x27, Kind::NameBlockReply, {{3, NameBlock::PasswordCode}}, 224),
        CameraDatagram(0x27, Kind::NameBlockReply, {{3, 10}}, 224),
    };
    for (const Bytes& d : asks) {
        for (bool listener : {false, true}) {
            EXPECT_EQ(Judge(p, at(7), d, listener), Admission::AlarmOnlyAsksForPassword);
            EXPECT_EQ(Judge(p, at(10), d, listener), Admission::AlarmOnlyAsksForPassword);
            EXPECT_EQ(Judge(p, at(9), d, listener), Admission::Drop);
        }
    }
    // Anything else of theirs changes nothing.
    EXPECT_EQ(Judge(p, at(10), reply(CmdReply::Status), false), Admission::Drop);
    EXPECT_EQ(Judge(p, at(10), CameraDatagram(0x21, Kind::LoginReply, {{18, 3}}), false), Admission::Drop);
    EXPECT_TRUE(KnownOnlyByAlarm(p, at(7)));
    EXPECT_TRUE(KnownOnlyByAlarm(p, at(10)));
    EXPECT_FALSE(KnownOnlyByAlarm(p, at(9)));
    // The camera the user chose is never one, even while its alarm is
    // followed.
    p.AlarmCamera = at(2);
    EXPECT_FALSE(KnownOnlyByAlarm(p, at(2)));
    // The luma test stream comes from the chosen camera alone.
    EXPECT_TRUE(MayTakeYData(p, at(2)));
    EXPECT_FALSE(MayTakeYData(p, at(10)));
    EXPECT_FALSE(MayTakeYData(p, at(2, 81)));
}
