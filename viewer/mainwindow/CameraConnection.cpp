/*
 * Tracks one camera connection through its countdown, login and acceptance. Begin arms the
 * countdown, CountDown tells the caller when to send the login or report failure, and LoginSent
 * records where it went. Accept then ends the countdown; nothing here sends anything itself.
 */
#include "viewer/mainwindow/CameraConnection.h"

namespace viewer::mainwindow {

void CameraConnection::Begin()
{
    ++m_attempt;
    ConnectCountdown = CountdownStart;
    Connecting = true;
}

void CameraConnection::Stop()
{
    ConnectCountdown = CountdownStart;
    Connecting = false;
}

CameraConnection::Tick CameraConnection::CountDown()
{
    if (!Connecting)
        return Tick::Nothing;
    // From 16, the second tick reaches 14 and asks for the login; the sixteenth reaches 0 and
    // reports failure. Connecting stays true then, because FailureStands needs it, and later ticks
    // go below 0 and return Nothing.
    --ConnectCountdown;
    if (ConnectCountdown == LoginAt)
        return Tick::SendLogin;
    if (ConnectCountdown == 0)
        return Tick::Failed;
    return Tick::Nothing;
}

void CameraConnection::LoginSent(const QString& host, int port)
{
    m_login = link::CameraEndpoint(host, port);
    LoginAccepted = false;
}

void CameraConnection::LoginRetried(const QString& host, int port)
{
    m_login = link::CameraEndpoint(host, port);
}

void CameraConnection::LoggedOut(const QString& host, int port)
{
    if (IsLoginEndpoint(host, port))
        m_login = {};
}

bool CameraConnection::IsLoginEndpoint(const QString& host, int port) const
{
    // Without the empty test, an empty endpoint could match when no login is open.
    return !m_login.IsEmpty() && m_login == link::CameraEndpoint(host, port);
}

CameraConnection::Accepted CameraConnection::Accept()
{
    Accepted result;
    // Each flag reports only its change from false to true, so a repeated acceptance returns
    // neither, unless LoginSent, PublicWanted or SupervisorWanted has cleared a flag meanwhile.
    if (!LoginAccepted) {
        LoginAccepted = true;
        result.FirstAccept = true;
    }
    if (!SupervisorAccepted) {
        SupervisorAccepted = true;
        result.SupervisorNow = true;
    }
    Connecting = false;
    return result;
}

bool CameraConnection::NeedsLogout(const QString& connectedHost, int connectedPort, const QString& host,
                                   int port)
{
    return !(link::CameraEndpoint(host, port) == link::CameraEndpoint(connectedHost, connectedPort));
}

bool CameraConnection::IsReclick(const QString& connectedHost, int connectedPort, const QString& host, int port,
                                 uint8_t connectedMark)
{
    return link::CameraEndpoint(host, port) == link::CameraEndpoint(connectedHost, connectedPort) &&
           connectedMark == 1;
}

}  // namespace viewer::mainwindow
