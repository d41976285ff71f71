#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/mainwindow/AlarmRecordingStandIns.h"
#include "viewer/recording/TformPlay.h"

using testsupport::FakeCamera;
using namespace viewer::mainwindow;

namespace {

class ImagePlayerMenu : public testsupport::ViewerWithCameras {};

// While the player is open the main window's own traffic, alarm pushes
// included, is dropped; an alarm recording already running still gets its
// pictures.
TEST_F(ImagePlayerMenu, ThePlayerHoldsBackOwnTrafficButNotARunningRecording)
{
    TformServer& w = start();
    FakeCamera recorded("127.0.0.2");
    FakeCamera late("127.0.0.3");
    recorded.sendAlarmPush("127.0.0.1", w.udpServer1->localPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[0].InUse; }, 5000));
    auto* recording = qobject_cast<AlarmRecordingWindowStandIn*>(w.TriggerSlots[0].Window);
    ASSERT_NE(recording, nullptr);

    const auto fragment = datagram(0x61, 0x91, {{2, 1}, {3, 27}});
    bool sent = false;
    bool ignoredInside = false;
    env.script.modal(
        [&](QDialog* dialog) {
            ignoredInside = w.IgnoreTraffic;
            EXPECT_NE(qobject_cast<viewer::recording::TformPlay*>(dialog), nullptr);
            dialog->reject();
        },
        testsupport::ScriptedInteraction::holdUntil([&] {
            if (!sent) {
                sent = true;
                late.sendAlarmPush("127.0.0.1", w.udpServer1->localPort());
                toAlarmListener(recorded, fragment);
            }
            return recording->Packets.size() == 1;
        }));
    w.ToolButton2->click();
    EXPECT_TRUE(ignoredInside);
    EXPECT_FALSE(w.IgnoreTraffic);
    ASSERT_EQ(recording->Packets.size(), 1u);
    EXPECT_EQ(recording->Packets[0], fragment);
    EXPECT_FALSE(w.TriggerSlots[1].InUse);

    // Afterwards pushes open recordings again.
    late.sendAlarmPush("127.0.0.1", w.udpServer1->localPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.TriggerSlots[1].InUse; }, 5000));
}

}  // namespace
