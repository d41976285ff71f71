/*
 * Drives the two image adjustment windows, one for a video decoder and one for a sensor, against a
 * fake serial camera that logs requests and can delay or withhold its answers. A test loads
 * registers, opens a window, waits for its opening reads, moves controls, and then compares the
 * logged register traffic and the widgets. Register access and the picture preview share one
 * serial port, so many cases concern what happens when a control moves, a channel changes or the
 * window closes while a request is still waiting. The log is cleared between phases so that each
 * comparison sees one action.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "common/RegisterMaps.h"
#include "common/SerialRegisterMaps.h"
#include "platform/PumpedWait.h"
#include "serialsetup/ImageFrame.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/TformAdjOV7620.h"
#include "serialsetup/TformAdjTW9903.h"
#include "tests/serialsetup/WindowOnCamera.h"
#include "tests/support/FakeSerialPictures.h"
#include "tests/support/SerialRegisterLog.h"

using serialsetup::TformAdjOV7620;
using serialsetup::TformAdjTW9903;
using testsupport::RegisterReads;
using testsupport::RegisterWrites;
using Pairs = std::vector<std::pair<uint8_t, uint8_t>>;
using Bytes = std::vector<uint8_t>;

// The camera item written when the video input changes; the tests use it to pick channel writes
// out of the request log.
constexpr uint8_t kChannelItem = 0x83;

namespace {

// An adjustment window over the main window's port, on a fake camera in
// image mode that serves picture frames.
class AdjustWindow : public WindowOnCamera {
protected:
    ~AdjustWindow() override
    {
        // The windows go first because they work on the main window's port, which the base class
        // provides. The picture source follows, as it was built on the base class's camera.
        tw.reset();
        ov.reset();
        pictures.reset();
    }

    void prepare(int model, const std::map<uint8_t, uint8_t>& registers, bool imageMode = true)
    {
        // Windows of an earlier round are dropped before start sets up the next camera, so a test
        // may call this repeatedly. The registers are loaded before any adjustment window exists,
        // since its opening reads must find them.
        tw.reset();
        ov.reset();
        pictures.reset();
        start(model);
        window->ModelNumber = model;
        for (const auto& [reg, value] : registers)
            camera->setRegister(reg, value);
        pictures = std::make_unique<testsupport::FakeSerialPictures>(*camera);
        if (imageMode) {
            serialsetup::ImageModeCommand(window->ApdComPort1, true);
            ASSERT_TRUE(platform::pumpUntil([&] { return camera->imageMode(); }, 2000));
            platform::pumpFor(30);
        }
        // Cleared last, so the traffic of switching to image mode does not appear in what a test
        // compares.
        camera->clearLog();
    }
    void openTW(int model = 4, const std::map<uint8_t, uint8_t>& registers = {})
    {
        prepare(model, registers);
        tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
        tw->show();
        waitOpened(*tw);
    }
    void openOV(const std::map<uint8_t, uint8_t>& registers = {})
    {
        prepare(1, registers);
        ov = std::make_unique<TformAdjOV7620>(window.get(), window->ApdComPort1);
        ov->show();
        waitOpened(*ov);
    }
    // The register writes an action makes, once they have all reached the
    // camera.
    template <class Action>
    Pairs writesOf(Action action, size_t expected)
    {
        camera->clearLog();
        action();
        // A timeout is not reported here: the caller's comparison then shows which writes are
        // missing. The extra pumping afterwards gives surplus writes time to arrive, so too many
        // fail the comparison as well.
        platform::pumpUntil([&] { return RegisterWrites(*camera).size() >= expected; }, 3000);
        platform::pumpFor(60);
        return RegisterWrites(*camera);
    }
    // Ends a modal loop that would run on for ever, as a failure.
    static std::unique_ptr<QTimer> endModalLoopAfter(int ms, const char* failure)
    {
        // The caller has to keep the returned timer for as long as the modal loop may run, since
        // destroying it cancels the watchdog. When it fires, it records the failure and ends the
        // open adjustment window, so the blocked call returns and the test fails instead of
        // hanging.
        auto watchdog = std::make_unique<QTimer>();
        watchdog->setSingleShot(true);
        QObject::connect(watchdog.get(), &QTimer::timeout, [failure] {
            ADD_FAILURE() << failure;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* adjust = qobject_cast<serialsetup::SerialPreviewWindow*>(w)) {
                    // Only a visible dialog's end ends its loop.
                    adjust->show();
                    adjust->done(QDialog::Rejected);
                }
        });
        watchdog->start(ms);
        return watchdog;
    }
    // The opening reads run once the window is on screen.
    static void waitOpened(serialsetup::SerialPreviewWindow& w)
    {
        ASSERT_TRUE(platform::pumpUntil([&] { return w.opened(); }, 30000));
    }
    bool previewShows(serialsetup::SerialPreviewWindow& w, int frames)
    {
        // Counted from the present total, so frames shown before the call do not satisfy it.
        const int target = w.FramesShown + frames;
        return platform::pumpUntil([&] { return w.FramesShown >= target; }, 10000);
    }
    int pictureRequests()
    {
        int n = 0;
        // Adds one for each request that asks for a 320 x 240 picture, counting from the last time
        // the log was cleared.
        for (const auto& r : camera->requests())
            n += r.kind() == 'R' && r.code() == serialsetup::kPicture320x240;
        return n;
    }

    std::unique_ptr<testsupport::FakeSerialPictures> pictures;
    std::unique_ptr<TformAdjTW9903> tw;
    std::unique_ptr<TformAdjOV7620> ov;
};

}  // namespace

TEST_F(AdjustWindow, DecoderWindowReadsItsFiveRegistersThenRunsThePreview)
{
    openTW(4, {{0x10, 0xFF}, {0x11, 0x5E}, {0x13, 0x7E}, {0x14, 0x59}, {0x15, 0x80}});
    // Nothing is held yet: every read sends 0 as its third byte.
    EXPECT_EQ(RegisterReads(*camera), (Pairs{{0x10, 0}, {0x11, 0}, {0x13, 0}, {0x14, 0}, {0x15, 0}}));
    // The register scale is not a plain unsigned one: 0xFF sits near the middle at 49, while 0x80
    // is the bottom, as the hue below shows with 0.
    EXPECT_EQ(tw->tbBrightness->value(), 49);
    EXPECT_EQ(tw->labelBrightness->text(), "49");
    EXPECT_EQ(tw->tbContrast->value(), 36);
    EXPECT_EQ(tw->tbSaturation->value(), 40);
    EXPECT_EQ(tw->labelStaturation->text(), "40");
    EXPECT_EQ(tw->tbHue->value(), 0);
    EXPECT_EQ(tw->windowTitle(), "Adjust Images");
    // Frames are awaited before the check for writes. Placing the sliders from the values read
    // must not send those values back to the camera.
    ASSERT_TRUE(previewShows(*tw, 2));
    EXPECT_TRUE(RegisterWrites(*camera).empty());
}

TEST_F(AdjustWindow, SensorWindowSetsEveryControlFromItsFourteenReads)
{
    // The rows tell close values apart. Backlight is on for 0xE0 but not for 0xC0 or 0xE1, so it
    // is an exact match and no single bit. Likewise 60 Hz is shown for 0x00 in register 0x2B and
    // 50 Hz for both 0xAC and 0x01. Automatic brightness is on for 0xD5 and 0x15 but off for 0x85.
    const struct {
        std::map<uint8_t, uint8_t> registers;
        bool autoBrightness;
        int contrast, sharpness, hue, backlight;
        bool autoExposure, sixtyHertz;
    } rows[] = {
        {{{0x2D, 0xD5}, {0x64, 0x33}, {0x26, 0x00}, {0x79, 0x11}, {0x68, 0xC0}, {0x13, 0x03}, {0x2B, 0xAC},
          {0x06, 0x9C}, {0x03, 0xB0}, {0x10, 0x07}},
         true, 0, 0, 0, 0, true, false},
        {{{0x2D, 0x15}, {0x64, 0x57}, {0x26, 0xA2}, {0x79, 0x8A}, {0x68, 0xE0}, {0x13, 0x02}, {0x2B, 0x00}},
         true, 7, 4, 10, 1, false, true},
        {{{0x2D, 0x85}, {0x68, 0xE1}, {0x13, 0x00}, {0x2B, 0x01}}, false, 0, 0, 0, 0, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(&r - rows);
        openOV(r.registers);
        // The second number is the value the window already holds for that register. Registers
        // 0x10 and 0x13 are read twice, so their second read carries the result of the first: in
        // the first row 0x07 and 0x03. A register missing from the row counts as 0.
        const Pairs expectedReads{{0x06, 0}, {0x2D, 0}, {0x64, 0}, {0x03, 0}, {0x26, 0}, {0x79, 0}, {0x68, 0},
                                  {0x29, 0}, {0x28, 0}, {0x10, 0}, {0x13, 0}, {0x10, r.registers.count(0x10) ? r.registers.at(0x10) : uint8_t(0)},
                                  {0x13, r.registers.count(0x13) ? r.registers.at(0x13) : uint8_t(0)}, {0x2B, 0}};
        EXPECT_EQ(RegisterReads(*camera), expectedReads);
        EXPECT_EQ(ov->cbAutoBrightness->isChecked(), r.autoBrightness);
        // The manual slider is usable just when the automatic mode is off.
        EXPECT_EQ(ov->Brightness.Slider->isEnabled(), !r.autoBrightness);
        EXPECT_EQ(ov->Brightness.Hint->isEnabled(), !r.autoBrightness);
        EXPECT_EQ(ov->Contrast.Slider->value(), r.contrast);
        EXPECT_EQ(ov->Sharpness.Slider->value(), r.sharpness);
        EXPECT_EQ(ov->Hue.Slider->value(), r.hue);
        EXPECT_EQ(ov->Backlight.Slider->value(), r.backlight);
        EXPECT_EQ(ov->Backlight.Number->text(), QString::number(r.backlight));
        EXPECT_EQ(ov->cbAutoExposure->isChecked(), r.autoExposure);
        EXPECT_EQ(ov->Exposure.Number->isEnabled(), !r.autoExposure);
        EXPECT_EQ(ov->rb60Hz->isChecked(), r.sixtyHertz);
        EXPECT_EQ(ov->rb50Hz->isChecked(), !r.sixtyHertz);
        EXPECT_TRUE(RegisterWrites(*camera).empty());
    }
    // The window of the last row is still open here; that row sets no register 0x06, so brightness
    // reads 0.
    EXPECT_EQ(ov->Brightness.Slider->value(), 0);
    openOV({{0x06, 0x9C}, {0x03, 0xB0}, {0x10, 0x07}});
    EXPECT_EQ(ov->Brightness.Number->text(), "156");
    EXPECT_EQ(ov->Saturation.Slider->value(), 176);
    EXPECT_EQ(ov->Exposure.Slider->value(), 7);
    EXPECT_TRUE(ov->labelFlickHint->isHidden());
    EXPECT_EQ(ov->labelFlickHint->text(), "Flick");
}

TEST_F(AdjustWindow, SensorControlsWriteTheirRegistersInOrder)
{
    openOV({{0x06, 0x40}, {0x10, 0x7F}});
    TformAdjOV7620& w = *ov;
    // The rows run in this order on one window and build on each other. Switching automatic
    // brightness off writes 0x41 again because the first row left the slider there, and automatic
    // exposure off likewise restores 0x70. The window opens with both automatic modes off and 60
    // Hz selected, so each click is a real change.
    const struct {
        const char* what;
        std::function<void()> action;
        Pairs writes;
    } rows[] = {
        {"brightness", [&] { w.Brightness.Slider->setValue(0x41); }, {{0x06, 0x41}}},
        {"contrast", [&] { w.Contrast.Slider->setValue(7); }, {{0x64, 0x57}}},
        {"saturation", [&] { w.Saturation.Slider->setValue(176); }, {{0x03, 0xB0}}},
        {"sharpness", [&] { w.Sharpness.Slider->setValue(4); }, {{0x26, 0xA2}}},
        {"hue", [&] { w.Hue.Slider->setValue(10); }, {{0x79, 0x8A}, {0x7A, 0x8A}}},
        {"backlight", [&] { w.Backlight.Slider->setValue(1); }, {{0x68, 0xE0}, {0x29, 0x08}, {0x28, 0x22}}},
        {"exposure", [&] { w.Exposure.Slider->setValue(0x70); }, {{0x10, 0x70}}},
        {"auto brightness on", [&] { w.cbAutoBrightness->click(); }, {{0x2D, 0x95}}},
        {"auto brightness off", [&] { w.cbAutoBrightness->click(); }, {{0x2D, 0x85}, {0x06, 0x41}}},
        {"auto exposure on", [&] { w.cbAutoExposure->click(); }, {{0x13, 0x01}}},
        {"auto exposure off", [&] { w.cbAutoExposure->click(); }, {{0x13, 0x00}, {0x10, 0x70}}},
        {"50 Hz", [&] { w.rb50Hz->click(); },
         {{0x15, 0x00}, {0x2A, 0x90}, {0x2B, 0xAC}, {0x2D, 0x85}, {0x06, 0x41}, {0x06, 0x41}}},
        {"60 Hz", [&] { w.rb60Hz->click(); },
         {{0x15, 0x01}, {0x2A, 0x10}, {0x2B, 0x00}, {0x2D, 0x85}, {0x06, 0x41}, {0x06, 0x41}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(writesOf(r.action, r.writes.size()), r.writes);
    }
    // The camera really holds the value at the end, not just a request for it in the log.
    EXPECT_EQ(camera->registerValue(0x79), 0x8A);
    EXPECT_EQ(w.Hue.Number->text(), "10");

    // The automatic modes switch their rows off and on.
    w.cbAutoExposure->click();
    EXPECT_FALSE(w.Exposure.Slider->isEnabled());
    EXPECT_FALSE(w.Exposure.Hint->isEnabled());
    w.cbAutoExposure->click();
    EXPECT_TRUE(w.Exposure.Number->isEnabled());

    // The preview went on between the writes.
    ASSERT_TRUE(previewShows(w, 2));
}

TEST_F(AdjustWindow, DefaultWritesEachControlOnceOrTwice)
{
    openOV();
    // With all registers at 0 the window opens with backlight 0 and 60 Hz, which are already the
    // defaults, so their groups appear once. The other controls change, and their writes appear
    // twice. The last five pairs belong to the 60 Hz choice, which writes the brightness registers
    // again.
    const Pairs ov7620{
        {0x06, 0x80}, {0x06, 0x80}, {0x2D, 0x95}, {0x2D, 0x95}, {0x64, 0x57}, {0x64, 0x57}, {0x03, 0xB0},
        {0x03, 0xB0}, {0x68, 0xC0}, {0x29, 0x00}, {0x28, 0x20}, {0x10, 0x7F}, {0x10, 0x7F}, {0x13, 0x01},
        {0x13, 0x01}, {0x26, 0xA2}, {0x26, 0xA2}, {0x79, 0x8A}, {0x7A, 0x8A}, {0x79, 0x8A}, {0x7A, 0x8A},
        {0x15, 0x01}, {0x2A, 0x10}, {0x2B, 0x00}, {0x2D, 0x95}, {0x06, 0x80}};
    EXPECT_EQ(writesOf([&] { ov->bUsingDefault->click(); }, ov7620.size()), ov7620);
    EXPECT_TRUE(ov->bUsingDefault->isEnabled());
    EXPECT_TRUE(ov->bExit->isEnabled());
    EXPECT_FALSE(ov->Brightness.Slider->isEnabled());

    // Every decoder slider away from its default position: each writes twice.
    openTW(5, {{0x10, 0x80}, {0x15, 0x80}});
    // Saturation takes two registers, 0x13 and 0x14, so writing it twice gives the pair twice in
    // turn rather than each register doubled.
    const Pairs tw9903{{0x10, 0xFF}, {0x10, 0xFF}, {0x11, 0x5E}, {0x11, 0x5E}, {0x13, 0x7E},
                       {0x14, 0x59}, {0x13, 0x7E}, {0x14, 0x59}, {0x15, 0xFF}, {0x15, 0xFF}};
    EXPECT_EQ(writesOf([&] { tw->bUsingDefault->click(); }, tw9903.size()), tw9903);
    // A slider already at its default writes once.
    const Pairs again{{0x10, 0xFF}, {0x11, 0x5E}, {0x13, 0x7E}, {0x14, 0x59}, {0x15, 0xFF}};
    EXPECT_EQ(writesOf([&] { tw->bUsingDefault->click(); }, again.size()), again);
    EXPECT_EQ(writesOf([&] { tw->tbSaturation->setValue(100); }, 2), (Pairs{{0x13, 0xFF}, {0x14, 0xDA}}));
    EXPECT_EQ(tw->labelStaturation->text(), "100");
}

TEST_F(AdjustWindow, ControlsMovedDuringTheReadBackWriteNothing)
{
    // The first read is answered late, so the controls move while it waits.
    prepare(1, {});
    camera->addFaults({testsupport::SerialFault::Late});
    // Built by hand instead of through openOV, because the late answer has to be queued after the
    // setup traffic and before the window is shown.
    ov = std::make_unique<TformAdjOV7620>(window.get(), window->ApdComPort1);
    int moved = 0;
    QTimer::singleShot(50, ov.get(), [&] {
        ov->Contrast.Slider->setValue(5);
        ov->cbAutoExposure->setChecked(true);
        ov->rb50Hz->setChecked(true);
        ++moved;
    });
    ov->show();
    waitOpened(*ov);
    // Without this the test could pass although the timer never fired and no control was moved.
    EXPECT_EQ(moved, 1);
    // All fourteen reads were still made, so moving the controls did not cut the opening short.
    EXPECT_EQ(RegisterReads(*camera).size(), 14u);
    EXPECT_TRUE(RegisterWrites(*camera).empty());

    prepare(4, {});
    camera->addFaults({testsupport::SerialFault::Late});
    tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
    moved = 0;
    QTimer::singleShot(50, tw.get(), [&] {
        tw->tbHue->setValue(90);
        ++moved;
    });
    tw->show();
    waitOpened(*tw);
    EXPECT_EQ(moved, 1);
    // Leaves time for a write that was merely put off until after the reads.
    platform::pumpFor(100);
    EXPECT_TRUE(RegisterWrites(*camera).empty());
}

TEST_F(AdjustWindow, AControlMovedDuringAWriteIsWrittenWholeAfterItAndTheLastMoveWins)
{
    const struct {
        const char* what;
        std::function<void()> open;
        std::function<QSlider*()> slider;
        // For saturation the write for 100 is under way when 60 and 41 arrive. Its second register
        // is still written, 60 is skipped, and 41 follows as 0x7E and 0x59. Stopping between the
        // two registers would leave the camera with halves of different settings.
        std::vector<int> positions;  // the first move, then the moves during its writes
        Pairs writes;
    } rows[] = {
        {"decoder saturation", [&] { openTW(); }, [&] { return tw->tbSaturation; }, {100, 60, 41},
         {{0x13, 0xFF}, {0x14, 0xDA}, {0x13, 0x7E}, {0x14, 0x59}}},
        {"sensor backlight", [&] { openOV(); }, [&] { return ov->Backlight.Slider; }, {1, 0},
         {{0x68, 0xE0}, {0x29, 0x08}, {0x28, 0x22}, {0x68, 0xC0}, {0x29, 0x00}, {0x28, 0x20}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.open();
        // Fetched after open, which creates a new window; a slider pointer taken when the table
        // was built would belong to no window of this round.
        QSlider* s = r.slider();
        const auto move = [&] {
            // Runs in the pause after the first register write.
            QTimer::singleShot(0, s, [&] {
                for (size_t i = 1; i < r.positions.size(); ++i)
                    s->setValue(r.positions[i]);
            });
            // The timer is set before this call, so the later moves are waiting when the write
            // that this starts first lets events run.
            s->setValue(r.positions[0]);
        };
        EXPECT_EQ(writesOf(move, r.writes.size()), r.writes);
        EXPECT_EQ(s->value(), r.positions.back());
    }
}

TEST_F(AdjustWindow, ChannelSwitchWritesTheInputAndReadsTheRegistersAgain)
{
    prepare(4, {{0x10, 0xFF}});
    // Set before the window is built, since the window marks its channel button from it. The
    // buttons do not count like the inputs: CH1 is input 2, CH2 is 3 and CH4 is 1.
    window->VideoChannel = 2;
    tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
    tw->show();
    waitOpened(*tw);
    EXPECT_TRUE(tw->sbCH[0]->isChecked());
    ASSERT_TRUE(previewShows(*tw, 1));

    camera->clearLog();
    camera->setRegister(3, 0x10, 0x80);  // CH2's own brightness
    tw->sbCH[1]->click();
    settle();
    // The stop, without CR, goes out before the channel write.
    std::string order;
    for (const auto& r : camera->requests())
        if (r.kind() == 'S' || (r.kind() == 'W' && r.code() == kChannelItem))
            order += r.bytes.size() == 4 ? 'S' : r.kind();
    // One stop and one channel write and no more, in this order: the preview is halted before the
    // input changes.
    EXPECT_EQ(order, "SW");
    EXPECT_EQ(written(kChannelItem), std::vector<uint8_t>{3});
    EXPECT_EQ(window->VideoChannel, 3);
    EXPECT_TRUE(tw->sbCH[1]->isChecked());
    EXPECT_FALSE(tw->sbCH[0]->isChecked());
    // The reads send what the window holds for each register.
    EXPECT_EQ(RegisterReads(*camera), (Pairs{{0x10, 0xFF}, {0x11, 0}, {0x13, 0}, {0x14, 0}, {0x15, 0}}));
    // The new input's 0x80 puts the slider at 0. Had the registers been read before the switch, it
    // would still show the old input's 0xFF.
    EXPECT_EQ(tw->tbBrightness->value(), 0);
    EXPECT_TRUE(tw->timerReSend.isActive());
    EXPECT_FALSE(tw->RegisterAccessBusy);
    ASSERT_TRUE(previewShows(*tw, 1));

    // A write that goes unanswered keeps the old input, and still reads.
    camera->clearLog();
    camera->addFaults({testsupport::SerialFault::Silent});
    tw->sbCH[3]->click();
    // The request did go out, but without an answer the window may not assume the switch, so its
    // channel and pressed button stay at CH2.
    EXPECT_EQ(written(kChannelItem), std::vector<uint8_t>{1});
    EXPECT_EQ(window->VideoChannel, 3);
    EXPECT_TRUE(tw->sbCH[1]->isChecked());
    EXPECT_FALSE(tw->sbCH[3]->isChecked());
    EXPECT_EQ(RegisterReads(*camera).size(), 5u);
    EXPECT_TRUE(tw->bExit->isEnabled());
    ASSERT_TRUE(previewShows(*tw, 1));
}

TEST_F(AdjustWindow, AChannelSwitchRunsAloneAndTheButtonsFollowTheCamera)
{
    prepare(4, {});
    window->VideoChannel = 2;  // CH1
    tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
    tw->show();
    waitOpened(*tw);
    camera->clearLog();
    bool oldShownMeanwhile = false;
    bool clickableMeanwhile = true;
    // Runs in the switch's first wait.
    QTimer::singleShot(0, tw.get(), [&] {
        oldShownMeanwhile = tw->sbCH[0]->isChecked() && !tw->sbCH[3]->isChecked();
        clickableMeanwhile = tw->sbCH[2]->isEnabled();
        // A disabled button ignores click, so this second choice must leave no trace: the camera
        // gets a single channel write, for input 1.
        tw->sbCH[2]->click();  // CH3
    });
    tw->sbCH[3]->click();  // CH4: channel 1
    settle();
    EXPECT_TRUE(oldShownMeanwhile) << "the pressed button waits for the camera";
    EXPECT_FALSE(clickableMeanwhile);
    EXPECT_EQ(writes(kChannelItem), (std::vector<Bytes>{{1}}));
    EXPECT_EQ(camera->item(kChannelItem), Bytes{1});
    EXPECT_EQ(window->VideoChannel, 1);
    EXPECT_TRUE(tw->sbCH[3]->isChecked());
    EXPECT_FALSE(tw->sbCH[0]->isChecked());
    EXPECT_TRUE(tw->sbCH[2]->isEnabled());
}

TEST_F(AdjustWindow, EndMarkersAloneQueueNoMoreThanThePortHolds)
{
    prepare(4, {}, false);  // the preview's requests go unanswered
    tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
    tw->show();
    waitOpened(*tw);
    Bytes markers;
    // Four bytes per round, so one batch is as large as the port's buffer, and three batches offer
    // more than it may hold.
    for (size_t i = 0; i < platform::ComPort::kBufferSize / 4; ++i)
        markers.insert(markers.end(), {'+', '-', '*', '/'});
    size_t most = 0;
    for (int i = 0; i < 3; ++i) {
        camera->send(markers);
        platform::pumpUntil([&] {
            // The condition is never met on purpose: each check samples the queue, so the largest
            // size within the 100 ms is caught.
            most = std::max(most, tw->QueuedBytes());
            return false;
        }, 100);
    }
    // Shows that something was queued at all; otherwise the upper bound below would prove nothing.
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, size_t(platform::ComPort::kBufferSize));
}

TEST_F(AdjustWindow, PreviewSurvivesBadFramesAndUnansweredRequests)
{
    prepare(4, {});
    pictures->addBadFrames({testsupport::BadFrame::CorruptJpeg, testsupport::BadFrame::WrongToken,
                            testsupport::BadFrame::NoMarker});
    tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
    tw->show();
    waitOpened(*tw);
    ASSERT_TRUE(previewShows(*tw, 2));
    // Three spoiled frames and the two that were shown make at least five sent.
    EXPECT_GE(pictures->framesSent(), 5);

    // A camera out of image mode answers no picture request: the timer asks again.
    prepare(1, {}, false);
    ov = std::make_unique<TformAdjOV7620>(window.get(), window->ApdComPort1);
    ov->show();
    waitOpened(*ov);
    // One request could come from the opening; three without a single answer show that the timer
    // keeps asking.
    ASSERT_TRUE(platform::pumpUntil([&] { return pictureRequests() >= 3; }, 5000));
    EXPECT_EQ(ov->FramesShown, 0);
}

// One way of closing the window, with the name it has in the test's title. A plain function
// pointer is enough, since the lambdas below capture nothing.
struct ClosePath {
    const char* name;
    void (*close)(serialsetup::SerialPreviewWindow&);
};

// GoogleTest finds this overload by argument type and prints the name in failures instead of the
// raw bytes of the struct.
void PrintTo(const ClosePath& c, std::ostream* os)
{
    *os << c.name;
}

class AdjustClosing : public AdjustWindow, public ::testing::WithParamInterface<ClosePath> {};

TEST_P(AdjustClosing, EndsAsExitDoesOnceTheLineIsQuietAndGivesTheDataEventBack)
{
    openTW();
    ASSERT_TRUE(previewShows(*tw, 1));
    camera->clearLog();
    GetParam().close(*tw);
    EXPECT_TRUE(tw->closed());
    EXPECT_FALSE(tw->isVisible());
    EXPECT_FALSE(tw->timerReSend.isActive());
    settle();
    bool stopped = false;
    for (const auto& r : camera->requests())
        stopped = stopped || r.kind() == 'S';
    EXPECT_TRUE(stopped) << "the frame under way brought the stop";
    camera->clearLog();
    // Long enough for the preview timer to ask again if it had survived the close.
    platform::pumpFor(400);
    EXPECT_EQ(pictureRequests(), 0);
    // The main window's handler is back: idle data is dropped.
    camera->send({4, 5});
    EXPECT_TRUE(platform::pumpUntil([&] { return window->ApdComPort1.InBuffUsed() == 0; }, 2000));
}

TEST_P(AdjustClosing, DuringTheOpeningReadsEndsTheModalLoop)
{
    // Image mode is left off because the main window's click handler switches it on itself and off
    // again afterwards, as the two mode writes checked at the end show.
    prepare(1, {}, false);
    // Faults are used up one per request, so the first entry lets the mode switch through and the
    // delay falls on the register read.
    camera->addFaults({testsupport::SerialFault::None,    // image mode on
                       testsupport::SerialFault::Late});  // the first register read
    testsupport::ScopedInteraction realLoop(nullptr);
    const auto openWindow = []() -> serialsetup::SerialPreviewWindow* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* adjust = qobject_cast<serialsetup::SerialPreviewWindow*>(w); adjust && adjust->isVisible())
                return adjust;
        return nullptr;
    };
    QTimer reading;
    // The click below blocks in the modal loop, so the closing has to come from a timer that runs
    // inside that loop. It searches for the window because the click handler creates it.
    QObject::connect(&reading, &QTimer::timeout, [&] {
        if (auto* adjust = openWindow(); adjust && adjust->RegisterAccessBusy) {
            // Stopped before closing, because closing may run events and would otherwise enter
            // this handler again.
            reading.stop();
            GetParam().close(*adjust);
        }
    });
    reading.start(2);
    const auto watchdog = endModalLoopAfter(10000, "the modal loop ran on after the window closed");
    window->bAdjustImageClick();
    // A stopped timer proves that a window was caught while reading; if it were still running, the
    // checks that follow would be about nothing.
    EXPECT_FALSE(reading.isActive());
    EXPECT_LT(RegisterReads(*camera).size(), 14u) << "no read after the close";
    EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}, {0}}));
    EXPECT_FALSE(window->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AdjustClosing,
    ::testing::Values(ClosePath{"Exit", [](serialsetup::SerialPreviewWindow& w) { w.bExit->click(); }},
                      ClosePath{"Escape",
                                [](serialsetup::SerialPreviewWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
                      ClosePath{"CloseEvent", [](serialsetup::SerialPreviewWindow& w) { w.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjustWindow, CloseGivesUpOnALineThatNeverGoesQuiet)
{
    openOV();
    ASSERT_TRUE(previewShows(*ov, 1));
    {
        // The line stays noisy for as long as this object lives. The block ends it, so the last
        // check runs on a quiet line.
        testsupport::NeverQuietLine chatter(*camera, 30);
        camera->clearLog();
        const auto before = std::chrono::steady_clock::now();
        ov->bExitClick();
        EXPECT_TRUE(ov->closed());
        // The wait gave up rather than hanging; no bound on how fast.
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
        settle();
        bool stopped = false;
        for (const auto& r : camera->requests())
            stopped = stopped || r.kind() == 'S';
        EXPECT_TRUE(stopped);
        // No request follows the close.
        camera->clearLog();
        platform::pumpFor(400);
        EXPECT_EQ(pictureRequests(), 0);
    }
    platform::pumpFor(100);
    // Leftover noise is thrown away first, so an empty buffer afterwards means that the two bytes
    // sent next were taken by the main window's handler.
    window->ApdComPort1.FlushInBuffer();
    camera->send({4, 5});
    EXPECT_TRUE(platform::pumpUntil([&] { return window->ApdComPort1.InBuffUsed() == 0; }, 2000));
}

TEST_F(AdjustWindow, OnASilentCameraTheWindowShowsAtOnceSaysItReadsAndEscapeClosesIt)
{
    prepare(1, {}, false);
    camera->addFaults({testsupport::SerialFault::None});  // image mode on
    // More silent answers than the fourteen opening reads need, so the camera does not come back
    // to life partway through.
    for (int i = 0; i < 20; ++i)
        camera->addFaults({testsupport::SerialFault::Silent});
    testsupport::ScopedInteraction realLoop(nullptr);

    // Counts paint events and passes everything on, since returning false lets the window handle
    // the event itself.
    struct Seen : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } seen;
    serialsetup::SerialPreviewWindow* adjust = nullptr;
    QString reading;
    bool adjustersOff = false, exitLive = false, mainHidden = false;
    size_t readsAtEscape = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The watch works in two stages: until the window exists it looks for it and attaches the
        // paint counter, and later ticks wait for the moment to press Escape.
        if (!adjust) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* a = qobject_cast<serialsetup::SerialPreviewWindow*>(w); a && a->isVisible()) {
                    adjust = a;
                    adjust->installEventFilter(&seen);
                }
            return;
        }
        // Painted while the first read still waits for an answer.
        if (seen.paints > 0 && adjust->RegisterAccessBusy && RegisterReads(*camera).size() == 1) {
            watch.stop();
            // The texts and states are noted before Escape is sent. They describe the window while
            // it reads, and it may be gone when the click handler returns.
            reading = adjust->Panels[0]->text();
            // The cast holds because the test prepared model 1, for which this click opens the
            // sensor window.
            auto* ov7620 = static_cast<TformAdjOV7620*>(adjust);
            adjustersOff = !ov7620->Contrast.Slider->isEnabled() && !ov7620->bUsingDefault->isEnabled();
            exitLive = ov7620->bExit->isEnabled();
            mainHidden = window->isHidden();
            readsAtEscape = RegisterReads(*camera).size();
            QTest::keyClick(adjust, Qt::Key_Escape);
        }
    });
    watch.start(2);
    const auto watchdog = endModalLoopAfter(20000, "the window was not closed");
    window->bAdjustImageClick();
    EXPECT_FALSE(watch.isActive()) << "never painted while reading";
    EXPECT_EQ(reading, "Reading Please Wait...");
    EXPECT_TRUE(adjustersOff);
    EXPECT_TRUE(exitLive);
    EXPECT_TRUE(mainHidden);
    // The count must not have grown since the key press: Escape ends the series of reads, it does
    // not wait for the remaining silent ones.
    EXPECT_EQ(RegisterReads(*camera).size(), readsAtEscape) << "no read after Escape";
    EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}, {0}}));
    EXPECT_FALSE(window->isHidden());
}

TEST_F(AdjustWindow, AChannelClickRightAfterADragLeavesEachInputItsOwnValues)
{
    // CH1 is input 2, CH2 input 3; each holds its own decoder settings.
    const std::map<uint8_t, uint8_t> ch1{{0x10, 0x80}, {0x11, 0x5E}, {0x13, 0x7E}, {0x14, 0x59}, {0x15, 0xFF}};
    const std::map<uint8_t, uint8_t> ch2{{0x10, 0x20}, {0x11, 0x40}, {0x13, 0x50}, {0x14, 0x60}, {0x15, 0x70}};
    // Gives the slider position that a register value stands for. The result is used without a
    // check, so it may be asked just for registers that have a slider position; the test uses 0x10
    // and 0x14.
    const auto position = [](uint8_t reg, uint8_t value) {
        return common::TW9903SerialReadBack(reg, value)->Position;
    };
    const common::RegisterWrites last = common::TW9903Writes(common::TW9903Control::Saturation, 75);
    // The delays put the click at the same moment as the last move, shortly after it, and later
    // still, so the switch meets the saturation writes at different stages.
    for (const int delayMs : {0, 100, 250}) {
        SCOPED_TRACE(delayMs);
        prepare(4, {});
        for (const auto& [reg, value] : ch1)
            camera->setRegister(2, reg, value);
        for (const auto& [reg, value] : ch2)
            camera->setRegister(3, reg, value);
        // The camera's own input is set to match the main window's idea of it, so early writes
        // land on input 2.
        camera->setItem(kChannelItem, {2});
        window->VideoChannel = 2;
        tw = std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1);
        tw->show();
        waitOpened(*tw);
        ASSERT_TRUE(previewShows(*tw, 1));

        // The drag: a move every 15 ms, each landing in the pause after a
        // register write of the one before; then the release and the click.
        QSlider* s = tw->tbSaturation;
        s->setSliderDown(true);
        const int moves[] = {30, 45, 60, 75};
        for (int i = 0; i < 4; ++i)
            QTimer::singleShot(15 * i, s, [s, p = moves[i]] { s->setValue(p); });
        QTimer::singleShot(45, s, [s] { s->setSliderDown(false); });
        QTimer::singleShot(45 + delayMs, tw.get(), [&] { tw->sbCH[1]->click(); });
        // All three conditions are needed: the channel changes before the registers are read
        // again, and the sliders are final only once the button is back and no register access is
        // running.
        ASSERT_TRUE(platform::pumpUntil(
            [&] { return window->VideoChannel == 3 && tw->sbCH[1]->isEnabled() && !tw->RegisterAccessBusy; }, 15000));
        platform::pumpFor(300);  // any write still under way reaches the camera

        // A saturation write left over from the drag and sent after the switch would land here and
        // overwrite CH2's values, such as 0x50 in register 0x13.
        for (const auto& [reg, value] : ch2)
            EXPECT_EQ(camera->registerValue(3, reg), value) << "CH2 register " << int(reg);
        // The last move, to 75, must still reach CH1: the switch may not drop it.
        for (const auto& w : last)
            EXPECT_EQ(camera->registerValue(2, w.Register), w.Value) << "CH1 register " << int(w.Register);
        EXPECT_EQ(camera->registerValue(2, 0x10), ch1.at(0x10));
        // The sliders show what the camera holds for the input now shown.
        EXPECT_TRUE(tw->sbCH[1]->isChecked());
        // Position comes from CH2's register 0x14, so the slider must have left the 75 of the drag
        // behind.
        EXPECT_EQ(tw->tbSaturation->value(), position(0x14, ch2.at(0x14)));
        EXPECT_EQ(tw->labelStaturation->text(), QString::number(position(0x14, ch2.at(0x14))));
        EXPECT_EQ(tw->tbBrightness->value(), position(0x10, ch2.at(0x10)));
        EXPECT_TRUE(tw->tbSaturation->isEnabled());
    }
}
