#pragma once

// Who may drive the main window. Every datagram bound for the packet
// dispatcher is judged here by its sender's address and port before it
// touches any state: a reply counts only from the peer its request went to.

#include <array>
#include <cstdint>
#include <span>

#include "viewer/link/CameraEndpoint.h"

namespace viewer::mainwindow {

// The peers the main window is talking to at this moment; an empty endpoint
// stands for none.
struct PeerSet {
    // The camera the main window shows and commands.
    link::CameraEndpoint Connected;
    // Where the login went; only it answers the login.
    link::CameraEndpoint Login;
    // The camera whose alarm pictures the main window follows.
    link::CameraEndpoint AlarmCamera;
    // The control panels' cameras, which their own requests went to.
    link::CameraEndpoint SwitchPanel;
    link::CameraEndpoint DecoderPanel;
    // The info server a running search greeted.
    link::CameraEndpoint SearchServer;
    // The directory servers that were asked for the info-server list.
    std::array<link::CameraEndpoint, 2> DirectoryServers;
};

// Whether a datagram that is no alarm push and carries no alarm-channel flag
// may go to the dispatcher. `onAlarmListener`: it came in on the alarm
// listener, where only alarm pictures and the followed alarm camera are
// heard.
//
// Name replies pass from anyone: they only ever fill the rows of their own
// sender. Alarm pictures on the alarm listener pass from any camera while
// none is followed, as every camera may raise an alarm; the alarm then
// concerns that camera alone.
bool MayDispatch(const PeerSet& peers, const link::CameraEndpoint& sender, std::span<const uint8_t> datagram,
                 bool onAlarmListener);

// A picture fragment whose alarm byte says it is an alarm picture.
bool IsAlarmPicture(std::span<const uint8_t> datagram);

}  // namespace viewer::mainwindow
