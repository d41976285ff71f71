/*
 * Checks the serial variants of the two register maps, mainly where they depart from the viewer's
 * maps: how unusual values read back, which bytes AutoBrightness writes, the order of the Flicker
 * writes and which register carries Saturation. A few lines call the viewer's functions as well,
 * so that a change made for one side cannot silently alter the other.
 */
#include <gtest/gtest.h>

#include "common/SerialRegisterMaps.h"

using namespace common;

TEST(SerialRegisterMaps, OV7620ReadBackDecidesByBitsAndTableMatches)
{
    // AutoBrightness follows bit 0x10 alone, so 0xD5, 0x95 and 0x15 are all on. AutoExposure
    // follows the lowest bit: 0x03 is on here but off in the viewer's map. Contrast, Sharpness and
    // Hue values in no table entry give position 0, and Backlight 0xE1 reads as off because only
    // 0xE0 counts as on.
    const struct {
        uint8_t reg, value;
        OV7620Control control;
        int position;
    } rows[] = {
        {0x2D, 0xD5, OV7620Control::AutoBrightness, 1}, {0x2D, 0x95, OV7620Control::AutoBrightness, 1},
        {0x2D, 0x15, OV7620Control::AutoBrightness, 1}, {0x2D, 0xC5, OV7620Control::AutoBrightness, 0},
        {0x2D, 0x85, OV7620Control::AutoBrightness, 0}, {0x2D, 0x00, OV7620Control::AutoBrightness, 0},
        {0x13, 0x03, OV7620Control::AutoExposure, 1},   {0x13, 0x02, OV7620Control::AutoExposure, 0},
        {0x64, 0x57, OV7620Control::Contrast, 7},       {0x64, 0x33, OV7620Control::Contrast, 0},
        {0x26, 0xA2, OV7620Control::Sharpness, 4},      {0x26, 0x00, OV7620Control::Sharpness, 0},
        {0x79, 0x8A, OV7620Control::Hue, 10},           {0x79, 0x11, OV7620Control::Hue, 0},
        {0x68, 0xC0, OV7620Control::Backlight, 0},      {0x68, 0xE0, OV7620Control::Backlight, 1},
        {0x68, 0xE1, OV7620Control::Backlight, 0},      {0x2B, 0xAC, OV7620Control::Flicker, 0},
        {0x2B, 0x01, OV7620Control::Flicker, 0},        {0x2B, 0x00, OV7620Control::Flicker, 1},
        {0x06, 0x9C, OV7620Control::Brightness, 0x9C},  {0x10, 0x07, OV7620Control::Exposure, 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.reg) << "=" << int(r.value));
        EXPECT_EQ(OV7620SerialReadBack(r.reg, r.value), (OV7620Reading{r.control, r.position}));
    }
    EXPECT_FALSE(OV7620SerialReadBack(0x29, 0x08));
    // The viewer's own rules stay as they were.
    EXPECT_EQ(OV7620ReadBack(0x2D, 0x95)->Position, 0);
}

TEST(SerialRegisterMaps, SerialWritesDifferOnlyInAutoBrightnessAndFlickerOrder)
{
    using W = RegisterWrites;
    // The serial bytes 0x95 and 0x85 lack bit 0x40 of the viewer's 0xD5 and 0xC5.
    EXPECT_EQ(OV7620SerialWrites(OV7620Control::AutoBrightness, 1), (W{{0x2D, 0x95}}));
    EXPECT_EQ(OV7620SerialWrites(OV7620Control::AutoBrightness, 0, 0x40), (W{{0x2D, 0x85}, {0x06, 0x40}}));
    // The mode register 0x2B comes third here but first in the viewer's order. AutoBrightness and
    // then the brightness value follow, so with the automatic off 0x06 is written twice.
    EXPECT_EQ(OV7620SerialFlickerWrites(false, false, 0x40),
              (W{{0x15, 0x00}, {0x2A, 0x90}, {0x2B, 0xAC}, {0x2D, 0x85}, {0x06, 0x40}, {0x06, 0x40}}));
    EXPECT_EQ(OV7620SerialFlickerWrites(true, true, 0x80),
              (W{{0x15, 0x01}, {0x2A, 0x10}, {0x2B, 0x00}, {0x2D, 0x95}, {0x06, 0x80}}));
    EXPECT_EQ(OV7620SerialWrites(OV7620Control::Hue, 10), OV7620Writes(OV7620Control::Hue, 10));
    EXPECT_EQ(OV7620Writes(OV7620Control::AutoBrightness, 1), (W{{0x2D, 0xD5}}));
}

TEST(SerialRegisterMaps, TW9903SaturationComesFromTheSecondRegister)
{
    // Saturation is scaled by 218: 0x59 is 89, and 89 * 100 / 218 = 40.8 is cut to 40. 0xFF would
    // give 116 and is limited to 100.
    const struct {
        uint8_t reg, value;
        TW9903Control control;
        int position;
    } rows[] = {
        {0x14, 0x59, TW9903Control::Saturation, 40}, {0x14, 0xDA, TW9903Control::Saturation, 100},
        {0x14, 0xFF, TW9903Control::Saturation, 100}, {0x10, 0xFF, TW9903Control::Brightness, 49},
        {0x11, 0x5E, TW9903Control::Contrast, 36},    {0x15, 0x80, TW9903Control::Hue, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.reg) << "=" << int(r.value));
        EXPECT_EQ(TW9903SerialReadBack(r.reg, r.value), (TW9903Reading{r.control, r.position}));
    }
    // The first Saturation register gives no reading, so one setting is not reported twice.
    EXPECT_FALSE(TW9903SerialReadBack(0x13, 0x7E));
    EXPECT_FALSE(TW9903ReadBack(0x14, 0x59));
}
