/*
 * Translates control positions into register writes for the two picture chips, and register values
 * back into positions. The OV7620 half goes through lookup tables and fixed on/off values, the
 * TW9903 half through integer scaling of 0..100. Write functions limit the position first and
 * return the writes in sending order; read functions look at one register at a time and give
 * nothing when it settles no position. Nothing here talks to a camera or keeps state.
 */
#include "common/RegisterMaps.h"

#include <algorithm>

namespace common {

const std::array<uint8_t, 16> OV7620ContrastTable{0x01, 0x05, 0x09, 0x11, 0x15, 0x35, 0x37, 0x57,
                                                  0x5B, 0xA5, 0xA7, 0xC7, 0xC9, 0xCF, 0xEF, 0xFF};
const std::array<uint8_t, 8> OV7620SharpnessTable{0xC2, 0xD2, 0x92, 0x52, 0xA2, 0x62, 0x72, 0x32};
const std::array<uint8_t, 16> OV7620HueTable{0x3F, 0x2F, 0x20, 0x1A, 0x16, 0x0F, 0x0A, 0x06,
                                             0x80, 0x86, 0x8A, 0x8F, 0x96, 0x9A, 0x9F, 0xAF};

// OV7620ReadBack compares against the first entry of row 0, here and in the flicker table, so the
// register it reads back must stay first in each row.
const std::array<std::array<RegisterWrite, 3>, 2> OV7620BacklightTable{{
    {{{OV7620::Backlight, 0xC0}, {OV7620::BacklightSecond, 0x00}, {OV7620::BacklightThird, 0x20}}},
    {{{OV7620::Backlight, 0xE0}, {OV7620::BacklightSecond, 0x08}, {OV7620::BacklightThird, 0x22}}},
}};

const std::array<std::array<RegisterWrite, 3>, 2> OV7620FlickerTable{{
    {{{OV7620::Flicker, 0xAC}, {OV7620::FlickerSecond, 0x00}, {OV7620::FlickerThird, 0x90}}},
    {{{OV7620::Flicker, 0x00}, {OV7620::FlickerSecond, 0x01}, {OV7620::FlickerThird, 0x10}}},
}};

// Auto brightness on, contrast 7, saturation 176, sharpness 4, hue 10,
// backlight off, auto exposure on, 60 Hz.
const std::array<RegisterWrite, 14> OV7620DefaultSet{{
    {OV7620::AutoBrightness, 0xD5},
    {OV7620::Contrast, 0x57},
    {OV7620::Saturation, 0xB0},
    {OV7620::Sharpness, 0xA2},
    {OV7620::Hue, 0x8A},
    {OV7620::HueSecond, 0x8A},
    {OV7620::Backlight, 0xC0},
    {OV7620::BacklightSecond, 0x00},
    {OV7620::BacklightThird, 0x20},
    {OV7620::AutoExposure, 0x01},
    {OV7620::Flicker, 0x00},
    {OV7620::FlickerSecond, 0x01},
    {OV7620::FlickerThird, 0x10},
    {OV7620::DefaultOnly, 0x8E},
}};

int OV7620MaxPosition(OV7620Control control)
{
    switch (control) {
    case OV7620Control::Brightness:
    case OV7620Control::Saturation:
    case OV7620Control::Exposure:
        return 255;
    case OV7620Control::Contrast:
    case OV7620Control::Hue:
        return 15;
    case OV7620Control::Sharpness:
        return 7;
    case OV7620Control::AutoBrightness:
    case OV7620Control::Backlight:
    case OV7620Control::AutoExposure:
    case OV7620Control::Flicker:
        return 1;
    }
    // Reached only by a value outside the enumeration, which then has the single position 0.
    return 0;
}

RegisterWrites OV7620Writes(OV7620Control control, int position, int governed)
{
    // The limit also keeps the table lookups below in bounds, so OV7620MaxPosition must stay one
    // less than each table's size.
    const int p = std::clamp(position, 0, OV7620MaxPosition(control));
    const auto byte = [](int v) { return static_cast<uint8_t>(v); };
    switch (control) {
    case OV7620Control::Brightness:
        return {{OV7620::Brightness, byte(p)}};
    case OV7620Control::AutoBrightness:
        if (p != 0)
            return {{OV7620::AutoBrightness, OV7620::AutoBrightnessOn}};
        // The governed value is limited as well: with 300 the writes are 2D = C5, then 06 = FF.
        return {{OV7620::AutoBrightness, OV7620::AutoBrightnessOff},
                {OV7620::Brightness, byte(std::clamp(governed, 0, 255))}};
    case OV7620Control::Contrast:
        return {{OV7620::Contrast, OV7620ContrastTable[size_t(p)]}};
    case OV7620Control::Saturation:
        return {{OV7620::Saturation, byte(p)}};
    case OV7620Control::Sharpness:
        return {{OV7620::Sharpness, OV7620SharpnessTable[size_t(p)]}};
    case OV7620Control::Hue:
        return {{OV7620::Hue, OV7620HueTable[size_t(p)]}, {OV7620::HueSecond, OV7620HueTable[size_t(p)]}};
    case OV7620Control::Backlight: {
        const auto& row = OV7620BacklightTable[size_t(p)];
        return {row.begin(), row.end()};
    }
    case OV7620Control::Exposure:
        return {{OV7620::Exposure, byte(p)}};
    case OV7620Control::AutoExposure:
        if (p != 0)
            return {{OV7620::AutoExposure, OV7620::AutoExposureOn}};
        return {{OV7620::AutoExposure, OV7620::AutoExposureOff},
                {OV7620::Exposure, byte(std::clamp(governed, 0, 255))}};
    case OV7620Control::Flicker: {
        const auto& row = OV7620FlickerTable[size_t(p)];
        return {row.begin(), row.end()};
    }
    }
    return {};
}

std::optional<OV7620Reading> OV7620ReadBack(uint8_t reg, uint8_t value)
{
    // Passes an empty table lookup on as no reading, so the caller leaves the control alone.
    const auto reading = [](OV7620Control c, std::optional<int> p) -> std::optional<OV7620Reading> {
        if (!p)
            return std::nullopt;
        return OV7620Reading{c, *p};
    };
    switch (reg) {
    case OV7620::Brightness:
        return reading(OV7620Control::Brightness, value);
    case OV7620::Saturation:
        return reading(OV7620Control::Saturation, value);
    case OV7620::Exposure:
        return reading(OV7620Control::Exposure, value);
    case OV7620::AutoBrightness:
        // Only the exact On value counts as on; the serial utility's 95 therefore reads as off
        // here.
        return reading(OV7620Control::AutoBrightness, value == OV7620::AutoBrightnessOn ? 1 : 0);
    case OV7620::AutoExposure:
        return reading(OV7620Control::AutoExposure, value == OV7620::AutoExposureOn ? 1 : 0);
    case OV7620::Contrast:
        // The table is searched first, so 05 gives position 1, not 5. Of the values in no entry,
        // 0C gives 12 and 60 gives 15.
        return reading(OV7620Control::Contrast,
                       TableIndex(OV7620ContrastTable, value).value_or(std::min<int>(value, 15)));
    case OV7620::Sharpness:
        return reading(OV7620Control::Sharpness, TableIndex(OV7620SharpnessTable, value));
    case OV7620::Hue:
        return reading(OV7620Control::Hue, TableIndex(OV7620HueTable, value));
    case OV7620::Backlight:
        // Any value other than the off row's C0 counts as on; likewise below, anything but AC
        // counts as 60 Hz.
        return reading(OV7620Control::Backlight, value == OV7620BacklightTable[0][0].Value ? 0 : 1);
    case OV7620::Flicker:
        return reading(OV7620Control::Flicker, value == OV7620FlickerTable[0][0].Value ? 0 : 1);
    default:
        return std::nullopt;
    }
}

namespace {

// Brightness and hue hold a signed byte centred on zero: 80 (-128) at
// position 0, FF (-1) at 50, 7F (127) at 100.
uint8_t SignedFromPosition(int p)
{
    // Multiplying before dividing keeps the precision of the integer arithmetic. Position 25 gives
    // 63 - 128 = -65, stored as BF; p must already be within 0..100 for the result to fit a signed
    // byte.
    return static_cast<uint8_t>(p * 255 / 100 - 128);
}

// 0..255 for a signed register, the value itself for contrast.
int Unsigned(uint8_t reg, uint8_t value)
{
    // Undoes the offset of SignedFromPosition: 80 becomes 0, FF becomes 127 and 7F becomes 255.
    return reg == TW9903::Contrast ? value : static_cast<int8_t>(value) + 128;
}

std::optional<TW9903Control> ControlOf(uint8_t reg)
{
    switch (reg) {
    case TW9903::Brightness:
        return TW9903Control::Brightness;
    case TW9903::Contrast:
        return TW9903Control::Contrast;
    case TW9903::Hue:
        return TW9903Control::Hue;
    default:
        return std::nullopt;
    }
}

}  // namespace

RegisterWrites TW9903Writes(TW9903Control control, int position)
{
    const int p = std::clamp(position, 0, TW9903MaxPosition);
    switch (control) {
    case TW9903Control::Brightness:
        return {{TW9903::Brightness, SignedFromPosition(p)}};
    case TW9903Control::Contrast:
        return {{TW9903::Contrast, static_cast<uint8_t>(p * 255 / 100)}};
    case TW9903Control::Saturation: {
        // t runs from -90 to 128, so the first register gets 37..255 and the second 0..218, always
        // 37 apart. Position 41 gives t = 89 - 90 = -1 and the values 126 and 89.
        const int t = p * 218 / 100 - 90;
        return {{TW9903::Saturation, static_cast<uint8_t>(t + 127)},
                {TW9903::SaturationSecond, static_cast<uint8_t>(t + 90)}};
    }
    case TW9903Control::Hue:
        return {{TW9903::Hue, SignedFromPosition(p)}};
    }
    return {};
}

std::optional<TW9903Reading> TW9903ReadBack(uint8_t reg, uint8_t value)
{
    const auto control = ControlOf(reg);
    if (!control)
        return std::nullopt;
    // The write has already truncated once, and this truncates again: brightness position 25 was
    // stored as 63 above the minimum, and 6300 / 255 gives 24.
    return TW9903Reading{*control, Unsigned(reg, value) * 100 / 255};
}

std::optional<TW9903Reading> TW9903RoundedReadBack(uint8_t reg, uint8_t value)
{
    const auto control = ControlOf(reg);
    if (!control)
        return std::nullopt;
    // Adding 127, just under half of 255, rounds to the nearest position. The write loses less
    // than one register step, under 0.4 of a position, so rounding recovers it: contrast position
    // 37 is written as 94, and (9400 + 127) / 255 gives 37, where truncating gives 36.
    return TW9903Reading{*control, (Unsigned(reg, value) * 100 + 127) / 255};
}

}  // namespace common
