#include "viewer/mainwindow/CameraConnection.h"

#include <QHostAddress>

namespace viewer::mainwindow {

bool SameHost(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QHostAddress x(a);
    const QHostAddress y(b);
    return !x.isNull() && x == y;
}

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
    --ConnectCountdown;
    if (ConnectCountdown == LoginAt)
        return Tick::SendLogin;
    if (ConnectCountdown == 0)
        return Tick::Failed;
    return Tick::Nothing;
}

void CameraConnection::LoginSent(const QString& host, int port)
{
    m_loginHost = host;
    m_loginPort = port;
    LoginAccepted = false;
}

void CameraConnection::LoginRetried(const QString& host, int port)
{
    m_loginHost = host;
    m_loginPort = port;
}

void CameraConnection::LoggedOut(const QString& host, int port)
{
    if (IsLoginEndpoint(host, port)) {
        m_loginHost.clear();
        m_loginPort = 0;
    }
}

bool CameraConnection::IsLoginEndpoint(const QString& host, int port) const
{
    return !m_loginHost.isEmpty() && port == m_loginPort && SameHost(host, m_loginHost);
}

CameraConnection::Accepted CameraConnection::Accept()
{
    Accepted result;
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
    return !SameHost(host, connectedHost) || port != connectedPort;
}

bool CameraConnection::IsReclick(const QString& connectedHost, int connectedPort, const QString& host, int port,
                                 uint8_t connectedMark)
{
    return SameHost(host, connectedHost) && port == connectedPort && connectedMark == 1;
}

}  // namespace viewer::mainwindow
