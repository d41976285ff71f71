/*
 * Drives the decoder panel against a camera bank that records register writes and answers reads.
 * Slider moves become register writes to the panel's own host and port, and replies come back
 * through HandleRegisterValue(), which moves the sliders and mutes them for a while so that
 * showing a value does not write it. Tests therefore end the mute with settle() or wait for it
 * before a move that must be written. They call fence() before looking at what the camera side
 * received.
 */
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "platform/PumpedWait.h"
#include "tests/viewer/panels/SkinnedPanelsFixture.h"

using common::RegisterWrite;
using testsupport::Bytes;
using namespace viewer::link;
using namespace viewer::panels;

namespace {

// Ends the mute by calling the timer's handler directly, which spares the tests the real delay.
class DecoderPanel : public testsupport::SkinnedPanels {
protected:
    // The panel after its read-back has settled.
    void settle() { Form9903->timerMuteTimer(); }
};

TEST_F(DecoderPanel, ReadBackPutsSliderAndNumberAtThePositionThatWritesTheValue)
{
    // Positions run from 0 to 100 and registers over 256 values. Contrast is unsigned: 37 * 255 /
    // 100 is 94, or 0x5E. Brightness and hue are signed and shifted by 128: position 30 gives 76 -
    // 128 = -52, or 0xCC. Reading back rounds to the nearest position, so brightness 0x02 is 130 /
    // 2.55 = 50.98 and shows 51, where cutting off would show 50. Both 0x00 and 0xFF land on 50.
    const struct {
        uint8_t reg;
        uint8_t value;
        QSlider* TForm9903::*slider;
        QLabel* TForm9903::*label;
        int position;
    } cases[] = {
        {0x10, 0x80, &TForm9903::tbBrightness, &TForm9903::labelBrightness, 0},
        {0x10, 0x7F, &TForm9903::tbBrightness, &TForm9903::labelBrightness, 100},
        {0x10, 0x00, &TForm9903::tbBrightness, &TForm9903::labelBrightness, 50},
        {0x10, 0xFF, &TForm9903::tbBrightness, &TForm9903::labelBrightness, 50},
        {0x10, 0x02, &TForm9903::tbBrightness, &TForm9903::labelBrightness, 51},
        {0x15, 0x80, &TForm9903::tbHue, &TForm9903::labelHue, 0},
        {0x15, 0xCC, &TForm9903::tbHue, &TForm9903::labelHue, 30},
        {0x11, 0xFF, &TForm9903::tbContrast, &TForm9903::labelContrast, 100},
        {0x11, 0x00, &TForm9903::tbContrast, &TForm9903::labelContrast, 0},
        {0x11, 0x5E, &TForm9903::tbContrast, &TForm9903::labelContrast, 37},
    };
    aimDecoderPanel();
    for (const auto& c : cases) {
        // Acknowledged writes are applied as values read.
        for (uint8_t code : {CmdReply::RegisterValue, CmdReply::RegisterWritten}) {
            Form9903->HandleRegisterValue(registerReply(c.reg, c.value, code));
            EXPECT_EQ((Form9903->*c.slider)->value(), c.position) << int(c.reg) << "=" << int(c.value);
            EXPECT_EQ((Form9903->*c.label)->text(), QString::number(c.position)) << int(c.reg) << "=" << int(c.value);
            // Each reply mutes the panel, so settle() has to follow before the next one for the
            // check of Muted to mean anything.
            EXPECT_TRUE(Form9903->Muted);
            settle();
        }
    }
    EXPECT_TRUE(Form9903->BrightnessAnswered);
    EXPECT_TRUE(Form9903->HueAnswered);
    EXPECT_TRUE(Form9903->ContrastAnswered);
    EXPECT_FALSE(Form9903->SaturationAnswered);
    // Moving a slider to show a value writes nothing back.
    fence();
    EXPECT_TRUE(bank.writes().empty());
}

TEST_F(DecoderPanel, SaturationRepliesOddRegistersAndShortRepliesMoveNothing)
{
    Form9903->tbBrightness->setValue(33);
    Form9903->tbSaturation->setValue(75);
    settle();
    // Any value read from 0x13 counts as an answer, but the slider keeps its fixed 75 and does not
    // follow the register.
    Form9903->HandleRegisterValue(registerReply(0x13, 0x10));
    EXPECT_TRUE(Form9903->SaturationAnswered);
    EXPECT_EQ(Form9903->tbSaturation->value(), 75);
    settle();
    Form9903->HandleRegisterValue(registerReply(0x14, 0x10));
    Form9903->HandleRegisterValue(registerReply(0x20, 0x10));
    EXPECT_EQ(Form9903->tbBrightness->value(), 33);

    const Bytes reply = registerReply(0x10, 0x7F);
    // The full reply would move brightness to 100. Cut to 16 bytes it is ignored as a whole, so
    // the register also still counts as unanswered.
    Form9903->HandleRegisterValue(std::span(reply).first(16));
    EXPECT_EQ(Form9903->tbBrightness->value(), 33);
    EXPECT_FALSE(Form9903->BrightnessAnswered);
}

TEST_F(DecoderPanel, SliderChangesWriteAtOnceToThePanelCamera)
{
    // The main window shows another camera; the panel's requests go to its
    // own.
    server.ConnectedHost = "127.0.0.1";
    server.ConnectedPort = 9;
    aimDecoderPanel();
    SupervisorPassword = MakePassword("super");
    CameraPasswords::Grant(CameraEndpoint(cameraHost(), camera.port()), SupervisorPassword);
    Form9903->tbBrightness->setValue(30);
    EXPECT_EQ(Form9903->labelBrightness->text(), "30");
    Form9903->tbContrast->setValue(37);
    Form9903->tbHue->setValue(100);
    fence();
    EXPECT_EQ(bank.writes(), (std::vector<RegisterWrite>{{0x10, 0xCC}, {0x11, 0x5E}, {0x15, 0x7F}}));

    const auto sent = camera.received(Kind::CommandRequest, Cmd::WriteRegister);
    ASSERT_FALSE(sent.empty());
    // The request is 32 bytes long. The password field takes bytes 7 to 14, so the five letters of
    // "super" leave three zero bytes before the register at 15 and its value at 16.
    Bytes expected(32, 0);
    expected[0] = 0x21;
    expected[1] = 0x92;
    expected[2] = 0x43;
    std::copy_n("super", 5, expected.begin() + 7);
    expected[15] = 0x10;
    expected[16] = 0xCC;
    expected[31] = 1;
    EXPECT_EQ(sent[0].data, expected);
}

TEST_F(DecoderPanel, SaturationIsPinnedAtSeventyFive)
{
    aimDecoderPanel();
    // Moved from elsewhere, the slider jumps back and the pair goes out
    // once for each move.
    Form9903->tbSaturation->setValue(20);
    EXPECT_EQ(Form9903->tbSaturation->value(), 75);
    EXPECT_EQ(Form9903->labelSaturation->text(), "75");
    fence();
    // The move to 20 and the jump back to 75 are two value changes, and each one sends the two
    // registers, which makes four writes.
    EXPECT_EQ(bank.writes(), (std::vector<RegisterWrite>{{0x13, 0xC8}, {0x14, 0xA3}, {0x13, 0xC8}, {0x14, 0xA3}}));
}

TEST_F(DecoderPanel, WithoutHostOrPortNothingIsSentButTheNumberFollows)
{
    const struct {
        bool host;
        int port;
    } cases[] = {{false, 0}, {true, 0}, {false, 1000}};
    int position = 10;
    for (const auto& c : cases) {
        Form9903->PanelHost = c.host ? cameraHost() : QString();
        Form9903->PanelPort = c.port;
        // A slider signals only real changes, so the position is raised for every case. Setting
        // the same number again would leave the label untested.
        Form9903->tbHue->setValue(++position);
        EXPECT_EQ(Form9903->labelHue->text(), QString::number(position));
        Form9903->ReadAllRegisters();
        Form9903->timerReSendTimer();
    }
    fence();
    EXPECT_TRUE(bank.writes().empty());
    EXPECT_TRUE(readsReceived().empty());
}

TEST_F(DecoderPanel, ShowingDocksReadsEverythingAndResendsWhatIsUnanswered)
{
    QWidget& main = server.window;
    main.setGeometry(100, 50, 600, 400);
    main.show();
    // The panel docks one pixel right of the main window's frame and 66 below its top. The channel
    // selector then moves to the panel's right and the other form below it, so both are shown
    // before the panel is.
    const QPoint dock(main.x() + main.frameGeometry().width() + 1, main.y() + 66);
    ChannelForm->show();
    FormDuskhare->show();
    aimDecoderPanel();
    Form9903->show();

    EXPECT_EQ(Form9903->pos(), dock);
    EXPECT_EQ(ChannelForm->pos(), dock + QPoint(Form9903->frameGeometry().width() + 1, 0));
    EXPECT_EQ(FormDuskhare->pos(), QPoint(dock.x(), dock.y() + Form9903->frameGeometry().height() + 1));
    EXPECT_TRUE(Form9903->timerReSend->isActive());
    Form9903->timerReSend->stop();  // its ticks are called by hand below
    fence();
    EXPECT_EQ(readsReceived(), (std::vector<uint8_t>{0x10, 0x11, 0x13, 0x14, 0x15}));

    // Brightness and saturation answered: only contrast and hue are asked
    // again; 0x14 never is.
    Form9903->BrightnessAnswered = Form9903->ContrastAnswered = Form9903->SaturationAnswered = Form9903->HueAnswered = false;
    Form9903->HandleRegisterValue(registerReply(0x10, 0x00));
    Form9903->HandleRegisterValue(registerReply(0x13, 0x00));
    // Forgets the five reads of the first round, leaving only those of the resend tick to be
    // compared.
    camera.clearReceived();
    Form9903->timerReSendTimer();
    fence();
    EXPECT_EQ(readsReceived(), (std::vector<uint8_t>{0x11, 0x15}));

    // Hidden, the panel stops asking.
    Form9903->hide();
    EXPECT_FALSE(Form9903->timerReSend->isActive());
}

TEST_F(DecoderPanel, TheCameraBankAnswersFillTheSliders)
{
    bank.set({{0x10, 0x02}, {0x11, 0xFF}, {0x13, 0xC8}, {0x14, 0xA3}, {0x15, 0x80}});
    aimDecoderPanel();
    Form9903->show();
    // Showing the panel reads five registers, so five relayed replies mean that every slider has
    // its value.
    ASSERT_TRUE(platform::pumpUntil([&] { return repliesRelayed == 5; }, 5000));
    EXPECT_EQ(Form9903->tbBrightness->value(), 51);
    EXPECT_EQ(Form9903->tbContrast->value(), 100);
    EXPECT_EQ(Form9903->tbHue->value(), 0);
    EXPECT_TRUE(Form9903->BrightnessAnswered && Form9903->ContrastAnswered && Form9903->SaturationAnswered &&
                Form9903->HueAnswered);
    // The real quiet spell ends by itself; a user's move during it writes
    // nothing, one after it does.
    Form9903->tbBrightness->setValue(10);
    ASSERT_TRUE(platform::pumpUntil([&] { return !Form9903->Muted; }, 5000));
    Form9903->tbBrightness->setValue(11);
    fence();
    // The move to 10 would have written 0x99. Only the later move to 11 arrives: 11 * 255 / 100 is
    // 28, and 28 - 128 = -100 is 0x9C.
    EXPECT_EQ(bank.writes(), (std::vector<RegisterWrite>{{0x10, 0x9C}}));
}

TEST_F(DecoderPanel, DefaultWritesEachDefaultAgainEvenWhenTheSliderShowsIt)
{
    aimDecoderPanel();
    const std::vector<RegisterWrite> saturationPair{{0x13, 0xC8}, {0x14, 0xA3}};
    // Builds the expected writes in sending order: brightness, contrast, saturation, hue. The
    // saturation pair goes out three times on either click, so it takes no count. The defaults are
    // position 50 for brightness and hue (127 - 128 = -1, or 0xFF) and 37 for contrast.
    const auto expectedWrites = [&](int brightnessTimes, int contrastTimes, int hueTimes) {
        std::vector<RegisterWrite> w;
        w.insert(w.end(), brightnessTimes, {0x10, 0xFF});
        w.insert(w.end(), contrastTimes, {0x11, 0x5E});
        for (int i = 0; i < 3; ++i)
            w.insert(w.end(), saturationPair.begin(), saturationPair.end());
        w.insert(w.end(), hueTimes, {0x15, 0xFF});
        return w;
    };
    // Unacknowledged writes: no echo mutes the sliders between the clicks.
    bank.echoWrites(false);
    // Puts the three sliders away from their defaults, so that the first click really moves them.
    // The writes this causes are counted in "before" and skipped in the comparison.
    Form9903->tbBrightness->setValue(10);
    Form9903->tbContrast->setValue(10);
    Form9903->tbHue->setValue(10);
    fence();
    const size_t before = bank.writes().size();

    Form9903->DefualtfcImageBtn->click();
    EXPECT_EQ(Form9903->tbSaturation->value(), 75);
    EXPECT_EQ(Form9903->labelSaturation->text(), "75");
    EXPECT_EQ(Form9903->labelContrast->text(), "37");
    fence();
    auto writes = bank.writes();
    // Each of these registers is written twice: once because its slider moved and once by the
    // explicit write of the default.
    EXPECT_EQ(std::vector(writes.begin() + before, writes.end()), expectedWrites(2, 2, 2));

    const size_t again = writes.size();
    // The sliders now stand at their defaults, so no change is signalled and only the explicit
    // write of each remains.
    Form9903->DefualtfcImageBtnClick();
    fence();
    writes = bank.writes();
    EXPECT_EQ(std::vector(writes.begin() + again, writes.end()), expectedWrites(1, 1, 1));
}

TEST_F(DecoderPanel, ExitHidesThePanelAndGivesItsPlaceToTheChannelSelector)
{
    QWidget& main = server.window;
    main.setGeometry(100, 50, 600, 400);
    main.show();
    ChannelForm->show();
    Form9903->show();
    Form9903->ExitfcImageBtn->click();
    EXPECT_FALSE(Form9903->isVisible());
    EXPECT_FALSE(Form9903->timerReSend->isActive());
    // This is the spot the panel itself held while shown, so hiding it leaves no gap beside the
    // main window.
    EXPECT_EQ(ChannelForm->pos(), QPoint(main.x() + main.frameGeometry().width() + 1, main.y() + 66));
}

TEST_F(DecoderPanel, TheLastWriteGoesOutAgainWithTheNewPassword)
{
    aimDecoderPanel();
    Form9903->SendLastWriteAgain();  // nothing written yet: nothing to repeat
    Form9903->tbHue->setValue(100);
    EXPECT_EQ(Form9903->LastWrite, (RegisterWrite{0x15, 0x7F}));
    SupervisorPassword = MakePassword("12345678");
    CameraPasswords::Grant(CameraEndpoint(cameraHost(), camera.port()), SupervisorPassword);
    // The stored write holds only register and value. The password is looked up at sending time,
    // so the repeat carries the one granted after the first attempt.
    Form9903->SendLastWriteAgain();
    fence();
    EXPECT_EQ(bank.writes(), (std::vector<RegisterWrite>{{0x15, 0x7F}, {0x15, 0x7F}}));
    const auto passwords = bank.writePasswords();
    ASSERT_EQ(passwords.size(), 2u);
    EXPECT_EQ(passwords[0], (std::array<uint8_t, 8>{}));
    EXPECT_EQ(passwords[1], MakePassword("12345678"));
}

TEST_F(DecoderPanel, TheFaceShapesThePanel)
{
    EXPECT_EQ(Form9903->size(), QSize(250, 190));
    // The mask takes in the centre of the 250 by 190 face and leaves out the top left and bottom
    // right corner pixels.
    EXPECT_TRUE(Form9903->mask().contains(QPoint(125, 95)));
    EXPECT_FALSE(Form9903->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(Form9903->mask().contains(QPoint(249, 189)));
    // Disabling the slider stops the user from moving it, while setValue() still works, which the
    // saturation tests rely on.
    EXPECT_FALSE(Form9903->tbSaturation->isEnabled());
}

}  // namespace
