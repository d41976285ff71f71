/*
 * Sends camera requests through a real CameraSocket to UDP sockets on loopback addresses and
 * compares the bytes that arrive. A table of requests lists where each one carries passwords. A
 * secret is granted to one camera with CameraPasswords::Grant, and Send then decides field by
 * field whether the receiver may see it, putting zeros in place of the others. The grants are
 * shared by the process, so the tests that use them clear them at the start and at the end.
 */
#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <vector>

#include "viewer/link/CameraSocket.h"
#include "viewer/link/SettingsRecords.h"

using namespace viewer::link;

namespace {

struct Camera {
    Camera(const char* address) : host(address)
    {
        // Port 0 lets the system choose a free port, so cameras do not collide with each other or
        // with other programs.
        EXPECT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
    }
    CameraEndpoint endpoint() const { return CameraEndpoint(host, socket.localPort()); }
    std::vector<Datagram> received(size_t count)
    {
        // Waits until at least count datagrams are there. It may return more, and returns fewer
        // after a time-out, so callers check the size before indexing.
        std::vector<Datagram> got;
        const bool arrived = QTest::qWaitFor(
            [&] {
                while (socket.hasPendingDatagrams()) {
                    // The buffer is sized from the pending datagram first, because reading into a
                    // smaller one would lose the rest.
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

// Every record that carries a secret, with the fields that hold one.
struct SecretCase {
    const char* name;
    Datagram request;
    std::vector<std::pair<size_t, size_t>> secrets;  // offset, width
};

std::vector<SecretCase> everyRecordWithASecret(const Password& inForce)
{
    // The place of the password in force depends on the kind of request: offset 21 in a login, 7
    // in the commands and 4 in the setup, mail, GPRS and name block requests.
    std::vector<SecretCase> cases{
        {"login", BuildLoginRequest(PasswordKind::Supervisor, inForce), {{21, 8}}},
        {"command", BuildTriggerOutputRequest(true, inForce), {{7, 8}}},
        {"stop alarm pictures", BuildStopAlarmPicturesRequest(inForce), {{7, 8}}},
        {"RZ62 frame", BuildRz62FrameRequest({2, '#', 0x12, 0x34, 'R', 0x81, 3}, inForce), {{7, 8}}},
        {"security record", BuildRecordCommandRequest(Cmd::SecuritySettings, inForce), {{7, 8}}},
        {"setup read", BuildSetupRequest(Setup::ReadNetwork, inForce), {{4, 8}}},
        {"setup apply", BuildSetupRequest(Setup::Apply, inForce), {{4, 8}}},
        {"short mail write", BuildMailWriteRequest(inForce), {{4, 8}}},
        {"GPRS close", BuildGprsRequest(Gprs::CloseConnection, inForce), {{4, 8}}},
        {"name block read", BuildNameBlockRequest(NameBlock::Read, inForce, 1), {{4, 8}}},
        {"name block write", BuildNameBlockRequest(NameBlock::Write, inForce, 2), {{4, 8}}},
    };
    // Three separate secrets: the password in force at 4 to 11 and the two new ones at 32 to 39
    // and 40 to 47. The record is encoded into the request already built, beside the password that
    // opens it.
    SecretCase network{"network record", BuildSetupRequest(Setup::WriteNetwork, inForce), {{4, 8}, {32, 8}, {40, 8}}};
    NetworkSettingsRecord record;
    record.publicPassword = MakePassword("newpub");
    record.supervisorPassword = MakePassword("newsuper");
    record.cameraName = "Harbour";
    record.port = 1500;
    record.encode(network.request);
    cases.push_back(network);

    SecretCase mail{"long mail record", BuildMailWriteRequest(inForce, MailSettingsRecord::LongSize), {{4, 8}, {161, 16}}};
    MailSettingsRecord mailRecord;
    mailRecord.loginName = "viewer";
    // Sixteen characters fill the field to its last byte with no closing zero, so a secret without
    // a terminator is covered too.
    mailRecord.loginPassword = "smtp-password-16";
    mailRecord.subject = "Alarm";
    mailRecord.encode(mail.request);
    cases.push_back(mail);

    SecretCase gprs{"GPRS record", BuildGprsRequest(Gprs::Write, inForce), {{4, 8}, {52, 16}}};
    GprsSettingsRecord gprsRecord;
    gprsRecord.ispLoginName = "isp";
    // Eight characters in a field of sixteen: the rest is padding, and the field must still be
    // recognised as this secret.
    gprsRecord.ispLoginPassword = "isp-word";
    gprsRecord.smsPhone = "5551234";
    gprsRecord.encode(gprs.request);
    cases.push_back(gprs);
    return cases;
}

}  // namespace

TEST(CameraSocket, EverySecretFieldOfEveryRecordTravelsOnlyToTheCameraItBelongsTo)
{
    CameraPasswords::ForgetAll();
    Camera owner("127.0.0.2");
    Camera other("127.0.0.3");
    const Password inForce = MakePassword("secret");
    CameraSocket socket;
    for (const SecretCase& c : everyRecordWithASecret(inForce)) {
        // Each secret of the request is the owner's.
        for (auto [offset, width] : c.secrets)
            CameraPasswords::Grant(owner.endpoint(), std::span<const uint8_t>(c.request).subspan(offset, width));
        ASSERT_TRUE(socket.Send(owner.endpoint(), c.request));
        // Withholding a secret is not a failed send: the call still succeeds and a datagram of the
        // same length goes out.
        ASSERT_TRUE(socket.Send(other.endpoint(), c.request));
        const auto toOwner = owner.received(1);
        const auto toOther = other.received(1);
        ASSERT_EQ(toOwner.size(), 1u);
        ASSERT_EQ(toOther.size(), 1u);
        EXPECT_EQ(toOwner[0], c.request) << c.name;
        // The other camera gets the same request with every secret zeroed,
        // so it asks for its own password and learns nothing.
        Datagram blanked = c.request;
        for (auto [offset, width] : c.secrets) {
            // Guards the table itself. If an 8-byte field held eight zeros, blanking it would
            // change nothing and the comparison below would prove nothing.
            EXPECT_NE(std::count(c.request.begin() + long(offset), c.request.begin() + long(offset + width), 0),
                      long(width))
                << c.name << " holds no secret at " << offset;
            std::fill_n(blanked.begin() + static_cast<std::ptrdiff_t>(offset), width, 0);
        }
        EXPECT_EQ(toOther[0], blanked) << c.name;
    }

    // Each field is judged on its own: a new password that belongs to the
    // other camera as well reaches it, the rest does not.
    SecretCase network = everyRecordWithASecret(inForce)[11];
    ASSERT_STREQ(network.name, "network record");
    CameraPasswords::Grant(other.endpoint(), MakePassword("newpub"));
    ASSERT_TRUE(socket.Send(other.endpoint(), network.request));
    const auto got = other.received(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(passwordAt(got[0], 32), MakePassword("newpub"));
    EXPECT_EQ(passwordAt(got[0], 4), Password{});
    EXPECT_EQ(passwordAt(got[0], 40), Password{});

    // The owner is the same camera in any written form; its other port is
    // another camera.
    EXPECT_TRUE(CameraPasswords::BelongsTo(inForce, CameraEndpoint("127.000.000.002", owner.socket.localPort())));
    EXPECT_FALSE(CameraPasswords::BelongsTo(inForce, CameraEndpoint("127.0.0.2", owner.socket.localPort() + 1)));
    // This camera was granted nothing but "newpub", yet the all-zero password counts as its own,
    // since it gives nothing away.
    EXPECT_TRUE(CameraPasswords::BelongsTo(Password{}, other.endpoint()));
    CameraPasswords::ForgetAll();
}

TEST(CameraPasswords, ASecretOfAnyWidthBelongsOnlyWhereItWasGranted)
{
    CameraPasswords::ForgetAll();
    const CameraEndpoint camera("127.0.0.2", 1500);
    const CameraEndpoint otherPort("127.0.0.2", 1501);
    const std::vector<uint8_t> mailPassword{'s', 'm', 't', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Grants the four letters without their padding. Trailing zeros do not count in the
    // comparison, which is what lets one grant match fields of 16 and of 8 bytes.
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
    // No lookup has been made for this name. Send does not start one; it refuses at once.
    EXPECT_FALSE(socket.Send(CameraEndpoint("kestro-unlooked.invalid", camera.socket.localPort()), query));
    EXPECT_FALSE(socket.Send(CameraEndpoint("127.0.0.2", 0), query));
    // 65536 + the camera's port must not wrap round to the camera.
    EXPECT_FALSE(socket.Send(CameraEndpoint("127.0.0.2", 65536 + camera.socket.localPort()), query));
    EXPECT_TRUE(socket.Send(CameraEndpoint("127.000.0.02", camera.socket.localPort()), query));
    // The sends refused above would have been queued ahead of the good one. Finding a single
    // datagram shows that they put nothing on the wire.
    const auto got = camera.received(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], query);
}
