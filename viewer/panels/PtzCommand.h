#pragma once

#include <array>
#include <cstdint>

namespace viewer::panels {

// The 11-byte command of a Duskhare camera's pan/tilt/zoom unit, carried in
// bytes 15-25 of a CommandRequest.
using PtzCommand = std::array<uint8_t, 11>;

namespace PtzAction {
inline constexpr uint8_t Right = 0x02;
inline constexpr uint8_t Left = 0x04;
inline constexpr uint8_t Up = 0x08;
inline constexpr uint8_t Down = 0x10;
inline constexpr uint8_t ZoomIn = 0x20;
inline constexpr uint8_t ZoomOut = 0x40;
}  // namespace PtzAction

// Sets the fixed bytes 0-2, 8 and 9 and the check byte 10 around bytes 3-7,
// which the caller has filled.
void FramePtzCommand(PtzCommand& command);
// The complement of the low eight bits of the sum of bytes 1 to 8.
uint8_t PtzCheckByte(const PtzCommand& command);

// A move at `speed` (0 one shot, 1 to 3 low to high), or a zoom, which runs
// at the unit's own speed.
PtzCommand MovePtzCommand(uint8_t action, uint8_t speed);
PtzCommand ZoomPtzCommand(uint8_t action);
// Sends the head back to its home position.
PtzCommand ResetPtzCommand();

}  // namespace viewer::panels
