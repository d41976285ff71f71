/*
 * Checks the translation between slider positions and register writes for the OV7620 and TW9903
 * maps, in both directions. Case tables pair a control and position with the exact list of writes,
 * and a register value with the control and position it reads back as. Further tests feed the
 * writes of one direction into the other, so a table entry changed on one side only shows up as a
 * failed round trip.
 */
#include <gtest/gtest.h>

#include "common/RegisterMaps.h"

using namespace common;

namespace {

using W = RegisterWrite;
using C = OV7620Control;

// One expected translation. The governed value is that of the manual setting an automatic control
// takes over: switching AutoBrightness off with 77 adds the write {0x06, 77}, while switching it
// on ignores the 77.
struct OV7620WriteCase {
    C control;
    int position;
    int governed;
    RegisterWrites writes;
};

// Positions outside a control's range are limited before the lookup, so Contrast -3 writes the
// same 0x01 as Contrast 0. Some controls need several registers: Hue puts one value in both 0x79
// and 0x7A, and Backlight and Flicker write three registers each. The order within a row is part
// of the expectation.
const OV7620WriteCase kOV7620Writes[] = {
    {C::Brightness, 0, 0, {{0x06, 0x00}}},
    {C::Brightness, 200, 0, {{0x06, 0xC8}}},
    {C::Brightness, 300, 0, {{0x06, 0xFF}}},  // limited to the range first
    {C::AutoBrightness, 1, 77, {{0x2D, 0xD5}}},
    {C::AutoBrightness, 0, 77, {{0x2D, 0xC5}, {0x06, 77}}},
    {C::Contrast, 0, 0, {{0x64, 0x01}}},
    {C::Contrast, 7, 0, {{0x64, 0x57}}},
    {C::Contrast, 15, 0, {{0x64, 0xFF}}},
    {C::Contrast, -3, 0, {{0x64, 0x01}}},
    {C::Saturation, 176, 0, {{0x03, 0xB0}}},
    {C::Sharpness, 0, 0, {{0x26, 0xC2}}},
    {C::Sharpness, 4, 0, {{0x26, 0xA2}}},
    {C::Sharpness, 7, 0, {{0x26, 0x32}}},
    {C::Hue, 0, 0, {{0x79, 0x3F}, {0x7A, 0x3F}}},
    {C::Hue, 10, 0, {{0x79, 0x8A}, {0x7A, 0x8A}}},
    {C::Hue, 15, 0, {{0x79, 0xAF}, {0x7A, 0xAF}}},
    {C::Backlight, 0, 0, {{0x68, 0xC0}, {0x29, 0x00}, {0x28, 0x20}}},
    {C::Backlight, 1, 0, {{0x68, 0xE0}, {0x29, 0x08}, {0x28, 0x22}}},
    {C::Exposure, 64, 0, {{0x10, 0x40}}},
    {C::AutoExposure, 1, 9, {{0x13, 0x01}}},
    {C::AutoExposure, 0, 9, {{0x13, 0x00}, {0x10, 9}}},
    {C::Flicker, 0, 0, {{0x2B, 0xAC}, {0x15, 0x00}, {0x2A, 0x90}}},
    {C::Flicker, 1, 0, {{0x2B, 0x00}, {0x15, 0x01}, {0x2A, 0x10}}},
};

}  // namespace

TEST(OV7620Map, EveryControlWritesItsRegistersInOrder)
{
    for (const auto& c : kOV7620Writes)
        EXPECT_EQ(OV7620Writes(c.control, c.position, c.governed), c.writes)
            << "control " << int(c.control) << " position " << c.position;
}

TEST(OV7620Map, DefaultSetIsTheControlsDefaultsPlusRegister75)
{
    // Brightness (0x06) and Exposure (0x10) are absent because both automatic controls are on in
    // this set, and switching those on writes no manual value.
    const RegisterWrites expected{{0x2D, 0xD5}, {0x64, 0x57}, {0x03, 0xB0}, {0x26, 0xA2}, {0x79, 0x8A},
                                  {0x7A, 0x8A}, {0x68, 0xC0}, {0x29, 0x00}, {0x28, 0x20}, {0x13, 0x01},
                                  {0x2B, 0x00}, {0x15, 0x01}, {0x2A, 0x10}, {0x75, 0x8E}};
    EXPECT_EQ(RegisterWrites(OV7620DefaultSet.begin(), OV7620DefaultSet.end()), expected);

    // The same writes as the controls make at their default positions.
    RegisterWrites fromControls;
    // The controls must be listed in the order of the expected writes, since vectors compare
    // element by element. Only the first element spells out std::pair; the list's type is deduced
    // from it.
    for (const auto& [control, position] : {std::pair{C::AutoBrightness, 1}, {C::Contrast, 7}, {C::Saturation, 176},
                                            {C::Sharpness, 4}, {C::Hue, 10}, {C::Backlight, 0},
                                            {C::AutoExposure, 1}, {C::Flicker, 1}})
        for (const auto& w : OV7620Writes(control, position))
            fromControls.push_back(w);
    // Register 0x75 is written by none of these controls, so it is added by hand, last as in the
    // set.
    fromControls.push_back({0x75, 0x8E});
    EXPECT_EQ(fromControls, expected);
}

