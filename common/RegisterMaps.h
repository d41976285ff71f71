#pragma once

// The registers of the two picture chips the cameras carry, and how the
// adjustment windows of both programs turn control positions into register
// writes and register values back into positions. The OV7620 is the colour
// image sensor of the sensor cameras; the TW9903 is the video decoder of the
// video-input models.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace common {

struct RegisterWrite {
    uint8_t Register = 0;
    uint8_t Value = 0;
    bool operator==(const RegisterWrite&) const = default;
};
using RegisterWrites = std::vector<RegisterWrite>;

// ------------------------------------------------------------------ OV7620

namespace OV7620 {
enum Register : uint8_t {
    Brightness = 0x06,
    AutoBrightness = 0x2D,
    Contrast = 0x64,
    Saturation = 0x03,
    Sharpness = 0x26,
    Hue = 0x79,
    HueSecond = 0x7A,  // takes the same value as Hue; never read back
    Backlight = 0x68,
    BacklightSecond = 0x29,
    BacklightThird = 0x28,
    Exposure = 0x10,
    AutoExposure = 0x13,
    Flicker = 0x2B,
    FlickerSecond = 0x15,
    FlickerThird = 0x2A,
    DefaultOnly = 0x75,  // belongs to no control; only the default set writes it
};
inline constexpr uint8_t AutoBrightnessOn = 0xD5;
inline constexpr uint8_t AutoBrightnessOff = 0xC5;
inline constexpr uint8_t AutoExposureOn = 0x01;
inline constexpr uint8_t AutoExposureOff = 0x00;
}  // namespace OV7620

enum class OV7620Control {
    Brightness,      // 0..255
    AutoBrightness,  // 0 off, 1 on
    Contrast,        // 0..15
    Saturation,      // 0..255
    Sharpness,       // 0..7
    Hue,             // 0..15
    Backlight,       // 0..1
    Exposure,        // 0..255
    AutoExposure,    // 0 off, 1 on
    Flicker,         // 0 for 50 Hz, 1 for 60 Hz
};

// The highest position of a control; every control starts at 0.
int OV7620MaxPosition(OV7620Control control);

extern const std::array<uint8_t, 16> OV7620ContrastTable;
extern const std::array<uint8_t, 8> OV7620SharpnessTable;
extern const std::array<uint8_t, 16> OV7620HueTable;
// Rows by position (backlight off, on) and by choice (50 Hz, 60 Hz); the
// registers of each row in the order they are written.
extern const std::array<std::array<RegisterWrite, 3>, 2> OV7620BacklightTable;
extern const std::array<std::array<RegisterWrite, 3>, 2> OV7620FlickerTable;
// Fourteen writes, in order. Brightness and exposure are left on automatic.
extern const std::array<RegisterWrite, 14> OV7620DefaultSet;

// The writes a control at `position` makes, in order; the position is
// limited to the control's range first. Turning an Auto box off also writes
// the position of the control it governs again, which `governed` gives.
RegisterWrites OV7620Writes(OV7620Control control, int position, int governed = 0);

// The index whose table entry equals `value`; the entries of each table are
// all different.
template <size_t N>
std::optional<int> TableIndex(const std::array<uint8_t, N>& table, uint8_t value)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == value)
            return int(i);
    return std::nullopt;
}

struct OV7620Reading {
    OV7620Control Control;
    int Position;
    bool operator==(const OV7620Reading&) const = default;
};
// The control position a register value read from the camera stands for;
// nothing for a register no control reads back, and for a sharpness or hue
// value in no table entry (the control then stays where it was). A contrast
// value in no entry gives the value itself, limited to 15.
std::optional<OV7620Reading> OV7620ReadBack(uint8_t reg, uint8_t value);

// ------------------------------------------------------------------ TW9903

namespace TW9903 {
enum Register : uint8_t {
    Brightness = 0x10,
    Contrast = 0x11,
    Saturation = 0x13,
    SaturationSecond = 0x14,  // written after 0x13; neither is read back
    Hue = 0x15,
};
}  // namespace TW9903

// Four sliders of positions 0..100.
enum class TW9903Control { Brightness, Contrast, Saturation, Hue };
inline constexpr int TW9903MaxPosition = 100;

RegisterWrites TW9903Writes(TW9903Control control, int position);

struct TW9903Positions {
    int Brightness = 0;
    int Contrast = 0;
    int Saturation = 0;
    int Hue = 0;
};
inline constexpr TW9903Positions TW9903DefaultPositions{50, 37, 41, 50};

struct TW9903Reading {
    TW9903Control Control;
    int Position;
    bool operator==(const TW9903Reading&) const = default;
};
// Read-back that truncates, as the serial utility shows it: a written
// position comes back as itself or one less. Nothing for the saturation
// registers, which give no position, and for registers of no control.
std::optional<TW9903Reading> TW9903ReadBack(uint8_t reg, uint8_t value);
// Read-back that rounds to the nearest position, so that every position
// written comes back as itself.
std::optional<TW9903Reading> TW9903RoundedReadBack(uint8_t reg, uint8_t value);

}  // namespace common
