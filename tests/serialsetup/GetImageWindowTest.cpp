// The picture viewer opened from the main window, against the fake serial
// camera serving libjpeg-turbo pictures over a real pseudo-terminal.
#include <atomic>
#include <thread>

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "serialsetup/DeviceItems.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/TformGetImage.h"
#include "tests/serialsetup/WindowOnCamera.h"
#include "tests/support/FakeSerialPictures.h"

using serialsetup::ActivityLamps;
using serialsetup::TformGetImage;
using testsupport::BadFrame;
using testsupport::FakeSerialPictures;
using testsupport::SerialPictureOptions;

namespace {

// Drives the viewer as a modal window of the main window. The default camera model is 1, for which
// the channel buttons stay hidden.
class GetImageWindow : public WindowOnCamera {
protected:
    explicit GetImageWindow(int model = 1) : WindowOnCamera(model) {}

    // Opens the viewer from the main window and runs `body` while it is open;
    // `body` closes it.
    void withViewer(const std::function<void(TformGetImage&)>& body)
    {
        // Without this flag a viewer that never opened would let a test pass, since the checks
        // inside `body` would not run.
        bool ran = false;
        // The modal action is registered before the click, because miGetImageClick() does not
        // return until the viewer has closed.
        script.modal([&](QDialog* d) {
            auto* viewer = dynamic_cast<TformGetImage*>(d);
            // A failed ASSERT leaves only this lambda. `ran` then stays false and the check after
            // the click fails as well.
            ASSERT_NE(viewer, nullptr);
            // Pauses are recorded instead of waited out, which keeps the tests fast and lets them
            // check the lengths.
            viewer->Sleep = [this](int ms) { sleeps.push_back(ms); };
            // The image mode's acknowledgement has come and gone.
            platform::pumpFor(100);
            ran = true;
            body(*viewer);
            // A body that is done, or that left early through a failed ASSERT, may not have closed
            // the viewer. The modal loop would then never end, so Exit is pressed here.
            if (viewer->isVisible())
                viewer->bExit->click();
        });
        window->miGetImageClick();
        EXPECT_TRUE(ran);
    }

    // FramesRead counts completed frames, bad ones included, and may run past `count` while
    // Continuous Read is on; hence >= and not ==. Returns false if 10 seconds pass first.
    bool waitForFrames(TformGetImage& v, int count)
    {
        return platform::pumpUntil([&] { return v.FramesRead >= count; }, 10000);
    }
    // Lets a request still on its way be answered: returns once no frame
    // completed for a while.
    void settleFrames(TformGetImage& v)
    {
        int seen = 0;
        do {
            // Each new frame ends the wait early and starts another one of 400 ms. The loop ends
            // only after a full wait without a frame, so Continuous Read must be off before this
            // is called.
            seen = v.FramesRead;
            platform::pumpUntil([&] { return v.FramesRead != seen; }, 400);
        } while (seen != v.FramesRead);
    }
    // Qt gives a pixmap with new contents a new cache key, so an unchanged key means that no other
    // picture has been shown, even if the two would look alike.
    static qint64 shownKey(const TformGetImage& v) { return v.Image1->pixmap().cacheKey(); }

    // Refers to the base class's camera, which is built before this member and destroyed after it.
    FakeSerialPictures pictures{*camera};
};

class GetImageWindowModel5 : public GetImageWindow {
protected:
    GetImageWindowModel5() : GetImageWindow(5) {}
};

uint8_t channelItemCode()
{
    return serialsetup::deviceItem(serialsetup::kRowVideoChannel).code;
}

}  // namespace

