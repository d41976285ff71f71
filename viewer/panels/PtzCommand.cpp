/*
 * Builds pan/tilt/zoom commands by filling the variable bytes of a zeroed array and framing it
 * last, because the check byte also covers the payload.
 */
#include "viewer/panels/PtzCommand.h"

#include <cstddef>

namespace viewer::panels {

uint8_t PtzCheckByte(const PtzCommand& command)
{
    unsigned sum = 0;
    for (std::size_t i = 1; i <= 8; ++i)
        sum += command[i];
    return static_cast<uint8_t>(~sum);
}

void FramePtzCommand(PtzCommand& command)
{
    command[0] = 0xA0;
    command[1] = 0x01;
    command[2] = 0x02;
    command[8] = 0xFF;
    command[9] = 0xAF;
    // Byte 8 has to be set by now, as it is part of the sum. A reset sums to 0x316, so its check
    // byte is ~0x16 = 0xE9.
    command[10] = PtzCheckByte(command);
}

PtzCommand MovePtzCommand(uint8_t action, uint8_t speed)
{
    PtzCommand command{};
    command[4] = action;
    command[5] = speed;
    command[6] = speed;
    FramePtzCommand(command);
    return command;
}

PtzCommand ZoomPtzCommand(uint8_t action)
{
    return MovePtzCommand(action, 0);
}

PtzCommand ResetPtzCommand()
{
    PtzCommand command{};
    command[4] = 0x0D;
    command[5] = 0x09;
    command[6] = 0xFF;
    command[7] = 0xFF;
    FramePtzCommand(command);
    return command;
}

}  // namespace viewer::panels
