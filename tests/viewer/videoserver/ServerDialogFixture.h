#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "tests/support/FakeVideoServer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "viewer/link/Globals.h"
#include "viewer/videoserver/ServerSetupDialog.h"

namespace testsupport {

// A video-server setup dialog's surroundings: the main window's services
// logged in to a fake server that answers with a port the update accepts,
// a camera name and a clock, and the scripted prompts.
class ServerDialogFixture : public testing::Test {
protected:
    static constexpr int kNoTicks = 3600 * 1000;  // tests tick by hand

    ServerDialogFixture(const char* cameraName, uint8_t weekdayByte) : server(camera)
    {
        // The launcher names the server before it builds the dialog.
        viewer::link::CameraHost = QString::fromStdString(camera.address());
        viewer::link::CameraPort = camera.port();
        services.ConnectedHost = viewer::link::CameraHost;
        services.ConnectedPort = viewer::link::CameraPort;
        services.EarlyServerFirmware = false;
        viewer::link::SupervisorPassword = viewer::link::MakePassword("");
        viewer::link::PublicPassword = viewer::link::MakePassword("");
        FakeVideoServer::Image128 network{};
        network[96] = 0;
        network[97] = 80;
        std::copy_n(cameraName, std::char_traits<char>::length(cameraName), network.begin() + 72);
        server.setNetwork(network);
        // 2026-03-01, a Sunday, 09:05:07.
        const uint8_t clock[] = {0x26, 0x03, 0x01, weekdayByte, 0x09, 0x05, 0x07};
        std::copy(std::begin(clock), std::end(clock), status.begin() + 22);
        server.setStatus(status);
    }
    ~ServerDialogFixture() override { platform::SetNormalCursor(); }

    // Lets the dialog's read finish on one tick.
    void finishRead(viewer::videoserver::ServerSetupDialog& dialog)
    {
        const auto& f = dialog.Engine().flags;
        EXPECT_TRUE(platform::pumpUntil(
            [&] {
                return f.VideoNamesRead && f.CameraSettingsRead && f.MailSettingsRead && f.StatusRead &&
                       f.VideoSettingsRead && f.MacAddressRead;
            },
            5000));
        platform::pumpFor(100);
        dialog.CheckGetTimerTimer();
        EXPECT_FALSE(dialog.Busy());
        camera.clearReceived();
    }
    std::vector<ReceivedDatagram> got(uint8_t kind, std::optional<uint8_t> sub = {}) const
    {
        return camera.received(kind, sub);
    }

    TestMainWindowServices services;
    ScriptedInteraction script;
    ScopedInteraction scoped{&script};
    FakeCamera camera;
    FakeVideoServer server;
    std::array<uint8_t, 32> status{};
};

}  // namespace testsupport
