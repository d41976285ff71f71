#pragma once

// A real main window against a fake video server (a four-channel server or a
// Duskhare camera, by its device information), for the setup dialogs' tests
// inside the viewer.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QTest>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "tests/support/FakeVideoServer.h"
#include "tests/support/LivePictureSource.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"

namespace testsupport {

class VideoServerInViewer : public ViewerWithCameras {
protected:
    void SetUp() override
    {
        setenv("KESTRO_SETUP_ALARM_PORT", std::to_string(FreeUdpPort()).c_str(), 1);
        ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir()));
    }
    void TearDown() override
    {
        viewer.reset();
        unsetenv("KESTRO_SETUP_ALARM_PORT");
    }

    // The main window logged in to the fake server, which reports `deviceInfo`
    // and serves live pictures; waits until the login and the device
    // information have set the main window's flags.
    viewer::mainwindow::TformServer& startLoggedIn(const std::array<uint8_t, 8>& deviceInfo)
    {
        source.Serve(camera);
        CameraProfile profile;
        profile.model = 0xA6;
        profile.deviceInfo = deviceInfo;
        ServeAsCamera(camera, profile);

        viewer::mainwindow::TformServer& w = start();
        w.ProgramFolder = env.programDir();
        viewer::mainwindow::CameraListItem* row = addRow(w.lvCam, camera);
        click(w.lvCam, row);
        w.timerMsgTimer();
        w.timerMsgTimer();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return w.LoggedIn && (w.FourChannelServer || w.DuskhareAC || w.DuskhareB); }, 5000));
        return w;
    }

    LivePictureSource source{[] {
        LivePictureSource::Options options;
        options.Stamped = true;
        return options;
    }()};
    FakeCamera camera;
    FakeVideoServer server{camera};
};

}  // namespace testsupport