TEST_F(GetImageWindow, EachStartFetchesOneFrameOfTheChosenSizeWhenContinuousReadIsOff)
{
    withViewer([&](TformGetImage& v) {
        EXPECT_EQ(v.windowTitle(), "Get Image");
        EXPECT_TRUE(v.cbSequenceRev->isChecked());
        EXPECT_TRUE(v.rbJQVGA->isChecked());
        EXPECT_TRUE(v.sbCH[0]->isHidden());
        // Panel 2 may count the image mode's acknowledgement, when it came
        // after the window opened.
        for (int i : {0, 1, 3})
            EXPECT_EQ(v.PanelText(i), "");
        EXPECT_EQ(pictures.framesSent(), 0) << "nothing is requested before Start";

        v.cbSequenceRev->setChecked(false);
        const struct {
            QRadioButton* choice;
            // The expected places centre each picture in a 640 x 480 area: for 320 x 240 that is
            // (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
            QRect placed;
        } rows[] = {{v.rbJQVGA, {160, 120, 320, 240}},
                    {v.rbJVGA, {0, 0, 640, 480}},
                    {v.rbJSQVGA, {240, 180, 160, 120}}};
        int frames = 0;
        for (const auto& r : rows) {
            SCOPED_TRACE(r.choice->text().toStdString());
            r.choice->setChecked(true);
            v.bGetImage->click();
            ASSERT_TRUE(waitForFrames(v, ++frames));
            // The comparisons below are exact, so a surplus frame must get the time to arrive
            // first; otherwise a Start that fetched two frames could go unnoticed.
            settleFrames(v);
            EXPECT_EQ(v.FramesRead, frames);
            EXPECT_EQ(pictures.framesSent(), frames);
            EXPECT_EQ(v.Image1->geometry(), r.placed);
            EXPECT_EQ(v.Image1->pixmap().size(), r.placed.size());
            EXPECT_EQ(v.PanelText(0), QStringLiteral("Number of Images Read : %1").arg(frames));
            EXPECT_GT(v.PanelText(2).toInt(), 34) << "the frame's length";
            EXPECT_EQ(v.PanelText(3), "");
        }
    });
}

TEST_F(GetImageWindow, ContinuousReadStreamsAndUncheckingLetsTheCurrentFrameFinish)
{
    // The end marker split across writes, and bytes behind it in one write.
    pictures.setOptions({.markT = true, .pieces = {700, 5, 2, 1, 333, 4096}, .pieceGapMs = 1});
    withViewer([&](TformGetImage& v) {
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 5));
        EXPECT_EQ(v.PanelText(3), "T");
        EXPECT_EQ(v.Image1->pixmap().size(), QSize(320, 240));
        // Unchecking does not cancel the request already on its way. That frame is still read, but
        // no further one is requested after it.
        v.cbSequenceRev->setChecked(false);
        settleFrames(v);
        const int stopped = v.FramesRead;
        // Sent and read must agree: a marker missed at one of the split points would join two
        // frames and leave the read count behind.
        EXPECT_EQ(pictures.framesSent(), stopped);
        platform::pumpFor(150);
        EXPECT_EQ(v.FramesRead, stopped);
    });
}

TEST_F(GetImageWindow, BadFramesAreCountedNotShownAndContinuousReadGoesOn)
{
    withViewer([&](TformGetImage& v) {
        v.cbSequenceRev->setChecked(false);
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 1));
        const qint64 good = shownKey(v);
        const QRect placed = v.Image1->geometry();

        // These seven are served before the camera goes back to good pictures, so one continuous
        // run meets them one after another.
        pictures.addBadFrames({BadFrame::WrongToken, BadFrame::ZeroLength, BadFrame::LengthTooLarge,
                               BadFrame::LengthPastData, BadFrame::MarkerInPayload, BadFrame::CorruptJpeg,
                               BadFrame::HugeDimensions});
        v.cbSequenceRev->setChecked(true);
        v.bGetImage->click();
        // One good frame plus seven more completed ones. The frame with the marker inside counts
        // twice, so at this point the last bad frame may still be on its way.
        ASSERT_TRUE(waitForFrames(v, 8));
        // The marker inside the payload ends its frame early; the rest of it
        // arrives as one more frame that has no token.
        EXPECT_EQ(shownKey(v), good);
        EXPECT_EQ(v.Image1->geometry(), placed);
        EXPECT_TRUE(platform::pumpUntil([&] { return shownKey(v) != good; }, 10000))
            << "a good frame after the bad ones is shown";
        // A lower bound: the first picture, the seven bad frames and the good one now shown. The
        // split frame can add one more.
        EXPECT_GE(v.FramesRead, 1 + 7 + 1);
        EXPECT_EQ(v.Image1->geometry(), placed);
    });
}

