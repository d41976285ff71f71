/*
 * Checks how a viewer gets its viewing port: a named marker keeps other processes off the port
 * number, and a bind gives the port to the socket. Claim needs both and puts the socket back on
 * its old port when either fails, while ClaimDrawn tries ports from a callback up to a limit and
 * leaves no marker. The tests play the rival with a MarkerHolder for a marked port and a
 * QUdpSocket for a bound one, then look at the outcome, the socket and who can take the marker.
 */
#include <deque>
#include <memory>

#include <QUdpSocket>
#include <gtest/gtest.h>

#include "platform/Marker.h"
#include "platform/UdpSocket.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/mainwindow/ViewingPortKeeper.h"

using testsupport::FreeUdpPort;
using testsupport::MarkerHolder;
using testsupport::OtherProcessCanTake;
using testsupport::ViewerTestEnvironment;
using viewer::mainwindow::ViewingPortKeeper;
using Outcome = ViewingPortKeeper::Outcome;

namespace {

QString markerOf(uint16_t port)
{
    // Has to match the name the keeper gives its own marker: port 2000 gives "Kestro2000".
    return QString("Kestro%1").arg(port);
}

class ViewingPort : public ::testing::Test {
protected:
    ViewerTestEnvironment env;  // a marker folder of the test's own
    platform::UdpSocket socket;
    std::unique_ptr<platform::Marker> marker;
    // The keeper works on the socket and the marker pointer above it, so it is declared after them
    // and is destroyed first.
    ViewingPortKeeper keeper{socket, marker};
};

TEST_F(ViewingPort, AClaimMarksAndBindsAndKeepsTheOldPortMarked)
{
    const uint16_t first = FreeUdpPort();
    ASSERT_TRUE(keeper.Claim(first).ok());
    EXPECT_EQ(socket.localPort(), first);
    const uint16_t second = FreeUdpPort();
    ASSERT_TRUE(keeper.Claim(second).ok());
    EXPECT_EQ(socket.localPort(), second);
    EXPECT_FALSE(OtherProcessCanTake(markerOf(second)));
    EXPECT_FALSE(OtherProcessCanTake(markerOf(first)));  // used once, kept from others

    keeper.ReleaseMarkers();
    EXPECT_TRUE(OtherProcessCanTake(markerOf(first)));
    EXPECT_TRUE(OtherProcessCanTake(markerOf(second)));
}

TEST_F(ViewingPort, AFailedClaimLeavesTheSocketOnItsOldPort)
{
    const uint16_t old = FreeUdpPort();
    ASSERT_TRUE(keeper.Claim(old).ok());

    const uint16_t held = FreeUdpPort();
    // Holds just the marker and leaves the port unbound, so the refusal can come from the marker
    // alone.
    MarkerHolder other(markerOf(held));
    ASSERT_TRUE(other.held);
    EXPECT_EQ(keeper.Claim(held).Status, Outcome::HeldByAnother);
    EXPECT_EQ(socket.localPort(), old);
    EXPECT_TRUE(socket.isBound());

    QUdpSocket taken;
    // Port 0 lets the system choose a free port, and DontShareAddress keeps others from binding it
    // too. No marker exists for it, so this claim fails at the bind.
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
    const auto bound = keeper.Claim(taken.localPort());
    EXPECT_EQ(bound.Status, Outcome::BindFailed);
    EXPECT_TRUE(bound.Reason.contains(QString::number(taken.localPort())));
    EXPECT_FALSE(bound.OldPortLost);
    EXPECT_TRUE(socket.isBound());
    EXPECT_EQ(socket.localPort(), old);
    // The port it could not bind is not marked as its own.
    EXPECT_TRUE(OtherProcessCanTake(markerOf(taken.localPort())));
    EXPECT_EQ(keeper.Claim(old).Status, Outcome::HeldByAnother);  // its own port is taken too
}

TEST_F(ViewingPort, ASecondViewerDrawsAgainWhileTheDrawIsMarkedOrTaken)
{
    const uint16_t marked = FreeUdpPort();
    MarkerHolder other(markerOf(marked));
    ASSERT_TRUE(other.held);
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
    const uint16_t free = FreeUdpPort();
    // One draw for each case: marked, bound by another, free. The empty queue at the end proves
    // that all three were drawn, well within the limit of 10.
    std::deque<uint16_t> draws{marked, taken.localPort(), free};
    const auto result = keeper.ClaimDrawn(
        [&] {
            const uint16_t p = draws.front();
            draws.pop_front();
            return p;
        },
        10);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(socket.localPort(), free);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(marker, nullptr);  // a drawn port carries no marker
}

TEST_F(ViewingPort, ASecondViewerThatDrawsNothingBindableSaysWhy)
{
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
    // The callback returns the same bound port every time, so the three tries run out and the last
    // failure is reported.
    const auto result = keeper.ClaimDrawn([&] { return taken.localPort(); }, 3);
    EXPECT_EQ(result.Status, Outcome::BindFailed);
    EXPECT_FALSE(result.Reason.isEmpty());
}

}  // namespace
