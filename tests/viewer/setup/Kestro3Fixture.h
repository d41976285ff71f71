#pragma once

// A third-generation setup dialog's world: its own viewer folders, the main
// window's services, and a fake camera on 127.0.0.1 that answers the setup
// requests.

#include <functional>
#include <memory>

#include <QStatusBar>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/TfrmKestro3Setup.h"

namespace testsupport {

class Kestro3Fixture : public testing::Test {
protected:
    Kestro3Fixture() : setup(camera)
    {
        using namespace viewer::link;
        CameraHost = "127.0.0.1";
        CameraPort = camera.port();
        PublicPassword = MakePassword("");
        SupervisorPassword = MakePassword("");
        PasswordPromptReason = PasswordReasonSupervisor;
        services.MotionUponTriggerAvailable = true;
        auto cs = setup.settings();
        cs.network.port = camera.port();
        setup.setSettings(cs);
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 5000) { return platform::pumpUntil(done, ms); }

    // A guard schedule of midnight to midnight, so an update can go out.
    void validSchedule()
    {
        auto cs = setup.settings();
        cs.status.startHour = cs.status.startMinute = cs.status.endHour = cs.status.endMinute = viewer::link::Bcd{0};
        setup.setSettings(cs);
    }

    // The dialog once its read chain has run to its end.
    std::unique_ptr<viewer::setup::TfrmKestro3Setup> readDialog()
    {
        using namespace viewer::link;
        auto dialog = std::make_unique<viewer::setup::TfrmKestro3Setup>(nullptr, services);
        EXPECT_TRUE(waitFor([&] {
            return dialog->sbSetup->currentMessage() == T(47) &&
                   !camera.received(Kind::CommandRequest, Cmd::MotionUponTriggerQuery).empty();
        }));
        platform::pumpFor(50);  // the motion-upon answer
        return dialog;
    }

    ViewerTestEnvironment env;
    TestMainWindowServices services;
    FakeCamera camera;
    FakeSetupCamera setup;
};

}  // namespace testsupport
