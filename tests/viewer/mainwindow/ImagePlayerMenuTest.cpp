/*
 * Runs one modal player session against a live main window and two fake cameras: one is already
 * recording an alarm, the other pushes an alarm only while the player is open. The dialog is held
 * until the recording window has closed, so IgnoreTraffic is seen set inside and cleared
 * afterwards. The recording has to occupy slot 0 before the button is clicked.
 */
#include <algorithm>

#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/recording/TFormRecTrigger.h"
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
    // QPointer turns null if the window is deleted, so the polling below can outlive a recording
    // that closes and is destroyed.
    QPointer<viewer::recording::TFormRecTrigger> recording =
        qobject_cast<viewer::recording::TFormRecTrigger*>(w.TriggerSlots[0].Window);
    ASSERT_NE(recording, nullptr);

    const auto fragment = datagram(0x61, 0x91, {{2, 1}, {3, 27}});
    // The hold condition is polled repeatedly; this flag lets the push and the fragment go out
    // once.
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
            // The camera's end of recording reaches the window, which closes.
            return recording.isNull() || !recording->isVisible();
        }));
    w.ToolButton2->click();
    EXPECT_TRUE(ignoredInside);
    EXPECT_FALSE(w.IgnoreTraffic);
    EXPECT_TRUE(recording.isNull() || !recording->isVisible());
    // Slot 0 went to the first camera, so a push accepted while the player was open would show
    // here.
    EXPECT_FALSE(w.TriggerSlots[1].InUse);

    // Afterwards pushes open recordings again.
    late.sendAlarmPush("127.0.0.1", w.udpServer1->localPort());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(w.TriggerSlots.begin(), w.TriggerSlots.end(), [](const auto& slot) {
                return slot.InUse && slot.CameraAddress == "127.0.0.3";
            });
        },
        5000));
}

}  // namespace
