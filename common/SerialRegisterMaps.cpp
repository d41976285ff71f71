/*
 * Adapts the shared register maps to the serial utility by handling the controls that differ and
 * passing the rest to OV7620Writes, OV7620ReadBack and TW9903ReadBack. Flicker values still come
 * from the shared table, so a change there reaches both programs. The functions keep no state, and
 * the order of the returned writes is part of the result.
 */
#include "common/SerialRegisterMaps.h"

#include <algorithm>

namespace common {

RegisterWrites OV7620SerialWrites(OV7620Control control, int position, int governed)
{
    const int p = std::clamp(position, 0, OV7620MaxPosition(control));
    switch (control) {
    case OV7620Control::AutoBrightness:
        if (p != 0)
            return {{OV7620::AutoBrightness, OV7620Serial::AutoBrightnessOn}};
        return {{OV7620::AutoBrightness, OV7620Serial::AutoBrightnessOff},
                {OV7620::Brightness, static_cast<uint8_t>(std::clamp(governed, 0, 255))}};
    case OV7620Control::Flicker: {
        RegisterWrites out;
        // Picks the row's entries by register number, because the table holds them with 2B first.
        // Position 1 gives 15 = 01, 2A = 10, 2B = 00.
        for (const uint8_t reg : {OV7620::FlickerSecond, OV7620::FlickerThird, OV7620::Flicker})
            for (const RegisterWrite& w : OV7620FlickerTable[size_t(p)])
                if (w.Register == reg)
                    out.push_back(w);
        return out;
    }
    default:
        return OV7620Writes(control, p, governed);
    }
}

// With auto brightness off and brightness 100, the three flicker writes are followed by 2D = 85,
// 06 = 64 and 06 = 64; with it on, by 2D = 95 and 06 = 64.
RegisterWrites OV7620SerialFlickerWrites(bool sixtyHertz, bool autoBrightness, int brightness)
{
    RegisterWrites out = OV7620SerialWrites(OV7620Control::Flicker, sixtyHertz ? 1 : 0);
    const RegisterWrites autoWrites = OV7620SerialWrites(OV7620Control::AutoBrightness, autoBrightness ? 1 : 0, brightness);
    out.insert(out.end(), autoWrites.begin(), autoWrites.end());
    const RegisterWrites again = OV7620SerialWrites(OV7620Control::Brightness, brightness);
    out.insert(out.end(), again.begin(), again.end());
    return out;
}

std::optional<OV7620Reading> OV7620SerialReadBack(uint8_t reg, uint8_t value)
{
    switch (reg) {
    case OV7620::AutoBrightness:
        // The bit is set in 95 and in the viewer's D5, and clear in 85 and C5, so settings written
        // by either program read correctly.
        return OV7620Reading{OV7620Control::AutoBrightness, (value & OV7620Serial::AutoBrightnessBit) ? 1 : 0};
    case OV7620::AutoExposure:
        return OV7620Reading{OV7620Control::AutoExposure, (value & OV7620Serial::AutoExposureBit) ? 1 : 0};
    case OV7620::Contrast:
        return OV7620Reading{OV7620Control::Contrast, TableIndex(OV7620ContrastTable, value).value_or(0)};
    case OV7620::Sharpness:
        return OV7620Reading{OV7620Control::Sharpness, TableIndex(OV7620SharpnessTable, value).value_or(0)};
    case OV7620::Hue:
        return OV7620Reading{OV7620Control::Hue, TableIndex(OV7620HueTable, value).value_or(0)};
    case OV7620::Backlight:
        return OV7620Reading{OV7620Control::Backlight, value == OV7620Serial::BacklightOn ? 1 : 0};
    case OV7620::Flicker:
        return OV7620Reading{OV7620Control::Flicker, value == OV7620Serial::SixtyHertz ? 1 : 0};
    case OV7620::Brightness:
    case OV7620::Saturation:
    case OV7620::Exposure:
        return OV7620ReadBack(reg, value);
    default:
        return std::nullopt;
    }
}

std::optional<TW9903Reading> TW9903SerialReadBack(uint8_t reg, uint8_t value)
{
    // Inverts the second saturation write: 89, written for position 41, comes back as 40. Values
    // above 218 would pass the slider's end, as 255 gives 116, hence the limit.
    if (reg == TW9903::SaturationSecond)
        return TW9903Reading{TW9903Control::Saturation, std::min(value * 100 / 218, TW9903MaxPosition)};
    return TW9903ReadBack(reg, value);
}

}  // namespace common
