/*
 * Checks the three decoders that turn a camera's status and device information replies into values
 * for the window: the model with its tool buttons, the three on/off states, and the attachments
 * told by the version number. They work on plain datagrams, so no viewer is started. Most tests
 * are tables, with one reply and the complete expected result in each row.
 */
#include <gtest/gtest.h>

#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"
#include "viewer/mainwindow/CameraModel.h"

using testsupport::Bytes;
using testsupport::FakeCamera;
using namespace viewer::mainwindow;

namespace {

// The map's keys are byte offsets in the datagram, so {12, 5} puts 5 into byte 12.
Bytes statusReply(std::map<size_t, uint8_t> bytes)
{
    return FakeCamera::reply(0x91, 8, 15, bytes);
}

TEST(CameraModel, StatusRepliesChooseTheModelByFamilySubTypeAndMarker)
{
    struct Case {
        const char* what;
        std::map<size_t, uint8_t> bytes;
        // The model known before the reply. DetectModel hands it back when the reply names none,
        // so 0xA5 stays 0xA5 for family 6.
        uint8_t before;
        uint8_t model;
        bool setup;
        bool extra;
        bool query;
        // Has three outcomes: show the close button, hide it, or, when empty, give no instruction
        // about it.
        std::optional<bool> close;
    };
    // Byte 12 is the family, byte 13 the sub-type and byte 31 the marker. Their order of
    // precedence matters: family 3 with sub-type 3 gives 0xA4, but with the marker 0xA5 it gives
    // 0xA5, while family 2 ignores both sub-type 3 and the marker.
    const Case cases[] = {
        {"family 6 keeps the last model", {{12, 6}, {13, 1}}, 0xA5, 0xA5, false, false, false, {}},
        {"sub-type 4 keeps it too", {{12, 2}, {13, 4}}, 0xA3, 0xA3, false, false, false, {}},
        {"video server", {{12, 5}, {13, 0}}, 0xA2, 0xA6, true, false, true, {}},
        {"video server with four outputs", {{12, 5}, {13, 1}}, 0, 0xA6, true, true, true, {}},
        {"GPRS camera", {{12, 0xAA}}, 0, 0xAA, true, false, false, true},
        {"family 0", {}, 0xAA, 0xA1, true, false, false, false},
        {"family 2 whatever the sub-type", {{12, 2}, {13, 3}, {31, 0xA5}}, 0, 0xA1, true, false, false, false},
        {"family 4 with the marker", {{12, 4}, {31, 0xA5}}, 0, 0xA5, true, false, false, false},
        {"the marker wins over the DHCP sub-type", {{12, 3}, {13, 3}, {31, 0xA5}}, 0, 0xA5, true, false, false,
         false},
        {"DHCP sub-type 2", {{12, 3}, {13, 2}}, 0, 0xA3, true, false, false, false},
        {"DHCP sub-type 3", {{12, 3}, {13, 3}}, 0, 0xA4, true, false, false, false},
        {"family 3, other sub-type", {{12, 3}, {13, 1}}, 0, 0xA2, true, false, false, false},
        {"family 4", {{12, 4}}, 0, 0xA2, true, false, false, false},
    };
    for (const Case& c : cases) {
        const StatusModel m = DetectModel(statusReply(c.bytes), c.before);
        EXPECT_EQ(m.CameraModel, c.model) << c.what;
        EXPECT_EQ(m.SetupAvailable, c.setup) << c.what;
        EXPECT_EQ(m.ExtraToolButtons, c.extra) << c.what;
        EXPECT_EQ(m.QueryOutputs, c.query) << c.what;
        EXPECT_EQ(m.CloseConnectVisible, c.close) << c.what;
    }
    // The fake camera's profiles make the model they name.
    for (uint8_t model : {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xAA})
        EXPECT_EQ(DetectModel(statusReply(testsupport::StatusBytesForModel(model)), 0).CameraModel, model);
}

TEST(CameraModel, StatusStatesAreOnOnlyForOne)
{
    // Bytes 7, 8 and 9 hold motion, trigger input and trigger output. The 2 in byte 8 must read as
    // off, not as any non-zero value being on.
    const StatusStates s = ReadStatusStates(statusReply({{7, 1}, {8, 2}, {9, 1}}));
    EXPECT_TRUE(s.Motion);
    EXPECT_FALSE(s.TriggerInput);
    EXPECT_TRUE(s.TriggerOutput);
    // A datagram too short to hold them reads as all off.
    const Bytes shortOne(5, 1);
    // Five bytes end at offset 4, before the first state at 7. They are all 1, so a reader that
    // took the wrong bytes would show a state as on.
    const StatusStates none = ReadStatusStates(shortOne);
    EXPECT_FALSE(none.Motion || none.TriggerInput || none.TriggerOutput);
}

TEST(CameraModel, DeviceInformationTellsWhatIsAttached)
{
    struct Case {
        std::array<uint8_t, 4> version;
        bool rz62, motionUponTrigger, clear, early, ac, b, four;
        const char* firmware;
    };
    const Case cases[] = {
        {{4, 2, 5, 9}, true, false, false, false, false, false, false, ""},
        {{4, 2, 5, 10}, false, false, false, false, false, false, false, ""},
        {{4, 2, 4, 9}, false, false, false, false, false, false, false, ""},
        {{4, 1, 1, 9}, false, true, false, false, false, false, false, ""},
        {{4, 1, 0, 9}, false, false, false, false, false, false, false, ""},
        {{3, 2, 5, 9}, false, false, true, false, false, false, false, ""},
        {{0, 0, 0, 0}, false, false, true, false, false, false, false, ""},
        {{5, 0, 1, 7}, false, false, false, true, false, false, true, "05.00.01.07"},
        {{5, 0, 1, 8}, false, false, false, false, false, false, true, "05.00.01.08"},
        {{5, 'A', 1, 2}, false, false, false, false, true, false, false, ""},
        {{6, 'C', 0, 0}, false, false, false, false, true, false, false, ""},
        {{5, 'B', 1, 2}, false, false, false, false, false, true, false, ""},
        {{0xFF, 0xAB, 0x10, 0x0C}, false, false, false, false, false, false, true, "FF.AB.10.0C"},
    };
    for (const Case& c : cases) {
        const auto& v = c.version;
        // The four version numbers travel in bytes 11 to 14, in reading order.
        const DeviceInfo info =
            DecodeDeviceInfo(FakeCamera::reply(0x91, 61, 62, {{11, v[0]}, {12, v[1]}, {13, v[2]}, {14, v[3]}}));
        const std::string what = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) +
                                 "." + std::to_string(v[3]);
        EXPECT_EQ(info.Rz62Controller, c.rz62) << what;
        EXPECT_EQ(info.MotionUponTrigger, c.motionUponTrigger) << what;
        EXPECT_EQ(info.ClearAttachments, c.clear) << what;
        EXPECT_EQ(info.EarlyServerFirmware, c.early) << what;
        EXPECT_EQ(info.DuskhareAC, c.ac) << what;
        EXPECT_EQ(info.DuskhareB, c.b) << what;
        EXPECT_EQ(info.FourChannelServer, c.four) << what;
        EXPECT_EQ(info.FirmwareHexText.toStdString(), c.firmware) << what;
    }
}

}  // namespace
