#include <filesystem>

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/mainwindow/AlarmSlots.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/recording/TFormRecTrigger.h"

using platform::Answer;
using testsupport::Bytes;
using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

class ReceiveRouting : public testsupport::ViewerWithCameras {
protected:
    viewer::recording::TFormRecTrigger* window(int slot)
    {
        return qobject_cast<viewer::recording::TFormRecTrigger*>(viewer->TriggerSlots[static_cast<size_t>(slot)].Window);
    }
    size_t alarmFiles() const
    {
        const auto folder = env.programDir() / "Image";
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            n += entry.path().extension() == ".dat";
        return n;
    }
    void push(FakeCamera& camera)
    {
        camera.sendAlarmPush("127.0.0.1", viewer->udpServer1->localPort());
    }
    void occupy(size_t slot)
    {
        viewer->TriggerSlots[slot].InUse = true;
        viewer->TriggerSlots[slot].CameraAddress = "10.9.9.9";
        viewer->TriggerSlots[slot].Port = static_cast<int>(100 + slot);
        viewer->PublishLiveView();
    }
};

TEST_F(ReceiveRouting, AnAlarmPushOpensARecordingForEachNewCamera)
{
    TformServer& w = start();
    AlarmPlayTime = 7;
    FakeCamera first("127.0.0.2");
    FakeCamera second("127.0.0.3");
    push(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[0].InUse; }, 5000));
    EXPECT_EQ(w.TriggerSlots[0].CameraAddress, "127.0.0.2");
    EXPECT_EQ(w.TriggerSlots[0].Port, first.port());
    ASSERT_NE(window(0), nullptr);
    EXPECT_EQ(window(0)->Slot, 0);
    EXPECT_TRUE(window(0)->isVisible());
    EXPECT_TRUE(std::filesystem::exists(w.TriggerSlots[0].FilePath));
    EXPECT_EQ(window(0)->FilePath(), w.TriggerSlots[0].FilePath);
    // The alarm sounds for its seven seconds; the sound's running timer may
    // already have ticked once while the push was handled.
    EXPECT_GE(w.AlarmSoundCountdown, 6);
    EXPECT_LE(w.AlarmSoundCountdown, 7);
    // The push concerns its recording alone: the main window's picture
    // requests and record button go on as before.
    EXPECT_FALSE(w.ReplyOnAlarmListener);
    EXPECT_FALSE(w.AlarmListenerActive);

    // Another push of the same camera opens nothing; another camera's push
    // in the same second gets a file of its own.
    push(first);
    push(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[1].InUse; }, 5000));
    syncAfter(first, true);
    EXPECT_EQ(w.TriggerSlots[1].CameraAddress, "127.0.0.3");
    EXPECT_FALSE(w.TriggerSlots[2].InUse);
    EXPECT_EQ(alarmFiles(), 2u);

    // A finished recording frees its slot, and the camera's next alarm
    // records again (in the next free slot while the freed one rests).
    window(0)->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.TriggerSlots[0].InUse; }, 5000));
    EXPECT_TRUE(w.TriggerSlots[0].CameraAddress.isEmpty());
    EXPECT_TRUE(w.TriggerSlots[0].FilePath.empty());
    push(first);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AlarmSlots(w.TriggerSlots).Find("127.0.0.2", first.port()) >= 0; }, 5000));
    EXPECT_EQ(alarmFiles(), 3u);
}

TEST_F(ReceiveRouting, WithThreeSlotsBusyTheFourthStillRecordsAndTheMaxMessageNeverStacks)
{
    TformServer& w = start();
    for (size_t i : {0, 1, 2})
        occupy(i);
    FakeCamera fourth("127.0.0.2");
    FakeCamera fifth("127.0.0.3");
    // While the message is open the fifth camera pushes too: all slots are
    // busy then, and no second message opens over the first.
    bool fifthSent = false;
    env.script.answer(Answer::Ok, testsupport::ScriptedInteraction::holdUntil([&] {
        if (!fifthSent) {
            fifthSent = true;
            push(fifth);
            syncAfter(fifth, true);
        }
        return true;
    }));
    push(fourth);
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.script.prompts().size() == 1 && env.script.openPrompts() == 0; },
                                5000));
    EXPECT_EQ(env.script.messages(), QStringList{"Trigger IP Recording Max!"});
    EXPECT_EQ(w.TriggerSlots[3].CameraAddress, "127.0.0.2");
    EXPECT_NE(window(3), nullptr);
    EXPECT_EQ(alarmFiles(), 1u);

    // Once it is closed, a push that finds every slot busy says so again.
    env.script.answer(Answer::Ok);
    push(fifth);
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.script.prompts().size() == 2; }, 5000));
    EXPECT_EQ(AlarmSlots(w.TriggerSlots).Find("127.0.0.3", fifth.port()), -1);
}

