#pragma once

// Who may drive the main window. Every datagram bound for the packet
// dispatcher is judged here by its sender's address and port before it
// touches any state: a reply counts only from the peer its request went to.
// The judgement reads nothing but its arguments, so it can run wherever the
// datagrams are read.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "viewer/link/CameraEndpoint.h"

namespace viewer::mainwindow {

// The peers the main window is talking to at this moment; an empty endpoint
// stands for none.
struct PeerSet {
    // The camera the user chose, which the main window commands.
    link::CameraEndpoint Connected;
    // Where the login went; only it answers the login.
    link::CameraEndpoint Login;
    // The camera whose alarm pictures the main window follows.
    link::CameraEndpoint AlarmCamera;
    // The cameras recording in the alarm slots.
    std::array<link::CameraEndpoint, 4> AlarmSlots;
    // The control panels' cameras, which their own requests went to.
    link::CameraEndpoint SwitchPanel;
    link::CameraEndpoint DecoderPanel;
    // The info server a running search greeted.
    link::CameraEndpoint SearchServer;
    // The directory server whose list request is outstanding now; empty
    // once its list is complete, its wait is over or it sent the most
    // entries a list may have.
    std::array<link::CameraEndpoint, 2> DirectoryServers;
    // The cameras the main window asked for their names; null for none.
    std::shared_ptr<const std::vector<link::CameraEndpoint>> NamesAsked;
};

// What may come of a datagram that is no alarm push and carries no
// alarm-channel flag.
enum class Admission {
    // It changes nothing.
    Drop,
    // It goes to the packet dispatcher.
    Dispatch,
    // A directory entry of the list being fetched: listed, and nothing else.
    DirectoryEntry,
    // A camera known only through the alarm listener asks for a password:
    // the user is told so, and nobody is asked.
    AlarmOnlyAsksForPassword,
};

// `onAlarmListener`: it came in on the alarm listener, where only alarm
// pictures and the followed alarm camera are heard. Alarm pictures on the
// alarm listener pass from any camera while none is followed, as every
// camera may raise an alarm; the alarm then concerns that camera alone and
// never makes it the camera the user chose.
Admission Judge(const PeerSet& peers, const link::CameraEndpoint& sender, std::span<const uint8_t> datagram,
                bool onAlarmListener);

// The same, as a yes or no for the dispatcher.
bool MayDispatch(const PeerSet& peers, const link::CameraEndpoint& sender, std::span<const uint8_t> datagram,
                 bool onAlarmListener);

// The luma test stream is asked of the camera the user chose, and taken
// from it alone.
bool MayTakeYData(const PeerSet& peers, const link::CameraEndpoint& sender);

// A camera that the main window knows only because it raised an alarm: the
// followed alarm camera or a slot's camera that is neither the camera the
// user chose nor where the login went. Such a camera is never prompted for
// and never given a password.
bool KnownOnlyByAlarm(const PeerSet& peers, const link::CameraEndpoint& camera);

// The cameras the main window asked for something, the latest `Limit` of
// them, kept as a list the judgement can hold on to while the main window
// goes on asking.
class AskedCameras {
public:
    static constexpr size_t Limit = 1024;
    void Add(const link::CameraEndpoint& camera);
    std::shared_ptr<const std::vector<link::CameraEndpoint>> Snapshot() const { return m_cameras; }

private:
    std::shared_ptr<const std::vector<link::CameraEndpoint>> m_cameras;
};

// A picture fragment whose alarm byte says it is an alarm picture.
bool IsAlarmPicture(std::span<const uint8_t> datagram);

// A reply that asks for a password: a login refused for want of one, a
// command, GPRS close or name block refused for want of the supervisor's.
bool AsksForPassword(std::span<const uint8_t> datagram);
// The command reply codes that ask for the supervisor password.
bool CommandAsksForPassword(uint8_t code);

}  // namespace viewer::mainwindow
