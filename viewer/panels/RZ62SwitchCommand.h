#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "viewer/link/CameraDatagram.h"

namespace viewer::panels {

// The controller's ID code: four decimal digits, sent as two bytes of
// packed BCD (first digit in the high nibble).
using RZ62IdCode = std::array<uint8_t, 2>;

enum class RZ62IdProblem { None, Length, Range };

struct RZ62IdCheck {
    RZ62IdProblem problem = RZ62IdProblem::None;
    RZ62IdCode code{};
    bool ok() const { return problem == RZ62IdProblem::None; }
};

// Checks the text of the ID edit and packs it. A text of other than four
// characters is a length problem; four characters that are not all ASCII
// digits are a range problem.
RZ62IdCheck CheckRZ62Id(const QString& text);

// What the user is told for each problem.
QString RZ62IdMessage(RZ62IdProblem problem);

// Types and codes of the switch frame.
namespace RZ62Switch {
inline constexpr uint8_t RelayType = 0x52;  // "R": ON and OFF
inline constexpr uint8_t MacroType = 0x20;
inline constexpr uint8_t OnBase = 0x80;
inline constexpr uint8_t OffBase = 0x40;
}  // namespace RZ62Switch

// The 32-byte command that carries one switch frame (02 23 ID ID type code
// 03) to the controller, with the panel's password.
link::Datagram BuildRZ62SwitchCommand(const RZ62IdCode& id, uint8_t type, uint8_t code,
                                      const link::Password& password);

}  // namespace viewer::panels
