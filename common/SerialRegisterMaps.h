#pragma once

// How the serial setup utility's adjustment windows read the picture chips'
// registers back and where their writes differ from the viewer's: the
// utility decides by single bits and table matches, falls back to position 0,
// and runs auto brightness with other register values.

#include <cstdint>
#include <optional>

#include "common/RegisterMaps.h"

namespace common {

namespace OV7620Serial {
inline constexpr uint8_t AutoBrightnessOn = 0x95;
inline constexpr uint8_t AutoBrightnessOff = 0x85;
inline constexpr uint8_t AutoBrightnessBit = 0x10;
inline constexpr uint8_t AutoExposureBit = 0x01;
inline constexpr uint8_t BacklightOn = 0xE0;
inline constexpr uint8_t SixtyHertz = 0x00;
}  // namespace OV7620Serial

// The writes one control makes from the serial window: as the viewer's,
// except that auto brightness writes 95 / 85 and the flicker choice writes
// 0x15, 0x2A, 0x2B in that order.
RegisterWrites OV7620SerialWrites(OV7620Control control, int position, int governed = 0);

// Everything a flicker choice writes: its three registers, then the auto
// brightness handling (with the box clear, the brightness again), then the
// brightness once more.
RegisterWrites OV7620SerialFlickerWrites(bool sixtyHertz, bool autoBrightness, int brightness);

// The position a register value read back stands for. Auto brightness is on
// exactly when bit 0x10 is set, auto exposure when bit 0 is; contrast,
// sharpness and hue values in no table entry give 0; backlight is on only
// for E0; 60 Hz (Flicker 1) only for 00. Nothing for registers no control
// reads back.
std::optional<OV7620Reading> OV7620SerialReadBack(uint8_t reg, uint8_t value);

// As TW9903ReadBack, and saturation from 0x14: value * 100 / 218, truncating,
// limited to the slider's range. Nothing for 0x13.
std::optional<TW9903Reading> TW9903SerialReadBack(uint8_t reg, uint8_t value);

}  // namespace common
