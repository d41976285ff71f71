#pragma once

#include <optional>

#include <QImage>

namespace viewer::mainwindow {

// One image of the status bar's two image lists: the bright list 1 and the
// dim list 2, so that the heartbeat flips between them with every picture.
struct StatusIcon {
    int List = 1;   // 1 or 2
    int Index = 0;  // 10 recording, 11 picture, 12 on, 13 off, 15 not reported
    bool operator==(const StatusIcon&) const = default;
};

// The heartbeat panel's image.
StatusIcon HeartbeatIcon(bool heartbeat, bool recording);
// The image of a state icon: 1 on, 2 off, 3 not reported; none for any
// other state.
std::optional<StatusIcon> StateIcon(int state);

// The language text that the status bar's hint shows with the mouse at `x`
// (the bar's own coordinates): 0 for an empty hint, none when the hint stays
// as it is.
std::optional<int> StatusHintText(int x, int motionState, int triggerInState, int triggerOutState);

// The images are drawn, 16 x 16, with a transparent background.
inline constexpr int StatusIconSize = 16;
QImage DrawStatusIcon(StatusIcon icon);

}  // namespace viewer::mainwindow