TEST_F(GetImageWindow, AnUnknownSizeCodeIsShownAtThePreviousSize)
{
    withViewer([&](TformGetImage& v) {
        v.cbSequenceRev->setChecked(false);
        // The first picture is 160 x 120 and the next request is for 320 x 240, so the place of
        // the second picture tells whether the earlier size or the requested one was used.
        v.rbJSQVGA->setChecked(true);
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 1));
        const qint64 first = shownKey(v);
        pictures.addBadFrames({BadFrame::UnknownSizeCode});
        v.rbJQVGA->setChecked(true);
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 2));
        EXPECT_NE(shownKey(v), first);
        EXPECT_EQ(v.Image1->geometry(), QRect(240, 180, 160, 120));
    });
}

TEST_F(GetImageWindow, ALongRunWithoutMarkerIsDroppedAndCounted)
{
    // Queued before the viewer opens, so the very first request is answered with it and there is
    // no earlier picture on display.
    pictures.addBadFrames({BadFrame::NoMarker});
    withViewer([&](TformGetImage& v) {
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 1));
        EXPECT_TRUE(v.Image1->pixmap().isNull());
        // Continuous Read goes on; the run's tail spoils one more frame at
        // most, then pictures come whole.
        ASSERT_TRUE(platform::pumpUntil([&] { return !v.Image1->pixmap().isNull(); }, 10000));
        EXPECT_EQ(v.Image1->pixmap().size(), QSize(320, 240));
    });
}

TEST_F(GetImageWindow, LampsFollowTheLineAndGoDarkWhenIdle)
{
    withViewer([&](TformGetImage& v) {
        // Traffic from switching the camera to image mode may still have the lamps lit; waiting a
        // little longer than the lit time starts the test from dark.
        platform::pumpFor(int(ActivityLamps::kLitTime.count()) + 50);
        EXPECT_FALSE(v.LampLit(ActivityLamps::Line::TxD));
        EXPECT_FALSE(v.LampLit(ActivityLamps::Line::RxD));
        v.cbSequenceRev->setChecked(false);
        v.bGetImage->click();
        // Checked with no event processing in between: sending the request must light the lamp by
        // itself.
        EXPECT_TRUE(v.LampLit(ActivityLamps::Line::TxD));
        bool rxLit = false;
        // The lamp can go dark again before the frame is complete, so `rxLit` remembers that it
        // was seen lit. The wait ends when that has happened and the frame has been read.
        platform::pumpUntil([&] { return (rxLit = rxLit || v.LampLit(ActivityLamps::Line::RxD)) && v.FramesRead == 1; },
                            5000);
        EXPECT_TRUE(rxLit);
        EXPECT_TRUE(platform::pumpUntil([&] {
            return !v.LampLit(ActivityLamps::Line::TxD) && !v.LampLit(ActivityLamps::Line::RxD);
        }, 2000));
    });
}

// One way of closing the viewer, used as the test parameter. `close` is a plain function pointer,
// so the lambdas given for it cannot capture anything.
struct ClosePath {
    const char* name;
    void (*close)(TformGetImage&);
};

// GoogleTest finds this by its name and parameter types; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const ClosePath& c, std::ostream* os)
{
    *os << c.name;
}

class GetImageClosing : public GetImageWindow, public ::testing::WithParamInterface<ClosePath> {};

