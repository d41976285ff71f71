/*
 * Checks a UDP socket that reports each datagram through a signal and lets the handler read the
 * bytes during that signal. Peers on loopback addresses send real datagrams, and the tests pump
 * the event loop until the expected number has arrived. The cases cover short and skipped reads,
 * nested event loops inside a handler, rebinding, a taken port, a send before any bind, and
 * handlers that throw. Ports are chosen by the system through port 0, so the tests do not depend
 * on a fixed one being free.
 */
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "platform/UdpSocket.h"
#include "tests/support/ScriptedInteraction.h"

using platform::UdpSocket;
using testsupport::ScopedInteraction;
using testsupport::ScriptedInteraction;

namespace {

// A peer socket on a loopback address of its own, so the sender address the
// handler sees is not just the default one.
struct Peer {
    explicit Peer(const char* address = "127.0.0.1")
    {
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
    }
    void send(const QByteArray& bytes, uint16_t port)
    {
        ASSERT_EQ(socket.writeDatagram(bytes, QHostAddress::LocalHost, port), bytes.size());
    }
    QUdpSocket socket;
};

std::string readAll(UdpSocket& s)
{
    uint8_t buf[2048];
    // The buffer is larger than any datagram in these tests, so one read takes the whole payload.
    // The string is built from the returned length, which keeps zero bytes and needs no
    // terminator.
    const size_t n = s.readBuffer(buf, sizeof buf);
    return std::string(reinterpret_cast<const char*>(buf), n);
}

}  // namespace

TEST(UdpSocket, DeliversEachDatagramWithCountSenderAndPort)
{
    UdpSocket s;
    ASSERT_TRUE(s.setLocalPort(0));
    ASSERT_NE(s.localPort(), 0);
    Peer peer("127.0.0.2");

    struct Got {
        int count;
        QString ip;
        int port;
        std::string read;
    };
    std::vector<Got> got;
    QObject::connect(&s, &UdpSocket::dataReceived, [&](int count, const QString& ip, int port) {
        std::string read;
        // The entry is appended at the end of the handler, so the size here is the index of the
        // datagram being handled: 1 is the big one, 2 the unread one.
        if (got.size() == 1) {  // a short read takes the start of the datagram
            uint8_t buf[4];
            read.assign(reinterpret_cast<char*>(buf), s.readBuffer(buf, sizeof buf));
        } else if (got.size() != 2) {  // the third one is left unread
            read = readAll(s);
        }
        got.push_back({count, ip, port, read});
    });

    const QByteArray big(1500, 'x');
    peer.send("first", s.localPort());
    peer.send(big, s.localPort());
    peer.send("unread", s.localPort());
    peer.send("fourth", s.localPort());
    ASSERT_TRUE(platform::pumpUntil([&] { return got.size() == 4; }, 10000));

    const int peerPort = peer.socket.localPort();
    // The count is the full size of the datagram, however much is read: 1500 although four bytes
    // were taken, and 6 for the one left alone. Unread bytes must not spill into "fourth".
    const std::vector<std::tuple<int, std::string>> expected = {
        {5, "first"}, {1500, "xxxx"}, {6, ""}, {6, "fourth"}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].count, std::get<0>(expected[i]));
        EXPECT_EQ(got[i].read, std::get<1>(expected[i]));
        EXPECT_EQ(got[i].ip, "127.0.0.2");
        EXPECT_EQ(got[i].port, peerPort);
    }
    // Outside a handler there is no datagram to read.
    uint8_t buf[8];
    EXPECT_EQ(s.readBuffer(buf, sizeof buf), 0u);
}

// A handler that opens a prompt or runs a pumped wait still receives the
// datagrams that arrive meanwhile, in order, and after the nested loop it
// still reads its own datagram.
TEST(UdpSocket, DatagramsArriveInOrderWhileAHandlerWaits)
{
    for (const bool viaPrompt : {true, false}) {
        SCOPED_TRACE(viaPrompt ? "prompt" : "pumped wait");
        ScriptedInteraction script;
        ScopedInteraction guard(&script);
        UdpSocket s;
        ASSERT_TRUE(s.setLocalPort(0));
        Peer peer;
        std::vector<std::string> seen;
        // Counts how many handlers are waiting. The text is recorded before it goes up, so the
        // outer datagram is logged at depth 0 and those delivered inside the wait at depth 1.
        int depth = 0;
        QObject::connect(&s, &UdpSocket::dataReceived, [&](int, const QString&, int) {
            const std::string text = readAll(s);
            seen.push_back(text + "@" + std::to_string(depth));
            if (text != "1")
                return;
            ++depth;
            for (const char* t : {"2", "3", "4"})
                peer.send(t, s.localPort());
            const auto allIn = [&] { return seen.size() == 4; };
            if (viaPrompt) {
                // The scripted answer is held back until all four datagrams are in, so the prompt
                // stays open while the nested deliveries happen.
                script.answer(platform::Answer::Ok, ScriptedInteraction::holdUntil(allIn));
                platform::interaction().showMessage(nullptr, "waiting");
            } else {
                EXPECT_TRUE(platform::pumpUntil(allIn, 10000));
            }
            --depth;
            // Reading again after the nested deliveries must give "1", not "4": each delivery
            // keeps its own datagram, and the earlier read did not use it up.
            seen.push_back("again " + readAll(s));
        });
        peer.send("1", s.localPort());
        ASSERT_TRUE(platform::pumpUntil([&] { return seen.size() == 5; }, 10000));
        EXPECT_EQ(seen, (std::vector<std::string>{"1@0", "2@1", "3@1", "4@1", "again 1"}));
    }
}