TEST(OV7620Map, ReadBackOfEveryRegister)
{
    // An empty reading means the register value moves no slider.
    struct Case {
        uint8_t reg, value;
        std::optional<OV7620Reading> reading;
    };
    // Values that the writes do not produce are treated differently per control. For Contrast,
    // 0x0C is in no entry and reads as 12, while 0x40 is 64 and is limited to 15; Sharpness and
    // Hue give no reading. AutoBrightness reads 0x95 as off although only 0xC5 is written for off.
    // Where a control writes several registers, one of them carries the reading: 0x79 for Hue,
    // 0x68 for Backlight and 0x2B for Flicker.
    const Case cases[] = {
        {0x06, 0x9C, OV7620Reading{C::Brightness, 0x9C}},
        {0x03, 0x00, OV7620Reading{C::Saturation, 0}},
        {0x10, 0xFF, OV7620Reading{C::Exposure, 255}},
        {0x2D, 0xD5, OV7620Reading{C::AutoBrightness, 1}},
        {0x2D, 0xC5, OV7620Reading{C::AutoBrightness, 0}},
        {0x2D, 0x95, OV7620Reading{C::AutoBrightness, 0}},
        {0x13, 0x01, OV7620Reading{C::AutoExposure, 1}},
        {0x13, 0x03, OV7620Reading{C::AutoExposure, 0}},
        {0x64, 0x57, OV7620Reading{C::Contrast, 7}},
        {0x64, 0xFF, OV7620Reading{C::Contrast, 15}},
        {0x64, 0x40, OV7620Reading{C::Contrast, 15}},  // in no entry: the value, limited
        {0x64, 0x00, OV7620Reading{C::Contrast, 0}},
        {0x64, 0x0C, OV7620Reading{C::Contrast, 12}},
        {0x26, 0xA2, OV7620Reading{C::Sharpness, 4}},
        {0x26, 0x00, std::nullopt},  // in no entry: the slider stays
        {0x79, 0x8A, OV7620Reading{C::Hue, 10}},
        {0x79, 0x8B, std::nullopt},
        {0x7A, 0x8A, std::nullopt},  // not read back
        {0x68, 0xC0, OV7620Reading{C::Backlight, 0}},
        {0x68, 0xE1, OV7620Reading{C::Backlight, 1}},
        {0x29, 0x08, std::nullopt},
        {0x2B, 0xAC, OV7620Reading{C::Flicker, 0}},
        {0x2B, 0x01, OV7620Reading{C::Flicker, 1}},
        {0x15, 0x01, std::nullopt},
        {0x75, 0x8E, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV7620ReadBack(c.reg, c.value), c.reading) << std::hex << int(c.reg) << " = " << int(c.value);
}

TEST(OV7620Map, EveryTablePositionReadsBackAsItself)
{
    for (int p = 0; p <= 15; ++p) {
        // Contrast 0 writes 0x01, which must be found in the table before the limiting fallback
        // applies; the fallback would read it as 1.
        EXPECT_EQ(OV7620ReadBack(0x64, OV7620Writes(C::Contrast, p)[0].Value), (OV7620Reading{C::Contrast, p}));
        EXPECT_EQ(OV7620ReadBack(0x79, OV7620Writes(C::Hue, p)[0].Value), (OV7620Reading{C::Hue, p}));
    }
    // Two positions sharing one register value would fail here, so the entries must stay distinct.
    for (int p = 0; p <= 7; ++p)
        EXPECT_EQ(OV7620ReadBack(0x26, OV7620Writes(C::Sharpness, p)[0].Value), (OV7620Reading{C::Sharpness, p}));
}

TEST(TW9903Map, WritesAndDefaults)
{
    using T = TW9903Control;
    struct Case {
        T control;
        int position;
        RegisterWrites writes;
    };
    // Brightness and Hue are signed bytes centred on zero: position 51 gives 51 * 255 / 100 = 130,
    // less 128 is 2, and position 0 gives -128, or 0x80. Contrast is the same scale unsigned: 37
    // gives 94, or 0x5E. Saturation fills two registers that differ by 37: position 41 gives 41 *
    // 218 / 100 = 89 (0x59) in 0x14 and 126 (0x7E) in 0x13.
    const Case cases[] = {
        {T::Brightness, 0, {{0x10, 0x80}}},   {T::Brightness, 50, {{0x10, 0xFF}}},
        {T::Brightness, 51, {{0x10, 0x02}}},  {T::Brightness, 100, {{0x10, 0x7F}}},
        {T::Contrast, 0, {{0x11, 0x00}}},     {T::Contrast, 1, {{0x11, 0x02}}},
        {T::Contrast, 37, {{0x11, 0x5E}}},    {T::Contrast, 100, {{0x11, 0xFF}}},
        {T::Saturation, 0, {{0x13, 0x25}, {0x14, 0x00}}},
        {T::Saturation, 41, {{0x13, 0x7E}, {0x14, 0x59}}},
        {T::Saturation, 75, {{0x13, 0xC8}, {0x14, 0xA3}}},
        {T::Saturation, 100, {{0x13, 0xFF}, {0x14, 0xDA}}},
        {T::Hue, 0, {{0x15, 0x80}}},          {T::Hue, 100, {{0x15, 0x7F}}},
        {T::Hue, 130, {{0x15, 0x7F}}},  // limited to the range first
    };
    for (const auto& c : cases)
        EXPECT_EQ(TW9903Writes(c.control, c.position), c.writes) << int(c.control) << " at " << c.position;

    RegisterWrites defaults;
    // The positions come from the map itself, so the literal bytes below are what pins the
    // defaults.
    const auto d = TW9903DefaultPositions;
    for (const auto& [control, position] : {std::pair{T::Brightness, d.Brightness}, {T::Contrast, d.Contrast},
                                            {T::Saturation, d.Saturation}, {T::Hue, d.Hue}})
        for (const auto& w : TW9903Writes(control, position))
            defaults.push_back(w);
    EXPECT_EQ(defaults, (RegisterWrites{{0x10, 0xFF}, {0x11, 0x5E}, {0x13, 0x7E}, {0x14, 0x59}, {0x15, 0xFF}}));
}

TEST(TW9903Map, AllPositionsThroughBothInverses)
{
    using T = TW9903Control;
    // Saturation is left out because neither inverse gives a position for it.
    for (const T control : {T::Brightness, T::Contrast, T::Hue}) {
        for (int p = 0; p <= 100; ++p) {
            const W w = TW9903Writes(control, p).at(0);
            const auto truncated = TW9903ReadBack(w.Register, w.Value);
            const auto rounded = TW9903RoundedReadBack(w.Register, w.Value);
            // Stops the test before an empty optional would be dereferenced below.
            ASSERT_TRUE(truncated && rounded);
            EXPECT_EQ(truncated->Control, control);
            // Writing and reading both truncate, which can lose one step: position 37 writes 94,
            // and 94 * 100 / 255 = 36.9 reads as 36. The rounding inverse gets 37 back.
            EXPECT_TRUE(truncated->Position == p || truncated->Position == p - 1)
                << int(control) << " at " << p << " read back as " << truncated->Position;
            EXPECT_EQ(*rounded, (TW9903Reading{control, p})) << int(control) << " at " << p;
        }
    }
}

TEST(TW9903Map, ReadBackEdges)
{
    using T = TW9903Control;
    // Truncating: the values the serial utility shows.
    EXPECT_EQ(TW9903ReadBack(0x10, 0x80), (TW9903Reading{T::Brightness, 0}));
    EXPECT_EQ(TW9903ReadBack(0x10, 0x7F), (TW9903Reading{T::Brightness, 100}));
    EXPECT_EQ(TW9903ReadBack(0x15, 0x00), (TW9903Reading{T::Hue, 50}));
    // 0xFF is -1, so 127 * 100 / 255 = 49.8 is cut to 49, although position 50 is what writes this
    // value.
    EXPECT_EQ(TW9903ReadBack(0x10, 0xFF), (TW9903Reading{T::Brightness, 49}));
    EXPECT_EQ(TW9903ReadBack(0x11, 0x5E), (TW9903Reading{T::Contrast, 36}));
    EXPECT_EQ(TW9903ReadBack(0x11, 0x02), (TW9903Reading{T::Contrast, 0}));
    // Rounding.
    EXPECT_EQ(TW9903RoundedReadBack(0x15, 0x00), (TW9903Reading{T::Hue, 50}));
    // The same 0x02 that truncates to 0 above: 2 * 100 / 255 = 0.78 rounds to 1.
    EXPECT_EQ(TW9903RoundedReadBack(0x11, 0x02), (TW9903Reading{T::Contrast, 1}));
    EXPECT_EQ(TW9903RoundedReadBack(0x11, 0xFF), (TW9903Reading{T::Contrast, 100}));
    // Saturation gives no position; other registers belong to no control.
    for (uint8_t reg : {0x13, 0x14, 0x12, 0x06}) {
        EXPECT_FALSE(TW9903ReadBack(reg, 0x40));
        EXPECT_FALSE(TW9903RoundedReadBack(reg, 0x40));
    }
}