TEST_F(ReceiveRouting, AnAlarmFileThatCannotBeCreatedIsReportedAndRecordsNothing)
{
    TformServer& w = start();
    w.RecordFolder = env.dir / "no such folder";
    FakeCamera camera("127.0.0.2");
    env.script.answer(Answer::Ok);
    push(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.script.prompts().size() == 1; }, 5000));
    EXPECT_TRUE(env.script.prompts()[0].text.contains("no such folder")) << env.script.prompts()[0].text.toStdString();
    EXPECT_EQ(env.script.prompts()[0].title, T(369));
    EXPECT_FALSE(w.TriggerSlots[0].InUse);
    EXPECT_TRUE(w.TriggerSlots[0].CameraAddress.isEmpty());
    EXPECT_TRUE(w.TriggerSlots[0].Window.isNull());
}

TEST_F(ReceiveRouting, AlarmChannelTrafficReachesOnlyTheSendersRecording)
{
    TformServer& w = start();
    FakeCamera recorded("127.0.0.2");
    FakeCamera other("127.0.0.3");
    push(recorded);
    push(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[1].InUse; }, 5000));
    const int recordedSlot = w.TriggerSlots[0].CameraAddress == "127.0.0.2" ? 0 : 1;

    // The end of a recording, first without the alarm channel (not the
    // recording's), then from the other camera, then on the alarm channel.
    toAlarmListener(recorded, datagram(0x21, 0x91, {{3, 27}}));
    toAlarmListener(other, datagram(0x61, 0x91, {{3, 27}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.TriggerSlots[1 - recordedSlot].InUse; }, 5000));
    syncAfter(recorded, true);
    EXPECT_TRUE(w.TriggerSlots[recordedSlot].InUse);
    ASSERT_NE(window(recordedSlot), nullptr);
    EXPECT_FALSE(window(recordedSlot)->Finished());
    toAlarmListener(recorded, datagram(0x61, 0x91, {{3, 27}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.TriggerSlots[recordedSlot].InUse; }, 5000));

    // Alarm-channel traffic never reaches the dispatcher, even from a
    // camera without a recording: its login reply counts for nothing.
    FakeCamera camera("127.0.0.1");
    w.SendLogin(QString::fromStdString(camera.address()), camera.port());
    toViewingPort(camera, datagram(0x61, 0x89, {{18, LoginCode::Accepted}}));
    syncAfter(camera, false);
    EXPECT_FALSE(w.LoggedIn);
    toViewingPort(camera, datagram(0x21, 0x89, {{18, LoginCode::Accepted}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn; }, 5000));
}

TEST_F(ReceiveRouting, IgnoredOrOverlongTrafficIsDroppedAndOnlyTheCamerasOwnRestartsThePictureTimer)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    FakeCamera stranger("127.0.0.3");
    w.ConnectedHost = QString::fromStdString(camera.address());
    w.ConnectedPort = camera.port();
    w.LoggedIn = true;
    w.Timer2->setInterval(60000);
    w.IgnoreTraffic = true;
    // Anyone else's datagrams cannot hold the picture time-out off.
    push(stranger);
    syncAfter(stranger, true);
    EXPECT_FALSE(w.Timer2->isActive());
    toViewingPort(camera, datagram(0x21, 0x91));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Timer2->isActive(); }, 5000));
    EXPECT_FALSE(w.TriggerSlots[0].InUse);
    w.IgnoreTraffic = false;

    // 993 bytes that begin as a push.
    Bytes overlong(993, 0);
    overlong[0] = 0x61;
    overlong[1] = 0xA0;
    toAlarmListener(camera, overlong);
    syncAfter(camera, true);
    EXPECT_FALSE(w.TriggerSlots[0].InUse);

    w.Timer2->stop();
    w.LoggedIn = false;
    w.WaitingForStop = true;
    push(camera);
    syncAfter(camera, true);
    EXPECT_FALSE(w.Timer2->isActive());  // neither logged in nor recording
    EXPECT_FALSE(w.TriggerSlots[0].InUse);
}

TEST_F(ReceiveRouting, DuringTheStopWaitRunningRecordingsStillGetTheirTraffic)
{
    TformServer& w = start();
    FakeCamera recorded("127.0.0.2");
    push(recorded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[0].InUse; }, 5000));
    // The main window waits after telling its own alarm camera to stop; a
    // new push opens nothing meanwhile, a running recording goes on.
    w.WaitingForStop = true;
    FakeCamera other("127.0.0.3");
    push(other);
    toAlarmListener(recorded, datagram(0x61, 0x91, {{3, 27}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.TriggerSlots[0].InUse; }, 5000));
    syncAfter(other, true);
    EXPECT_FALSE(w.TriggerSlots[1].InUse);
    w.WaitingForStop = false;
}

