#pragma once

#include <functional>

#include <QString>

namespace platform {
class ComPort;
}

namespace serialsetup {

// How a search for the camera's rate ended.
enum class RateSearchEnd {
    Found,        // the port is open at the rate that answered
    NoAnswer,     // no rate answered; the port is left open at the last one
    Cancelled,    // the caller's flag was seen after a rate failed; port closed
    Terminating,  // the program is ending
};

struct RateSearchSteps {
    std::function<QString()> device;        // the device to open, asked again for every rate
    std::function<void(int baud)> probing;  // the port is open at `baud`, the probe goes next
    std::function<bool()> cancelled;        // looked at once a rate has failed
};

// Finds the camera as at start: the baud probe at each rate of the table from
// 115200 down to 300, the port opened afresh at each. A port that cannot be
// opened raises platform::ComPortError.
RateSearchEnd SearchCameraRate(platform::ComPort& port, const RateSearchSteps& steps);

// The texts of a lost device (the utility's string table has none): the main
// window's status line and the short form of the picture windows' status
// panels. The user chose the device; the status line has no room for a path.
QString DeviceLostText();
QString DeviceLostShortText();
// The main window's status line when a search after a loss found no camera.
QString CameraNotFoundText();

}  // namespace serialsetup
