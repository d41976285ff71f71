/*
 * Starts the viewer as a separate process, feeds it alarm pictures over loopback, ends it with
 * SIGKILL and reads the recording left on disk. Settings and support files have to be in place
 * before the start, because the child gets no arguments. The parent counts the pictures it sends
 * and compares a cautious part of that count with the frames or records found in the file. The
 * same body runs once for each format.
 */
#include <csignal>
#include <filesystem>

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/AviProbe.h"
#include "tests/support/CameraAlarmPictures.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordingSource.h"

namespace rec = viewer::recording;
namespace fs = std::filesystem;

namespace {

// The built viewer as a child with the test's ports and folders records a
// camera alarm and is killed: every picture whole a second before the kill
// stays readable.
class MainRecordingKilled : public ::testing::TestWithParam<bool> {};

TEST_P(MainRecordingKilled, TheFileKeepsEveryPictureWholeBeforeTheKill)
{
    const bool avi = GetParam();
    testsupport::ViewerTestEnvironment env;
    const fs::path records = env.dir.path() / "records";
    fs::create_directories(records);
    // The recording time is far longer than the test, so the recording is still open when the kill
    // comes.
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) + "\nFile Dir=" + records.string() +
                      "\nRecording Time=100000\nUse AVI=" + (avi ? "1" : "0") + "\n");
    fs::copy_file(fs::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini", env.programDir() / "Kestro_AP_Lang.ini");
    ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir()));

    QProcess viewer;
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(KESTRO_VIEWER_PROGRAM, {});
    ASSERT_TRUE(viewer.waitForStarted(10000));

    testsupport::CameraAlarmPictures camera("127.0.0.3");
    // An empty path means that no file exists yet. Directory order is unspecified, so the answer
    // is definite while the folder holds a single file.
    auto recording = [&] {
        for (const auto& entry : fs::directory_iterator(records))
            return entry.path();
        return fs::path();
    };
    // The first picture repeats until the viewer listens.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!recording().empty())
                return true;
            camera.startAlarm(env.alarmPort);
            return false;
        },
        30000));
    // The count starts once a file exists, because the repeats sent before that may have reached
    // nobody.
    const size_t before = camera.picturesSent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.picturesSent() >= before + 5; }, 30000));
    // Pictures sent up to here were answers to requests of the viewer, so
    // each was whole there before the next was asked for.
    const size_t whole = camera.picturesSent() - before - 1;
    // The event loop keeps running here, so further pictures may be sent and stored. They are not
    // in the count, hence the "at least" checks below.
    QTest::qWait(1000);
    ::kill(static_cast<pid_t>(viewer.processId()), SIGKILL);
    // Once the process has ended, nothing writes to the file while it is read.
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_TRUE(camera.stops().empty());

    if (avi) {
        EXPECT_EQ(recording().extension(), ".AVI");
        const testsupport::AviProbe probe = testsupport::probeAvi(recording());
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        EXPECT_GE(probe.frames, int(whole));
        return;
    }
    EXPECT_EQ(recording().extension(), ".dat");
    auto source = rec::FileSource::Open(recording());
    ASSERT_TRUE(source);
    rec::ImageDataReader reader(*source, rec::ImageDataLayout::Records);
    ASSERT_TRUE(reader.HasHeader());
    size_t decoded = 0;
    // The kill may cut the last record short, so the end reason is not checked here; it is printed
    // if too few pictures were read.
    while (auto record = reader.Next()) {
        const auto jpeg = reader.ReadPicture(*record);
        ASSERT_TRUE(jpeg);
        EXPECT_TRUE(
            common::DecodeJpeg(QByteArray(reinterpret_cast<const char*>(jpeg->data()), qsizetype(jpeg->size())))
                .ok());
        ++decoded;
    }
    EXPECT_GE(decoded, whole) << reader.EndReason();
}

INSTANTIATE_TEST_SUITE_P(Formats, MainRecordingKilled, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avi" : "ImageData"; });

}  // namespace