TEST_F(ReceiveRouting, DirectoryEntriesAreCountedUpToTheirTotal)
{
    TformServer& w = start();
    FakeCamera server("127.0.0.2");
    treatAsDirectoryServer(server);
    const Bytes entry = datagram(0x22, 0x05, {{2, 9}, {3, 2}}, 64);
    toViewingPort(server, entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.DirectoryEntryCount == 1; }, 5000));
    EXPECT_FALSE(w.DirectoryListComplete);
    toViewingPort(server, entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.DirectoryEntryCount == 2; }, 5000));
    EXPECT_TRUE(w.DirectoryListComplete);
}

// ---------------------------------------------------------- RZ62 name blocks

class NameBlocks : public ReceiveRouting {
protected:
    NameBlocks() { SwitchForm = new TSwitchForm; }
    ~NameBlocks() override
    {
        delete SwitchForm;
        SwitchForm = nullptr;
    }
    // The panel's camera, as the device information of the connected
    // camera sets it.
    void pointPanelAt(const FakeCamera& camera)
    {
        SwitchForm->PanelHost = QString::fromStdString(camera.address());
        SwitchForm->PanelPort = QString::number(camera.port());
        // As the panel's own request would, before the camera answers.
        viewer->PublishLiveView();
    }
    static Bytes block(uint8_t code, uint8_t number)
    {
        Bytes b = datagram(0x27, 0xB1, {{3, code}, {214, number}}, 224);
        for (size_t i = 14; i < 214; ++i)
            b[i] = 'n';  // names
        return b;
    }
};

TEST_F(NameBlocks, AWrittenBlockIsMarkedOnlyWhenItsNumberIsAPanelBlock)
{
    TformServer& w = start();
    FakeCamera camera("127.0.0.2");
    pointPanelAt(camera);
    SwitchForm->BlockWritten.fill(false);
    SwitchForm->NameBlockBusy = true;
    toViewingPort(camera, block(4, 1));
    syncAfter(camera, false);
    EXPECT_EQ(SwitchForm->BlockWritten, (std::array<bool, 3>{false, true, false}));
    EXPECT_FALSE(SwitchForm->NameBlockBusy);
    EXPECT_EQ(w.StatusText(), T(551));
    EXPECT_TRUE(SwitchForm->RZ62Timer->isActive());

    SwitchForm->BlockWritten.fill(false);
    SwitchForm->NameBlockBusy = true;
    toViewingPort(camera, block(5, 7));
    syncAfter(camera, false);
    EXPECT_EQ(SwitchForm->BlockWritten, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(SwitchForm->NameBlockBusy);
    EXPECT_EQ(w.StatusText(), T(552));
}

TEST_F(NameBlocks, APasswordWantedAsksAndReadsTheBlockAgainWithIt)
{
    start();
    FakeCamera camera("127.0.0.2");
    pointPanelAt(camera);
    env.script.modal(enterPassword("sesame"));
    toViewingPort(camera, block(2, 2));
    ASSERT_TRUE(camera.waitForRequests(1, Kind::NameBlockRequest, {}, 5000));
    const auto request = camera.received(Kind::NameBlockRequest).front();
    // A fresh read request: none of the received names go back.
    Bytes expected(224, 0);
    expected[0] = 0x27;
    expected[1] = 0xB2;
    std::copy_n("sesame", 6, expected.begin() + 4);
    expected[214] = 2;
    expected[223] = 1;
    EXPECT_EQ(request.data, expected);
    EXPECT_EQ(SwitchForm->PanelPassword, MakePassword("sesame"));
    EXPECT_EQ(viewer->StatusText(), T(548));
    EXPECT_EQ(dlgPassWord->labHint->text(), T(8));
}

TEST_F(NameBlocks, AskingForThePasswordAgainWhileThePromptIsOpenDoesNothing)
{
    start();
    FakeCamera camera("127.0.0.2");
    pointPanelAt(camera);
    bool secondSent = false;
    env.script.modal(
        [](QDialog* d) { d->reject(); },
        testsupport::ScriptedInteraction::holdUntil([&] {
            if (!secondSent) {
                secondSent = true;
                toViewingPort(camera, block(10, 0));
                syncAfter(camera, false);
            }
            return true;
        }));
    toViewingPort(camera, block(10, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondSent && env.script.openPrompts() == 0; }, 5000));
    EXPECT_EQ(env.script.prompts().size(), 1u);
    EXPECT_TRUE(camera.received().empty());  // its answer is not used
}

}  // namespace
