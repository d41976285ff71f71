/*
 * Sends setup requests to a FakeSetupCamera over a UDP socket on localhost and checks the
 * datagrams that come back. Each test builds a camera, the setup side on top of it and a Peer
 * aimed at the camera's port, in that order, then asks one request at a time. The setup side keeps
 * its settings between requests, so a later read can check what an earlier write did.
 */
#include <optional>
#include <vector>

#include <QUdpSocket>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "tests/support/FakeSetupCamera.h"

using namespace viewer::link;
using testsupport::Bytes;

namespace {

// The viewer's side, as a plain socket: it sends one request and collects
// the answers.
class Peer {
public:
    explicit Peer(const testsupport::FakeCamera& camera) : port(camera.port())
    {
        // Port 0 lets the system pick a free port, so no fixed port has to be available.
        socket.bind(QHostAddress::LocalHost, 0);
    }
    std::optional<Bytes> ask(const Bytes& request)
    {
        socket.writeDatagram(reinterpret_cast<const char*>(request.data()), qint64(request.size()),
                             QHostAddress::LocalHost, port);
        if (!platform::pumpUntil([&] { return socket.hasPendingDatagrams(); }, 3000))
            return std::nullopt;
        // The buffer takes its size from the waiting datagram, because readDatagram discards
        // whatever does not fit.
        Bytes answer(size_t(socket.pendingDatagramSize()));
        socket.readDatagram(reinterpret_cast<char*>(answer.data()), qint64(answer.size()));
        return answer;
    }
    QUdpSocket socket;
    uint16_t port;
};

}  // namespace

TEST(FakeSetupCamera, WritesShowInLaterReads)
{
    testsupport::FakeCamera camera;
    testsupport::FakeSetupCamera setup(camera);
    Peer peer(camera);

    // A new camera has no supervisor password set, so the empty one is accepted here.
    Bytes write = BuildSetupRequest(Setup::WriteNetwork, MakePassword(""));
    NetworkSettingsRecord r;
    r.cameraName = "Renamed";
    r.supervisorPassword = MakePassword("newpw");
    r.encode(write);
    ASSERT_EQ(peer.ask(write)->at(3), SetupReplyCode::NetworkWritten);

    // The old password is refused now; the new one reads what was written.
    EXPECT_EQ(peer.ask(BuildSetupRequest(Setup::ReadNetwork, MakePassword("")))->at(3),
              SetupReplyCode::NetworkPassword);
    const auto read = peer.ask(BuildSetupRequest(Setup::ReadNetwork, MakePassword("newpw")));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 128u);
    EXPECT_EQ(*NetworkSettingsRecord::decode(*read).cameraName, "Renamed");

    // A long mail read is answered in its own length.
    Bytes mailRead = BuildMailReadRequest(256);
    const auto mail = peer.ask(mailRead);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->size(), 256u);
    // Byte 0 is 0x20 plus the number of 32-byte blocks: 256 / 32 is 8, hence 0x28.
    EXPECT_EQ(mail->at(0), 0x28);
    EXPECT_TRUE(IsWholeBlockPacket(*mail));
}

TEST(FakeSetupCamera, SingleSettingsEchoTheirNewState)
{
    testsupport::FakeCamera camera;
    testsupport::FakeSetupCamera setup(camera);
    Peer peer(camera);
    struct Case { uint8_t sub; uint8_t value; uint8_t code; };
    const Case cases[] = {{Cmd::MotionDetection, 1, 21}, {Cmd::TriggerInput, 0, 25}, {Cmd::TriggerOutput, 1, 29},
                          {Cmd::MotionSensitivity, '>', 35}, {Cmd::TriggerOutputDuration, 9, 32}};
    for (const auto& c : cases) {
        CommandOperands ops;
        ops.b = c.value;
        ops.password = MakePassword("");
        const auto answer = peer.ask(BuildCommandRequest(c.sub, ops));
        // The cast prints the sub-command as a number; a uint8_t would stream as a character.
        ASSERT_TRUE(answer) << int(c.sub);
        EXPECT_EQ(answer->at(3), c.code);
        EXPECT_EQ(answer->at(6), c.value);
    }
    // The cases ran against one camera, so its status now shows their writes together; the trigger
    // input is the one case not looked up here.
    const auto status = StatusRecord::decode(*peer.ask(BuildStatusQuery()));
    EXPECT_TRUE(*status.motionDetection);
    EXPECT_TRUE(*status.triggerOutputOn);
    EXPECT_EQ(*status.sensitivity, '>');
    EXPECT_EQ(*status.triggerOutSeconds, 9);
}
