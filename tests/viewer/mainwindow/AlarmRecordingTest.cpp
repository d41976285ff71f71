/*
 * Drives alarm recordings inside one viewer window: simulated cameras push to its UDP port, each
 * push takes a trigger slot with its own recording window, and the files written under Image are
 * read back afterwards. The tests cover the three ways a push can go: ended by the camera, ended
 * by closing the main window, and refused for lack of disk space. They wait on the slots' InUse
 * flags and the picture counts, since everything happens through the event loop.
 */
#include <filesystem>
#include <memory>
#include <vector>

#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/AlarmCamera.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "tests/viewer/recording/AlarmRecordingReadBack.h"
#include "viewer/recording/TFormRecTrigger.h"

using testsupport::AlarmCamera;
using viewer::recording::TFormRecTrigger;
using namespace viewer::mainwindow;

namespace {

class AlarmRecording : public testsupport::ViewerWithCameras {
protected:
    // SecondMs is static and so shared by every recording window in the process. The destructor
    // has to put 1000 back, or tests that run later would inherit the short value.
    AlarmRecording() { TFormRecTrigger::SecondMs = 40; }
    ~AlarmRecording() override { TFormRecTrigger::SecondMs = 1000; }

    TFormRecTrigger* window(size_t slot)
    {
        // The cast gives null for a slot without a window, so a test must know the slot is taken,
        // or check the pointer, before using it.
        return qobject_cast<TFormRecTrigger*>(viewer->TriggerSlots[slot].Window);
    }
    std::vector<std::filesystem::path> files() const
    {
        std::vector<std::filesystem::path> out;
        // The iterator throws when the folder does not exist, and its order is unspecified. Tests
        // therefore tell the files apart by their headers and not by position.
        for (const auto& entry : std::filesystem::directory_iterator(env.programDir() / "Image"))
            out.push_back(entry.path());
        return out;
    }
};

TEST_F(AlarmRecording, FourCamerasRecordAtOnceAndEachFinishedSlotIsFreed)
{
    TformServer& w = start();
    w.RecordingTime = 100000;
    // The fourth takes the last slot, and the user is told so.
    env.script.answer(platform::Answer::Ok);
    std::vector<std::unique_ptr<AlarmCamera>> cameras;
    for (int i = 0; i < 4; ++i) {
        cameras.push_back(std::make_unique<AlarmCamera>("127.0.0." + std::to_string(2 + i)));
        cameras.back()->set({.SizeCode = 'B', .Channel = static_cast<uint8_t>(i)});
        cameras.back()->pushTo(w.udpServer1->localPort());
        // Slots fill in the order of the pushes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[static_cast<size_t>(i)].InUse; }, 5000));
    }
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_NE(window(i), nullptr);
        EXPECT_EQ(window(i)->Slot, static_cast<int>(i));
    }
    // Each recording ends when its camera says so, and message 1035 frees
    // its slot.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // All four must have pictures before any is told to end, which proves that they record
            // at the same time.
            for (size_t i = 0; i < 4; ++i)
                if (window(i)->PictureCount() < 2)
                    return false;
            return true;
        },
        30000));
    for (const auto& camera : cameras)
        camera->sendEnd(w.udpServer1->localPort());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const stRecStatus& slot : w.TriggerSlots)
                if (slot.InUse)
                    return false;
            return true;
        },
        30000));
    EXPECT_EQ(env.script.messages(), QStringList{"Trigger IP Recording Max!"});
    const auto made = files();
    ASSERT_EQ(made.size(), 4u);
    for (const auto& path : made) {
        const auto back = alarmtests::ReadRecording(path);
        EXPECT_EQ(back.Header.Closed, 1);
        EXPECT_GT(back.Header.PictureCount, 0u);
        EXPECT_EQ(back.Decoded, static_cast<int>(back.Header.PictureCount));
        EXPECT_TRUE(back.EndRecord);
        // Each file holds its own camera's pictures.
        const size_t camera = back.Header.CameraAddress[3] - 2u;
        ASSERT_LT(camera, cameras.size());
        EXPECT_EQ(back.Header.CameraPort, cameras[camera]->camera().port());
        EXPECT_EQ(back.Header.Channel, camera);
        for (const auto& record : back.Records)
            EXPECT_EQ(record.Channel, camera);
    }
    for (const auto& camera : cameras)
        EXPECT_TRUE(camera->camera().waitForRequests(1, 0x92, 5, 5000));
}

TEST_F(AlarmRecording, ClosingTheMainWindowFinishesEveryBusyRecordingOnce)
{
    TformServer& w = start();
    w.RecordingTime = 100000;
    AlarmCamera first("127.0.0.2");
    AlarmCamera second("127.0.0.3");
    first.pushTo(w.udpServer1->localPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[0].InUse; }, 5000));
    second.pushTo(w.udpServer1->localPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[1].InUse; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window(0)->PictureCount() > 1 && window(1)->PictureCount() > 1; },
                                10000));
    // Listed before the close, so the loop below checks exactly the recordings that were still
    // running.
    const auto paths = files();
    EXPECT_TRUE(w.close());
    for (const auto& path : paths) {
        const auto back = alarmtests::ReadRecording(path);
        EXPECT_EQ(back.Header.Closed, 1);
        EXPECT_GT(back.Header.PictureCount, 1u);
        EXPECT_TRUE(back.EndRecord) << back.EndReason;
    }
    // One stop each: only the close ended them.
    ASSERT_TRUE(first.camera().waitForRequests(1, 0x92, 5, 5000));
    ASSERT_TRUE(second.camera().waitForRequests(1, 0x92, 5, 5000));
    // The waits above return at the first stop. The extra 100 ms gives a second, unwanted one time
    // to arrive before the counts are compared.
    QTest::qWait(100);
    EXPECT_EQ(first.stops(), 1u);
    EXPECT_EQ(second.stops(), 1u);
}

TEST_F(AlarmRecording, BelowTheDiskFloorAPushStartsNoRecordingAndSaysWhy)
{
    TformServer& w = start();
    // 2 to the power 62 is about 4.6 quintillion, so the free space lies below the floor on
    // whatever disk the test runs.
    w.RecordingDiskFloor = uint64_t{1} << 62;
    AlarmCamera camera("127.0.0.2");
    camera.pushTo(w.udpServer1->localPort());
    // The status text shows that the push has been handled; without this wait an unused slot and
    // an empty folder would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.StatusText().startsWith("Recording stopped: less than"); }, 5000));
    EXPECT_FALSE(w.TriggerSlots[0].InUse);
    EXPECT_TRUE(files().empty());
    // Room again: the next push records.
    w.RecordingDiskFloor = 0;
    camera.pushTo(w.udpServer1->localPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[0].InUse; }, 5000));
    EXPECT_EQ(files().size(), 1u);
}

}  // namespace
