/*
 * Drives the channel selector, the pan/tilt/zoom panel and two windows that stay hidden, checking
 * the datagrams a fake camera receives from them. The three suite names are aliases of one
 * fixture, which owns the camera, the server and the forms. A test connects the viewing socket,
 * presses buttons, waits for the requests to arrive and compares their bytes. Without the
 * connection a click sends nothing, so connecting has to come first wherever traffic is expected.
 * Where a test expects silence, it puts a fence request through before looking at what the camera
 * received.
 */
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "platform/PumpedWait.h"
#include "tests/viewer/panels/SkinnedPanelsFixture.h"
#include "viewer/panels/TFormAbout.h"
#include "viewer/panels/TFormTestYUV.h"

using testsupport::Bytes;
using namespace viewer::link;
using namespace viewer::panels;

namespace {

using ChannelSelector = testsupport::SkinnedPanels;
using PtzPanel = testsupport::SkinnedPanels;
using HiddenWindows = testsupport::SkinnedPanels;

// Each click must produce one complete 32-byte request, so the whole datagram is compared:
// password from byte 7, channel code in byte 15.
TEST_F(ChannelSelector, ButtonsSendTheirCodesWithTheSupervisorPassword)
{
    connectViewingSocket();
    SupervisorPassword = Password{'s', 'u', 'p', 'e', 'r', 0, 0, 0};
    CameraPasswords::Grant(server.ConnectedCamera(), SupervisorPassword);
    // Shown beforehand so that finding it hidden at the end proves that the clicks hid it.
    server.noSignal->show();
    for (auto* button : ChannelForm->ChannelButtons)
        EXPECT_FALSE(button->isChecked());
    // The code is not the button's index: buttons 1 to 4 send 2, 3, 0 and 1. The reverse mapping
    // is checked further down.
    const std::array<uint8_t, 4> codes{2, 3, 0, 1};
    for (int i = 0; i < 4; ++i)
        ChannelForm->ChannelButtons[i]->click();
    ASSERT_TRUE(camera.waitForRequests(4, Kind::CommandRequest, Cmd::ChannelSelect, 5000));
    const auto sent = camera.received(Kind::CommandRequest, Cmd::ChannelSelect);
    for (int i = 0; i < 4; ++i) {
        Bytes expected(32, 0);
        expected[0] = 0x21;
        expected[1] = 0x92;
        expected[2] = 0x55;
        std::copy_n("super", 5, expected.begin() + 7);
        expected[15] = codes[i];
        expected[31] = 1;
        EXPECT_EQ(sent[i].data, expected) << "channel " << i + 1;
    }
    // The buttons exclude each other, so after four clicks the last one alone is down.
    EXPECT_TRUE(ChannelForm->Channel4fcImageBtn->isChecked());
    EXPECT_FALSE(ChannelForm->Channel1fcImageBtn->isChecked());
    EXPECT_TRUE(server.noSignal->isHidden());
    // IoBuffer still holds the latest request, here the one for the fourth button.
    EXPECT_TRUE(std::equal(sent[3].data.begin(), sent[3].data.end(), server.IoBuffer.begin()));
}

// With no button down the request carries 0, the same code that the third button sends, so a
// camera cannot tell the two apart by byte 15.
TEST_F(ChannelSelector, WithNoButtonDownTheCodeIsZeroAndNothingGoesOutBeforeAConnection)
{
    ChannelForm->SetChannelDown(-1);
    ChannelForm->Channel1fcImageBtnClick(nullptr);  // no camera yet: nothing goes out
    connectViewingSocket();
    ChannelForm->Channel1fcImageBtnClick(nullptr);
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelSelect, 5000));
    const auto sent = camera.received(Kind::CommandRequest, Cmd::ChannelSelect);
    // Exactly one request shows that the click made before connecting was dropped and not sent
    // later.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].byte(15), 0);
}