TEST(UdpSocket, RebindingDropsWhatTheOldPortHadNotDelivered)
{
    UdpSocket s;
    ASSERT_TRUE(s.setLocalPort(0));
    const uint16_t oldPort = s.localPort();
    Peer peer;
    std::vector<std::string> seen;
    QObject::connect(&s, &UdpSocket::dataReceived, [&](int, const QString&, int) {
        seen.push_back(readAll(s));
        if (seen.size() == 1) {
            // Rebinds from within the handler for "old 1", while "old 2" and "old 3" have been
            // sent but not delivered.
            ASSERT_TRUE(s.setLocalPort(0));
            peer.send("new port", s.localPort());
        }
    });
    for (const char* t : {"old 1", "old 2", "old 3"})
        peer.send(t, oldPort);
    ASSERT_TRUE(platform::pumpUntil([&] { return seen.size() >= 2; }, 10000));
    // The extra time lets a stray datagram from the old port show up before the exact comparison.
    platform::pumpFor(50);
    EXPECT_EQ(seen, (std::vector<std::string>{"old 1", "new port"}));
}

TEST(UdpSocket, TakenPortIsReportedWithPortAndReason)
{
    // Running as root, no low port would fail: hold one with another socket.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Bound on all addresses, so the port is taken whichever local address the socket under test
    // uses. With the port left at 0 the system picks a free one, and getsockname then tells which.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const uint16_t taken = ntohs(addr.sin_port);

    UdpSocket s;
    EXPECT_FALSE(s.setLocalPort(taken));
    EXPECT_FALSE(s.isBound());
    EXPECT_TRUE(s.bindError().contains(QString::number(taken))) << s.bindError().toStdString();
    EXPECT_TRUE(s.bindError().contains("in use", Qt::CaseInsensitive)) << s.bindError().toStdString();
    ::close(holder);

    // The same object can bind once the port is free, and success clears the error text of the
    // failed attempt.
    EXPECT_TRUE(s.setLocalPort(taken));
    EXPECT_TRUE(s.bindError().isEmpty());
}

TEST(UdpSocket, AnUnboundSocketBindsOnItsFirstSendSoTheReplyReachesIt)
{
    // The programs' sockets send through a class of their own; this one
    // only opens up the send.
    struct Sender : UdpSocket {
        using UdpSocket::sendTo;
    };
    Peer peer;
    Sender s;
    const uint8_t ping[] = {'p', 'i', 'n', 'g'};
    // The address is a plain number with the first part in the highest byte: 7F 00 00 01 is
    // 127.0.0.1.
    ASSERT_TRUE(s.sendTo(0x7F000001, peer.socket.localPort(), ping));
    ASSERT_TRUE(s.isBound());
    ASSERT_TRUE(platform::pumpUntil([&] { return peer.socket.hasPendingDatagrams(); }, 10000));
    QHostAddress from;
    quint16 fromPort = 0;
    char buf[16];
    ASSERT_EQ(peer.socket.readDatagram(buf, sizeof buf, &from, &fromPort), 4);
    // The peer sees the port the socket reports as its own, so an answer to the sender's address
    // comes back to this socket.
    EXPECT_EQ(fromPort, s.localPort());

    std::string reply;
    QObject::connect(&s, &UdpSocket::dataReceived, [&](int, const QString&, int) { reply = readAll(s); });
    peer.socket.writeDatagram("pong", 4, from, fromPort);
    ASSERT_TRUE(platform::pumpUntil([&] { return !reply.empty(); }, 10000));
    EXPECT_EQ(reply, "pong");
}

TEST(UdpSocket, HandlerExceptionIsShownAndDeliveryGoesOn)
{
    ScriptedInteraction script;
    ScopedInteraction guard(&script);
    // One answer for each of the two handlers that throw; the third datagram needs none.
    script.answer(platform::Answer::Ok).answer(platform::Answer::Ok);
    UdpSocket s;
    ASSERT_TRUE(s.setLocalPort(0));
    std::vector<std::string> seen;
    QObject::connect(&s, &UdpSocket::dataReceived, [&](int, const QString&, int) {
        const std::string text = readAll(s);
        // Recorded before the throw, so datagrams whose handler fails count towards the three
        // awaited below.
        seen.push_back(text);
        if (text == "std")
            throw std::runtime_error("bad datagram");
        if (text == "other")
            throw 42;
    });
    Peer peer;
    for (const char* t : {"std", "other", "fine"})
        peer.send(t, s.localPort());
    ASSERT_TRUE(platform::pumpUntil([&] { return seen.size() == 3; }, 10000));
    EXPECT_EQ(seen.back(), "fine");
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[0], "bad datagram");
    // A thrown int carries no text, so the exact wording is left open, but the user must still be
    // shown something.
    EXPECT_FALSE(script.messages()[1].isEmpty());
    uint8_t buf[8];
    EXPECT_EQ(s.readBuffer(buf, sizeof buf), 0u);  // nothing left on the delivery stack
}
