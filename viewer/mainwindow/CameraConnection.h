#pragma once

#include <cstdint>

#include <QString>

#include "viewer/link/CameraEndpoint.h"

namespace viewer::mainwindow {

using link::SameHost;

// The states of the connection to the one camera the main window talks to:
// the countdown that sends the login and gives up, the endpoint the login
// went to, and what the camera's login replies have accepted so far.
class CameraConnection {
public:
    static constexpr int CountdownStart = 16;
    // The login leaves two ticks after the camera is chosen.
    static constexpr int LoginAt = 14;

    // ---- The countdown ----
    bool Connecting = false;
    int ConnectCountdown = 0;
    // Starts a new attempt.
    void Begin();
    // Stops the attempt without a failure (a camera list row went away).
    void Stop();
    enum class Tick { Nothing, SendLogin, Failed };
    // One second of the countdown.
    Tick CountDown();
    // Each attempt has its number, so that the end of a failure message can
    // tell whether a login was accepted, or another attempt began, meanwhile.
    int Attempt() const { return m_attempt; }
    // The failure of attempt `attempt` still stands once its message closed.
    bool FailureStands(int attempt) const { return Connecting && m_attempt == attempt; }

    // ---- The login ----
    bool LoginAccepted = true;
    bool SupervisorAccepted = true;
    // A login went to this camera; only its replies are login replies.
    void LoginSent(const QString& host, int port);
    // The login was retried with a password: same endpoint, flags kept.
    void LoginRetried(const QString& host, int port);
    // A logout to the login's endpoint ends it: its late replies count no
    // more.
    void LoggedOut(const QString& host, int port);
    bool IsLoginEndpoint(const QString& host, int port) const;
    QString LoginHost() const { return m_login.Host(); }
    int LoginPort() const { return m_login.Port(); }
    // Where the login went; empty when none is open.
    const link::CameraEndpoint& LoginEndpoint() const { return m_login; }

    // The camera accepted the login (code 3). FirstAccept: the first since
    // the last login was sent; SupervisorNow: the supervisor password has just
    // been accepted on top of it.
    struct Accepted {
        bool FirstAccept = false;
        bool SupervisorNow = false;
    };
    Accepted Accept();
    void SupervisorWanted() { SupervisorAccepted = false; }
    void PublicWanted() { LoginAccepted = false; }

    // ---- Choosing a camera ----
    // Choosing the camera at `host`:`port` while `connectedHost`:`connectedPort`
    // is connected (or being connected) ends that connection first unless it
    // is the same camera.
    static bool NeedsLogout(const QString& connectedHost, int connectedPort, const QString& host, int port);
    // Choosing the camera that is connected already starts nothing.
    static bool IsReclick(const QString& connectedHost, int connectedPort, const QString& host, int port,
                          uint8_t connectedMark);

private:
    int m_attempt = 0;
    link::CameraEndpoint m_login;
};

}  // namespace viewer::mainwindow