TEST_F(ChannelSelector, TheCameraChannelCodePutsItsButtonDown)
{
    // Codes 0 to 3 undo the mapping used for sending, for example 2 puts down button index 0. A
    // code from 4 upwards must release the buttons.
    const struct {
        uint8_t code;
        int down;  // index of the button down, -1 none
    } cases[] = {{0, 2}, {1, 3}, {2, 0}, {3, 1}, {4, -1}, {7, -1}, {0xFF, -1}};
    for (const auto& c : cases) {
        // Starting with the second button down makes a code such as 4 prove that it releases a
        // button and does not merely leave things as they were.
        ChannelForm->SetChannelDown(1);
        ChannelForm->SetChannelCodeDown(c.code);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ChannelForm->ChannelButtons[i]->isChecked(), i == c.down) << int(c.code) << " button " << i;
    }
}

TEST_F(ChannelSelector, AChannelChangeRereadsAVisibleDecoderPanelAfterAPause)
{
    connectViewingSocket();
    // Decoder panel hidden: no read-back follows.
    ChannelForm->Channel2fcImageBtn->click();
    EXPECT_FALSE(ChannelForm->timerDecoderRead->isActive());

    aimDecoderPanel();
    Form9903->show();
    // The panel's own re-send timer would add reads to the five that are counted below.
    Form9903->timerReSend->stop();
    // Requests caused by showing the panel have to arrive before the list is cleared, or they
    // would be counted with those of the click.
    fence();
    camera.clearReceived();
    ChannelForm->Channel3fcImageBtn->click();
    EXPECT_TRUE(ChannelForm->timerDecoderRead->isActive());
    ASSERT_TRUE(camera.waitForRequests(5, Kind::CommandRequest, Cmd::ReadRegister, 5000));
    EXPECT_EQ(readsReceived(), (std::vector<uint8_t>{0x10, 0x11, 0x13, 0x14, 0x15}));
    // The channel command went out before the reads.
    EXPECT_EQ(camera.received().front().sub(), Cmd::ChannelSelect);

    // Closed during the pause: nothing is read.
    ChannelForm->Channel4fcImageBtn->click();
    Form9903->hide();
    camera.clearReceived();
    // Calling the handler directly replaces waiting out the pause. The handler itself has to
    // notice that the decoder panel is hidden by now.
    ChannelForm->timerDecoderReadTimer();
    fence();
    EXPECT_TRUE(readsReceived().empty());
}

