/*
 * Exercises the state of one camera connection without a window or a network. Begin starts an
 * attempt, CountDown is called once a second and tells the caller when to send the login or give
 * up, and Accept ends the attempt. The endpoint of the last login decides whose answers count,
 * until a logout for that same endpoint clears it.
 */
#include <gtest/gtest.h>

#include "viewer/mainwindow/CameraConnection.h"

using namespace viewer::mainwindow;

namespace {

TEST(CameraConnection, TheCountdownLogsInAtFourteenAndFailsAtZero)
{
    CameraConnection c;
    EXPECT_EQ(c.CountDown(), CameraConnection::Tick::Nothing);  // idle
    c.Begin();
    std::vector<int> loginAt, failedAt;
    // The login falls on call 2 and the failure on call 16, fourteen calls apart, as the 14 and 0
    // in the test's name demand.
    for (int second = 1; second <= 20; ++second) {
        const CameraConnection::Tick tick = c.CountDown();
        if (tick == CameraConnection::Tick::SendLogin)
            loginAt.push_back(second);
        if (tick == CameraConnection::Tick::Failed) {
            failedAt.push_back(second);
            // The caller ends the attempt itself. The calls left up to 20 must then report neither
            // a login nor a second failure.
            c.Connecting = false;
        }
    }
    EXPECT_EQ(loginAt, std::vector<int>{2});
    EXPECT_EQ(failedAt, std::vector<int>{16});
}

TEST(CameraConnection, AFailureStandsOnlyWhileItsAttemptIsStillConnecting)
{
    CameraConnection c;
    c.Begin();
    const int attempt = c.Attempt();
    EXPECT_TRUE(c.FailureStands(attempt));
    c.Accept();  // a late login reply
    EXPECT_FALSE(c.FailureStands(attempt));
    // The connection is connecting again, but under a new attempt number, so a failure of the old
    // attempt must not end the new one.
    c.Begin();  // another camera chosen
    EXPECT_FALSE(c.FailureStands(attempt));
}

TEST(CameraConnection, OnlyTheLoginsEndpointAnswersItUntilTheLogout)
{
    CameraConnection c;
    EXPECT_FALSE(c.IsLoginEndpoint("127.0.0.1", 80));  // no login yet
    c.LoginSent("127.0.0.1", 80);
    EXPECT_TRUE(c.IsLoginEndpoint("127.0.0.1", 80));
    EXPECT_FALSE(c.IsLoginEndpoint("127.0.0.1", 81));
    EXPECT_FALSE(c.IsLoginEndpoint("127.0.0.2", 80));
    c.LoggedOut("127.0.0.2", 80);  // another camera's logout
    EXPECT_TRUE(c.IsLoginEndpoint("127.0.0.1", 80));
    c.LoggedOut("127.0.0.1", 80);
    EXPECT_FALSE(c.IsLoginEndpoint("127.0.0.1", 80));
}

TEST(CameraConnection, AcceptanceFollowsThePasswordsAsked)
{
    CameraConnection c;
    c.Begin();
    c.LoginSent("10.0.0.1", 80);
    EXPECT_FALSE(c.LoginAccepted);
    c.SupervisorWanted();
    const CameraConnection::Accepted first = c.Accept();
    EXPECT_TRUE(first.FirstAccept);
    EXPECT_TRUE(first.SupervisorNow);
    EXPECT_FALSE(c.Connecting);
    // The first Accept used up both the first-time mark and the wish for supervisor rights, so a
    // repeated reply reports neither.
    const CameraConnection::Accepted second = c.Accept();
    EXPECT_FALSE(second.FirstAccept);
    EXPECT_FALSE(second.SupervisorNow);
    c.PublicWanted();
    EXPECT_FALSE(c.LoginAccepted);
    // A retry keeps what was accepted.
    c.LoginRetried("10.0.0.1", 80);
    EXPECT_FALSE(c.LoginAccepted);
    EXPECT_TRUE(c.IsLoginEndpoint("10.0.0.1", 80));
}

TEST(CameraConnection, ChoosingACameraComparesItWithTheConnectedEndpoint)
{
    struct Case {
        const char* host;
        int port;
        uint8_t mark;
        bool logout;
        bool reclick;
    };
    // The same endpoint needs no logout, but counts as a reclick only with mark 1. Another port on
    // the same host is another camera and needs the logout.
    for (const Case& c : {Case{"10.0.0.1", 80, 1, false, true}, Case{"10.0.0.1", 80, 0, false, false},
                          Case{"10.0.0.1", 81, 1, true, false}, Case{"10.0.0.2", 80, 1, true, false}}) {
        EXPECT_EQ(CameraConnection::NeedsLogout("10.0.0.1", 80, c.host, c.port), c.logout) << c.host << c.port;
        EXPECT_EQ(CameraConnection::IsReclick("10.0.0.1", 80, c.host, c.port, c.mark), c.reclick)
            << c.host << c.port << int(c.mark);
    }
}

}  // namespace