TEST_P(GetImageClosing, StopsTheCameraBeforeItsPauseAndHandsTheDataEventBack)
{
    // A slow line: the frame is still arriving when Exit is pressed.
    camera->setRate(57600);
    // The port is reopened so that it runs at the rate the camera was just given; at different
    // rates the camera would not understand the requests.
    window->ApdComPort1.close();
    window->ApdComPort1.setBaud(57600);
    window->ApdComPort1.open();
    pictures.setOptions({.paced = true});
    bool stopBeforePause = false;
    withViewer([&](TformGetImage& v) {
        // Replaces the recorder that withViewer() installed, so it has to record the pause itself.
        v.Sleep = [&](int ms) {
            sleeps.push_back(ms);
            // The pause holds the program without events: the stop must be
            // on the line already.
            for (int i = 0; i < 200 && !stopBeforePause; ++i) {
                // Looks for a request of kind 'S' for up to 200 x 5 ms, one second. The real sleep
                // handles no events, so a stop that was still waiting for the event loop would not
                // be found.
                for (const auto& r : camera->requests())
                    stopBeforePause = stopBeforePause || r.kind() == 'S';
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        v.bGetImage->click();
        // More than 1000 bytes counted while no frame is complete puts the close in the middle of
        // a frame.
        ASSERT_TRUE(platform::pumpUntil([&] { return v.PanelText(2).toInt() > 1000; }, 5000));
        GetParam().close(v);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(v.FramesRead, 0);
    });
    EXPECT_TRUE(stopBeforePause);
    // There is exactly one pause, of 500 ms, whichever way the viewer is closed.
    EXPECT_EQ(sleeps, std::vector<int>{500});
    // The main window's handler is back: idle data is dropped.
    camera->send({4, 5});
    platform::pumpFor(100);
    EXPECT_EQ(window->ApdComPort1.InBuffUsed(), 0);
}

// The name becomes part of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Paths, GetImageClosing,
    ::testing::Values(ClosePath{"Exit", [](TformGetImage& v) { v.bExit->click(); }},
                      ClosePath{"Escape", [](TformGetImage& v) { QTest::keyClick(&v, Qt::Key_Escape); }},
                      ClosePath{"CloseEvent", [](TformGetImage& v) { v.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetImageWindow, ARequestTheCameraDoesNotAnswerIsSaidToGoUnanswered)
{
    withViewer([&](TformGetImage& v) {
        v.cbSequenceRev->setChecked(false);
        // Only the camera changes its rate; the port stays at 115200.
        camera->setRate(57600);  // the request is noise to it
        v.bGetImage->click();
        EXPECT_TRUE(platform::pumpUntil([&] { return !v.PanelText(1).isEmpty(); }, 10000));
        EXPECT_EQ(v.PanelText(1), "No Answer !");
        EXPECT_EQ(v.FramesRead, 0);

        camera->setRate(115200);
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 1));
        EXPECT_EQ(v.PanelText(1), "");
    });
}

TEST_F(GetImageWindow, EndMarkersAloneQueueNoMoreThanThePortHolds)
{
    std::vector<uint8_t> markers;
    // Four bytes per turn make each burst about as large as the port's buffer, and each marker in
    // it ends an empty frame.
    for (size_t i = 0; i < platform::ComPort::kBufferSize / 4; ++i)
        markers.insert(markers.end(), {'+', '-', '*', '/'});
    withViewer([&](TformGetImage& v) {
        v.cbSequenceRev->setChecked(false);
        size_t most = 0;
        for (int i = 0; i < 4; ++i) {
            camera->send(markers);
            // The condition is never true on purpose: the pump runs its full 100 ms and the queue
            // is measured at every check, which catches its peak and not only its final size.
            platform::pumpUntil([&] {
                most = std::max(most, v.QueuedBytes());
                return false;
            }, 100);
        }
        // Frames are counted although Start was never pressed, which shows that the viewer really
        // processed the markers while the queue was measured.
        EXPECT_GT(v.FramesRead, 4);
        EXPECT_LE(most, size_t(platform::ComPort::kBufferSize));
    });
}

TEST_F(GetImageWindow, ALineThatNeverGoesQuietClosesTheWindowAfterItsBound)
{
    std::atomic<bool> chatter{true};
    withViewer([&](TformGetImage& v) {
        // A byte every 50 ms keeps the line from going quiet. `chatter` is atomic because the two
        // threads share it.
        std::thread talker([&] {
            while (chatter) {
                camera->send({0x55});
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        // Returns only because the wait for a quiet line has a limit; without one the click would
        // hang here.
        v.bExit->click();
        // What the window left when it closed: the talker goes on a moment
        // longer, and what it sends then is the main window's to drop.
        const int left = window->ApdComPort1.InBuffUsed();
        chatter = false;
        // The thread must be joined before it goes out of scope, since destroying a running
        // std::thread ends the program.
        talker.join();
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(left, 0);
    });
}

TEST_F(GetImageWindowModel5, ChannelSwitchWritesTheChannelAndSkipsTheFirstFrameAfterIt)
{
    // The camera is identified and the channel set before the viewer opens, because the viewer has
    // to show the channel buttons and the current channel from the start.
    ASSERT_TRUE(serialsetup::IdentifyDevice(*window));
    window->VideoChannel = 3;
    withViewer([&](TformGetImage& v) {
        ASSERT_FALSE(v.sbCH[0]->isHidden());
        EXPECT_TRUE(v.sbCH[1]->isChecked()) << "channel 3 is CH2";
        v.cbSequenceRev->setChecked(false);
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 1));
        const qint64 before = shownKey(v);
        // From here the log holds only what the switch sends.
        camera->clearLog();

        v.sbCH[3]->click();  // CH4: channel 1
        EXPECT_EQ(written(channelItemCode()), std::vector<uint8_t>{1});
        EXPECT_EQ(window->VideoChannel, 1);
        EXPECT_TRUE(v.sbCH[3]->isChecked());
        // Start was not pressed and Continuous Read is off, so this frame comes from the switch
        // itself. It is counted but not shown.
        ASSERT_TRUE(waitForFrames(v, 2));
        EXPECT_EQ(shownKey(v), before) << "the first frame after a switch is not shown";
        v.bGetImage->click();
        ASSERT_TRUE(waitForFrames(v, 3));
        EXPECT_NE(shownKey(v), before);

        // A write the camera does not acknowledge restores the channel.
        camera->addFaults({testsupport::SerialFault::Silent});
        v.sbCH[0]->click();
        // The variable and the pressed button both go back to channel 1, the last one the camera
        // acknowledged.
        EXPECT_EQ(window->VideoChannel, 1);
        EXPECT_TRUE(v.sbCH[3]->isChecked());
        ASSERT_TRUE(waitForFrames(v, 4)) << "picture requests go on";
    });
}

TEST_F(GetImageWindowModel5, ASwitchRunsAloneAndTheButtonsFollowTheCamera)
{
    ASSERT_TRUE(serialsetup::IdentifyDevice(*window));
    window->VideoChannel = 3;  // CH2
    withViewer([&](TformGetImage& v) {
        v.cbSequenceRev->setChecked(false);
        camera->clearLog();
        // Both flags start at the failing value, so the test also fails if the timer never fires.
        bool oldShownMeanwhile = false;
        bool clickableMeanwhile = true;
        // Runs in the switch's first wait.
        QTimer::singleShot(0, &v, [&] {
            oldShownMeanwhile = v.sbCH[1]->isChecked() && !v.sbCH[3]->isChecked();
            clickableMeanwhile = v.sbCH[2]->isEnabled();
            // The button is expected to be disabled, and Qt ignores click() on a disabled button,
            // so no second write may follow.
            v.sbCH[2]->click();  // CH3
        });
        v.sbCH[3]->click();  // CH4: channel 1
        settle();
        EXPECT_TRUE(oldShownMeanwhile) << "the pressed button waits for the camera";
        EXPECT_FALSE(clickableMeanwhile);
        // Compares the complete list of channel writes: a single one, with value 1 for CH4, and
        // none for CH3.
        EXPECT_EQ(writes(channelItemCode()), (std::vector<std::vector<uint8_t>>{{1}}));
        EXPECT_EQ(camera->item(channelItemCode()), std::vector<uint8_t>{1});
        EXPECT_EQ(window->VideoChannel, 1);
        EXPECT_TRUE(v.sbCH[3]->isChecked());
        EXPECT_TRUE(v.sbCH[2]->isEnabled());
    });
}