// The window is cut to the shape of its face: the centre of the 104 by 190 area belongs to it, the
// two upper corners do not, and each button lies within the rectangle.
TEST_F(ChannelSelector, TheFaceShapesTheSelector)
{
    EXPECT_TRUE(ChannelForm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(ChannelForm->size(), QSize(104, 190));
    EXPECT_TRUE(ChannelForm->mask().contains(QPoint(52, 95)));
    EXPECT_FALSE(ChannelForm->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(ChannelForm->mask().contains(QPoint(103, 0)));
    for (auto* button : ChannelForm->ChannelButtons)
        EXPECT_TRUE(ChannelForm->rect().contains(button->geometry()));
}

// ------------------------------------------------------ pan/tilt/zoom

TEST_F(PtzPanel, EachButtonSendsItsCommandWrappedWithThePassword)
{
    // The slider's speed shows up in the four direction commands, twice in each: Down at speed 3
    // carries 0x03 0x03. ZoomIn at speed 3 and Reset at speed 2 do not carry it.
    const struct {
        QPushButton* TFormDuskhare::*button;
        int speed;
        std::array<uint8_t, 11> command;
    } cases[] = {
        {&TFormDuskhare::ButtonUp, 2, {0xA0, 0x01, 0x02, 0x00, 0x08, 0x02, 0x02, 0x00, 0xFF, 0xAF, 0xF1}},
        {&TFormDuskhare::ButtonZoomIn, 3, {0xA0, 0x01, 0x02, 0x00, 0x20, 0x00, 0x00, 0x00, 0xFF, 0xAF, 0xDD}},
        {&TFormDuskhare::ButtonZoomOut, 1, {0xA0, 0x01, 0x02, 0x00, 0x40, 0x00, 0x00, 0x00, 0xFF, 0xAF, 0xBD}},
        {&TFormDuskhare::ButtonRight, 0, {0xA0, 0x01, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xAF, 0xFB}},
        {&TFormDuskhare::ButtonDown, 3, {0xA0, 0x01, 0x02, 0x00, 0x10, 0x03, 0x03, 0x00, 0xFF, 0xAF, 0xE7}},
        {&TFormDuskhare::ButtonLeft, 1, {0xA0, 0x01, 0x02, 0x00, 0x04, 0x01, 0x01, 0x00, 0xFF, 0xAF, 0xF7}},
        {&TFormDuskhare::ButtonReset, 2, {0xA0, 0x01, 0x02, 0x00, 0x0D, 0x09, 0xFF, 0xFF, 0xFF, 0xAF, 0xE9}},
    };
    connectViewingSocket();
    SupervisorPassword = MakePassword("pt");
    CameraPasswords::Grant(server.ConnectedCamera(), SupervisorPassword);
    for (const auto& c : cases) {
        // The speed is set before the click because the command is built from the slider's
        // position at that moment.
        FormDuskhare->TrackBar1->setValue(c.speed);
        (FormDuskhare->*c.button)->click();
    }
    ASSERT_TRUE(camera.waitForRequests(std::size(cases), Kind::CommandRequest, Cmd::PanTiltZoom, 5000));
    const auto sent = camera.received(Kind::CommandRequest, Cmd::PanTiltZoom);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Bytes expected(32, 0);
        expected[0] = 0x21;
        expected[1] = 0x92;
        expected[2] = 0x5C;
        expected[7] = 'p';
        expected[8] = 't';
        // The 11 command bytes fill bytes 15 to 25, directly after the eight password bytes at 7
        // to 14.
        std::copy(cases[i].command.begin(), cases[i].command.end(), expected.begin() + 15);
        expected[31] = 1;
        EXPECT_EQ(sent[i].data, expected) << "case " << i;
    }
    // The last command is kept for the password retry.
    EXPECT_TRUE(std::equal(sent.back().data.begin(), sent.back().data.end(), server.StoredCommand.begin()));
}

TEST_F(PtzPanel, AnEmptyPasswordTravelsAsEightZeros)
{
    connectViewingSocket();
    // Filled with a value the request does not consist of, so that the comparison at the end can
    // succeed only if this click stored its command.
    server.StoredCommand.fill(0xEE);
    FormDuskhare->ButtonUpClick();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::PanTiltZoom, 5000));
    const auto sent = camera.received(Kind::CommandRequest, Cmd::PanTiltZoom).front();
    for (size_t i = 7; i < 15; ++i)
        EXPECT_EQ(sent.byte(i), 0) << i;
    EXPECT_TRUE(std::equal(sent.data.begin(), sent.data.end(), server.StoredCommand.begin()));
}

// ------------------------------------------------- windows nobody shows

TEST_F(HiddenWindows, LumaDataAndButtonsChangeAndSendNothing)
{
    // The window takes a full 992-byte packet and two clicks without listing anything, changing
    // its radio buttons, showing itself or sending a request.
    TFormTestYUV luma;
    connectViewingSocket();
    Bytes yData(992, 0x55);
    yData[0] = 0xDF;
    luma.AddYPacket(yData);
    luma.Button1->click();
    luma.Button2->click();
    EXPECT_EQ(luma.Memo1->count(), 0);
    EXPECT_TRUE(luma.RadioButtonRed->isChecked());
    EXPECT_TRUE(luma.RadioButtonDiagCross->isChecked());
    EXPECT_FALSE(luma.isVisible());
    fence();
    EXPECT_EQ(camera.received().size(), 1u);  // the fence alone
}

TEST_F(HiddenWindows, TheAboutBoxStaysHidden)
{
    TFormAbout about;
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(about.windowTitle().isEmpty());
}

}  // namespace
