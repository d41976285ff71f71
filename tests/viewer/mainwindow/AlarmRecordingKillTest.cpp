#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/AlarmCamera.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "tests/viewer/recording/AlarmRecordingReadBack.h"

namespace {

// The built viewer as a child with the test's ports and folders, killed
// while it records: every picture whole before the kill stays readable.
TEST(AlarmRecordingKilled, TheFileKeepsEveryWholePictureUpToTheKill)
{
    testsupport::ViewerTestEnvironment env;
    const auto records = env.dir.path() / "records";
    std::filesystem::create_directories(records);
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) + "\nFile Dir=" + records.string() +
                      "\nRecording Time=100000\n");
    std::filesystem::copy_file(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini",
                               env.programDir() / "Kestro_AP_Lang.ini");

    QProcess viewer;
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(KESTRO_VIEWER_PROGRAM, {});
    ASSERT_TRUE(viewer.waitForStarted(10000));

    testsupport::AlarmCamera camera("127.0.0.2");
    camera.set({.SizeCode = 'A', .Channel = 1});
    auto recording = [&] {
        // Gives the first entry of the folder, or an empty path while there is none; the wait
        // below takes the empty path as "not recording yet".
        for (const auto& entry : std::filesystem::directory_iterator(records))
            return entry.path();
        return std::filesystem::path();
    };
    // The push repeats until the viewer has started listening.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!recording().empty())
                return true;
            camera.pushTo(env.alarmPort);
            return false;
        },
        30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.picturesServed() >= 5; }, 30000));
    // Counted before the one second pause, so these pictures have time to reach the file. Pictures
    // served during the pause may be in it too, hence the "at least" below.
    const size_t whole = camera.picturesServed();
    QTest::qWait(1000);
    ::kill(static_cast<pid_t>(viewer.processId()), SIGKILL);
    ASSERT_TRUE(viewer.waitForFinished(10000));

    const auto back = alarmtests::ReadRecording(recording());
    // SIGKILL cannot be caught, so no closing code runs in the viewer and the mark stays 0.
    EXPECT_EQ(back.Header.Closed, 0);
    EXPECT_EQ(back.Header.CameraPort, camera.camera().port());
    EXPECT_GE(back.Records.size(), whole) << back.EndReason;
    EXPECT_EQ(back.Decoded, static_cast<int>(back.Records.size()));
    for (const auto& record : back.Records)
        EXPECT_EQ(record.Channel, 1);
}

}  // namespace
