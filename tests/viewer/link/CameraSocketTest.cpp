#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <vector>

#include "viewer/link/CameraSocket.h"

using namespace viewer::link;

namespace {

struct Camera {
    Camera(const char* address) : host(address)
    {
        EXPECT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
    }
    CameraEndpoint endpoint() const { return CameraEndpoint(host, socket.localPort()); }
    std::vector<Datagram> received(size_t count)
    {
        std::vector<Datagram> got;
        const bool arrived = QTest::qWaitFor(
            [&] {
                while (socket.hasPendingDatagrams()) {
                    Datagram d(size_t(socket.pendingDatagramSize()));
                    socket.readDatagram(reinterpret_cast<char*>(d.data()), qint64(d.size()));
                    got.push_back(d);
                }
                return got.size() >= count;
            },
            5000);
        EXPECT_TRUE(arrived) << "only " << got.size() << " of " << count << " datagrams arrived";
        return got;
    }
    QString host;
    QUdpSocket socket;
};

Password passwordAt(const Datagram& d, size_t offset)
{
    Password p{};
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(offset), p.size(), p.begin());
    return p;
}

}  // namespace

TEST(CameraSocket, APasswordTravelsOnlyToTheCameraItWasGivenFor)
{
    CameraPasswords::ForgetAll();
    Camera owner("127.0.0.2");
    Camera other("127.0.0.3");
    const Password secret = MakePassword("secret");
    CameraPasswords::Grant(owner.endpoint(), secret);

    struct Case {
        Datagram request;
        size_t offset;
    };
    const Case cases[] = {
        {BuildLoginRequest(PasswordKind::Supervisor, secret), 21},
        {BuildTriggerOutputRequest(true, secret), 7},
        {BuildSetupRequest(Setup::ReadNetwork, secret), 4},
        {BuildMailWriteRequest(secret), 4},
        {BuildGprsRequest(Gprs::CloseConnection, secret), 4},
        {BuildNameBlockRequest(NameBlock::Read, secret, 1), 4},
    };
    CameraSocket socket;
    for (const Case& c : cases) {
        ASSERT_TRUE(socket.Send(owner.endpoint(), c.request));
        ASSERT_TRUE(socket.Send(other.endpoint(), c.request));
        const auto toOwner = owner.received(1);
        const auto toOther = other.received(1);
        ASSERT_EQ(toOwner.size(), 1u);
        ASSERT_EQ(toOther.size(), 1u);
        EXPECT_EQ(toOwner[0], c.request);
        // The other camera gets the same request with the field zeroed, so
        // it asks for its own password.
        EXPECT_EQ(passwordAt(toOther[0], c.offset), Password{}) << int(c.request[1]);
        Datagram blanked = c.request;
        std::fill_n(blanked.begin() + static_cast<std::ptrdiff_t>(c.offset), 8, 0);
        EXPECT_EQ(toOther[0], blanked);
    }
    // The owner is the same camera in any written form; its other port is
    // another camera.
    EXPECT_TRUE(CameraPasswords::BelongsTo(secret, CameraEndpoint("127.000.000.002", owner.socket.localPort())));
    EXPECT_FALSE(CameraPasswords::BelongsTo(secret, CameraEndpoint("127.0.0.2", owner.socket.localPort() + 1)));
    EXPECT_TRUE(CameraPasswords::BelongsTo(Password{}, other.endpoint()));
}

TEST(CameraPasswords, ASecretOfAnyWidthBelongsOnlyWhereItWasGranted)
{
    CameraPasswords::ForgetAll();
    const CameraEndpoint camera("127.0.0.2", 1500);
    const CameraEndpoint otherPort("127.0.0.2", 1501);
    const std::vector<uint8_t> mailPassword{'s', 'm', 't', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CameraPasswords::Grant(camera, std::span<const uint8_t>(mailPassword).first(4));
    // The same text, in a field of 16 bytes or in an 8-byte password field.
    EXPECT_TRUE(CameraPasswords::BelongsTo(mailPassword, camera));
    EXPECT_TRUE(CameraPasswords::BelongsTo(Password{'s', 'm', 't', 'p'}, camera));
    EXPECT_FALSE(CameraPasswords::BelongsTo(mailPassword, otherPort));
    // A longer or shorter text is another secret; zeros belong everywhere.
    EXPECT_FALSE(CameraPasswords::BelongsTo(Password{'s', 'm', 't', 'p', 's'}, camera));
    EXPECT_FALSE(CameraPasswords::BelongsTo(Password{'s', 'm', 't'}, camera));
    EXPECT_TRUE(CameraPasswords::BelongsTo(std::vector<uint8_t>(16, 0), otherPort));
    CameraPasswords::ForgetAll();
}

TEST(CameraSocket, NothingLeavesForAnEndpointWithoutAddressOrUsablePort)
{
    Camera camera("127.0.0.2");
    CameraSocket socket;
    const Datagram query = BuildStatusQuery();
    EXPECT_FALSE(socket.Send(CameraEndpoint(), query));
    EXPECT_FALSE(socket.Send(CameraEndpoint("kestro-unlooked.invalid", camera.socket.localPort()), query));
    EXPECT_FALSE(socket.Send(CameraEndpoint("127.0.0.2", 0), query));
    // 65536 + the camera's port must not wrap round to the camera.
    EXPECT_FALSE(socket.Send(CameraEndpoint("127.0.0.2", 65536 + camera.socket.localPort()), query));
    EXPECT_TRUE(socket.Send(CameraEndpoint("127.000.0.02", camera.socket.localPort()), query));
    const auto got = camera.received(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], query);
}
