/*
 * Checks the fake camera through real loopback sockets, with requests built by the viewer's own
 * datagram functions. The tests cover scripted replies and the record of requests, datagrams sent
 * without a request, and a picture that is collected, rebuilt and decoded. Each test owns its
 * camera and binds its socket to a free port.
 */
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/TempDir.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/link/TPic.h"
#include "viewer/link/CameraDatagram.h"

using testsupport::FakeCamera;

namespace {

QNetworkDatagram receiveOne(QUdpSocket& s, int timeoutMs = 2000)
{
    // Two replies may already be queued, and waiting then would be for yet another one. On a
    // timeout the returned datagram is empty.
    if (!s.hasPendingDatagrams())
        s.waitForReadyRead(timeoutMs);
    return s.receiveDatagram();
}

void send(QUdpSocket& s, const FakeCamera& cam, const viewer::link::Datagram& d)
{
    s.writeDatagram(reinterpret_cast<const char*>(d.data()), static_cast<qint64>(d.size()),
                    QHostAddress(QString::fromStdString(cam.address())), cam.port());
}

}  // namespace

TEST(FakeCamera, AnswersScriptedRequestsFromItsOwnPortAndRecordsThem)
{
    FakeCamera cam("127.0.0.3");
    cam.answerLogin({5, 3});
    cam.answerNames("Front door", "Acme");
    QUdpSocket viewerSocket;
    ASSERT_TRUE(viewerSocket.bind(QHostAddress::LocalHost, 0));

    // Each login waits for its reply before the next is sent, which ties code 5 to the first and
    // code 3 to the second.
    send(viewerSocket, cam, viewer::link::BuildLoginRequest(viewer::link::PasswordKind::Public, {}));
    QNetworkDatagram first = receiveOne(viewerSocket);
    ASSERT_EQ(first.data().size(), 32);
    EXPECT_EQ(first.senderAddress().toString(), "127.0.0.3");
    EXPECT_EQ(first.senderPort(), cam.port());
    EXPECT_EQ(uint8_t(first.data()[1]), 0x89);
    EXPECT_EQ(uint8_t(first.data()[18]), 5);
    send(viewerSocket, cam, viewer::link::BuildLoginRequest(viewer::link::PasswordKind::Public, viewer::link::MakePassword("pw")));
    EXPECT_EQ(uint8_t(receiveOne(viewerSocket).data()[18]), 3);

    send(viewerSocket, cam, viewer::link::BuildNameQuery());
    // One name query brings two datagrams, the camera's name first.
    QNetworkDatagram cameraName = receiveOne(viewerSocket);
    QNetworkDatagram publisher = receiveOne(viewerSocket);
    EXPECT_EQ(uint8_t(cameraName.data()[3]), 9);
    EXPECT_EQ(cameraName.data().mid(7, 10), "Front door");
    EXPECT_EQ(uint8_t(publisher.data()[3]), 13);

    send(viewerSocket, cam, viewer::link::BuildStatusQuery());  // unscripted: silence
    // Waits until the request is recorded. Otherwise the silence checked next could just mean that
    // it had not arrived yet.
    ASSERT_TRUE(cam.waitForRequests(1, 0x92, 8, 2000));
    EXPECT_FALSE(viewerSocket.waitForReadyRead(100));

    const auto logins = cam.received(0x8A);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].fromPort, viewerSocket.localPort());
    // Only the second login was built with the password "pw", and its first letter is expected at
    // byte 21.
    EXPECT_EQ(logins[1].byte(21), 'p');
}

TEST(FakeCamera, SendsUnsolicitedTraffic)
{
    FakeCamera cam;
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    cam.sendAlarmPush("127.0.0.1", listener.localPort());
    const QByteArray push = receiveOne(listener).data();
    ASSERT_EQ(push.size(), 32);
    EXPECT_EQ(uint8_t(push[0]), 0x61);
    EXPECT_EQ(uint8_t(push[1]), 0xA0);
    // One byte longer than a normal reply, to show that sendTo() neither pads nor trims.
    const uint8_t odd[33] = {0x21};
    cam.sendTo("127.0.0.1", listener.localPort(), odd);
    EXPECT_EQ(receiveOne(listener).data().size(), 33);
}

TEST(FakeCamera, ServesPicturesThatRebuildAndDecode)
{
    FakeCamera cam;
    cam.answerPictures([] {
        std::vector<testsupport::Bytes> out;
        for (const QByteArray& f : testsupport::CameraPictureDatagrams('0', 42))
            out.emplace_back(f.begin(), f.end());
        return out;
    });
    QUdpSocket viewerSocket;
    ASSERT_TRUE(viewerSocket.bind(QHostAddress::LocalHost, 0));
    send(viewerSocket, cam, viewer::link::BuildNextPictureRequest());

    // The id 42 and the size code '0' used in Rebuild() are the ones the fragments were made with.
    viewer::link::TPic pic(42);
    while (!pic.IsComplete()) {
        const QByteArray d = receiveOne(viewerSocket).data();
        // Ends the test when a fragment is missing, where the loop would otherwise keep waiting.
        ASSERT_FALSE(d.isEmpty()) << "picture incomplete";
        pic.AddFragment({reinterpret_cast<const uint8_t*>(d.data()), size_t(d.size())}, {});
    }
    testsupport::TempDir folder;
    ASSERT_TRUE(common::WriteJpegHeaderFiles(folder.path()));
    viewer::link::StoredJpegHeaders headers(folder.path());
    const auto decoded = common::DecodeJpeg(headers.Rebuild('0', pic));
    ASSERT_TRUE(decoded.ok()) << decoded.Error.toStdString();
    EXPECT_EQ(decoded.Image.size(), QSize(320, 240));
}
