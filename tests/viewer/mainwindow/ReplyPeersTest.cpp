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

// Each peer has an address of its own; 9 is nobody's.
PeerSet peers()
{
    PeerSet p;
    p.Connected = at(2);
    p.Login = at(2);
    p.SwitchPanel = at(3);
    p.DecoderPanel = at(4);
    p.SearchServer = at(5);
    p.DirectoryServers = {at(6), CameraEndpoint()};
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
        // A name only ever fills its own sender's rows.
        {"camera name", reply(CmdReply::CameraName), {2, 3, 4, 5, 6, 9}},
        {"publisher name", reply(CmdReply::PublisherNameSecondKind), {2, 3, 4, 5, 6, 9}},
        {"login", CameraDatagram(0x21, Kind::LoginReply, {{18, 3}}), {2}},
        {"gprs", CameraDatagram(0x21, Kind::GprsReply, {{3, 8}}), {2}},
        {"name block", CameraDatagram(0x27, Kind::NameBlockReply, {{3, 1}}, 224), {3}},
        {"name block as a command reply", CameraDatagram(0x21, Kind::CommandReply, {{2, 3}, {3, 2}}), {3}},
        {"search answer", CameraDatagram(0x22, Kind::DirectoryReply, {{2, 7}}, 64), {5}},
        {"directory entry", CameraDatagram(0x22, Kind::DirectoryReply, {{2, 9}}, 64), {6}},
        {"picture", fragment(0), {2}},
        {"alarm picture", fragment(1), {2}},
        {"unknown kind", CameraDatagram(0x21, 0x77), {}},
        {"wrong length", Bytes(33, 0x21), {}},
    };
    for (const Case& c : cases) {
        for (int last : {2, 3, 4, 5, 6, 9}) {
            const bool expected = std::find(c.from.begin(), c.from.end(), last) != c.from.end();
            EXPECT_EQ(MayDispatch(peers(), at(last), c.datagram, false), expected) << c.what << " from " << last;
        }
        // The right address at another port is another peer.
        const bool fromAnyone = std::find(c.from.begin(), c.from.end(), 9) != c.from.end();
        EXPECT_EQ(MayDispatch(peers(), at(2, 81), c.datagram, false), fromAnyone) << c.what;
    }
    // Nothing passes while nobody is connected, names aside.
    EXPECT_FALSE(MayDispatch(PeerSet{}, CameraEndpoint(), reply(CmdReply::Status), false));
    EXPECT_TRUE(MayDispatch(PeerSet{}, at(9), reply(CmdReply::CameraName), false));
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

    // Once one is followed, only it is heard, on either socket.
    p.AlarmCamera = at(7);
    p.Connected = at(7);
    EXPECT_TRUE(MayDispatch(p, at(7), fragment(1), true));
    EXPECT_TRUE(MayDispatch(p, at(7), fragment(0), false));
    EXPECT_TRUE(MayDispatch(p, at(7), reply(CmdReply::Status), true));
    EXPECT_FALSE(MayDispatch(p, at(9), fragment(1), true));
    EXPECT_FALSE(MayDispatch(p, at(2), fragment(1), false));
}
