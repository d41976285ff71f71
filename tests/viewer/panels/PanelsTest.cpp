/*
 * Checks the viewer's panels without a real main window: requests go out to a fake camera, while
 * name blocks are built by hand and passed straight to the code that unpacks them. The fixture
 * puts fresh panels behind the global pointers for each test, because the unpacking code is handed
 * only the services and the block and reaches the switch panel through its global. Tests then read
 * widget texts, flags and the status text. Caption and default checks for the other forms follow
 * at the end.
 */
#include <algorithm>
#include <array>
#include <memory>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/Convert.h"
#include "platform/ImageButton.h"
#include "platform/Marker.h"
#include "platform/ScreenCursor.h"
#include "platform/UdpSocket.h"
#include "tests/support/FakeCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/RZ62NameBlock.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormAbout.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TFormTestYUV.h"
#include "viewer/panels/TSwitchForm.h"

using testsupport::Bytes;
using testsupport::FakeCamera;
using testsupport::T;
using testsupport::ViewerTestEnvironment;
using testsupport::TestMainWindowServices;
using namespace viewer::link;
using namespace viewer::panels;

namespace {

// The panels with the main window they send through, and a camera at the
// other end.
class Panels : public ::testing::Test {
protected:
    // The services come first because the panels send through them.
    Panels()
    {
        server = std::make_unique<TestMainWindowServices>();
        SwitchForm = new TSwitchForm;
        ChannelForm = new TChannelForm;
        Form9903 = new TForm9903;
    }
    ~Panels() override
    {
        // Panels go before the services, the reverse of construction. The globals are nulled so
        // that they do not keep the address of a deleted panel, and the supervisor password is
        // zeroed because it is global too and would carry over into the next test.
        delete SwitchForm;
        delete ChannelForm;
        delete Form9903;
        SwitchForm = nullptr;
        ChannelForm = nullptr;
        Form9903 = nullptr;
        server.reset();
        SupervisorPassword.fill(0);
    }

    void pointPanelAtCamera()
    {
        SwitchForm->PanelHost = QString::fromStdString(camera.address());
        SwitchForm->PanelPort = QString::number(camera.port());
    }

    // A name block of data for block `n` with the ID bytes and names.
    static std::array<uint8_t, 224> nameBlock(uint8_t n, uint8_t id1, uint8_t id2,
                                              const std::array<std::string, 5>& names)
    {
        std::array<uint8_t, 224> b{};
        b[0] = 0x27;
        b[1] = 0xB1;
        b[3] = 1;
        b[12] = id1;
        b[13] = id2;
        // The name slots are 40 bytes each from byte 14: slot 0 is 14 to 53 and slot 4 is 174 to
        // 213, just before the block number at 214. A longer name is cut at 40 so that it cannot
        // run into the next slot, and one of exactly 40 has no zero after it.
        for (size_t i = 0; i < names.size(); ++i)
            std::copy_n(names[i].begin(), std::min<size_t>(names[i].size(), 40), b.begin() + 14 + 40 * i);
        b[214] = n;
        return b;
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the environment and the camera exist for as long as the fixture's panels do.
    ViewerTestEnvironment env;
    FakeCamera camera;
    std::unique_ptr<TestMainWindowServices> server;
};

// ------------------------------------------------------------ RZ62 panel

TEST_F(Panels, NameBlockRequestCarriesThePanelPasswordAndTheBlockNumber)
{
    pointPanelAtCamera();
    SwitchForm->PanelPassword = Password{'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    CameraPasswords::Grant(SwitchForm->PanelCamera(), SwitchForm->PanelPassword);
    SwitchForm->RequestNameBlock(2);
    EXPECT_TRUE(SwitchForm->NameBlockBusy);
    EXPECT_FALSE(SwitchForm->BlockReceived[2]);
    EXPECT_TRUE(SwitchForm->BlockReceived[0]);

    ASSERT_TRUE(camera.waitForRequests(1, Kind::NameBlockRequest, 0, 5000));
    const Bytes sent = camera.received(Kind::NameBlockRequest).front().data;
    // Comparing the whole datagram also pins down the bytes that must stay zero. The eight
    // password characters fill bytes 4 to 11.
    Bytes expected(224, 0);
    expected[0] = 0x27;
    expected[1] = 0xB2;
    std::copy_n("password", 8, expected.begin() + 4);
    expected[214] = 2;
    expected[223] = 1;
    EXPECT_EQ(sent, expected);
}

TEST_F(Panels, NameBlockRequestWithoutAPortSendsNothing)
{
    // The address is usable here, so the missing port is what stops the request. The flag must
    // stay true, as a cleared one would stand for a reply that cannot come.
    SwitchForm->PanelHost = QString::fromStdString(camera.address());
    SwitchForm->PanelPort.clear();
    SwitchForm->RequestNameBlock(0);
    EXPECT_TRUE(SwitchForm->BlockReceived[0]);
    EXPECT_FALSE(SwitchForm->NameBlockBusy);
}

TEST_F(Panels, NameBlockDataFillsTheBlocksNamesAndTheId)
{
    SwitchForm->BlockReceived.fill(false);
    SwitchForm->NameBlockBusy = true;
    platform::SetHourglassCursor();
    const auto block = nameBlock(1, 0x12, 0x34, {"Gate", "Pump", "Lamp", "Fan", "Door"});
    ProcessRZ62NameBlock(server.get(), block);

    EXPECT_FALSE(platform::HourglassCursorShown());
    EXPECT_FALSE(SwitchForm->NameBlockBusy);
    EXPECT_EQ(SwitchForm->BlockReceived, (std::array<bool, 3>{false, true, false}));
    // The ID is read nibble by nibble, 0x12 0x34 giving 1234. Block 1 holds devices 6 to 10, so
    // its first name lands on device 6 and its fifth on device 10.
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "1234");
    EXPECT_EQ(SwitchForm->Device6Edit->text(), "Gate");
    EXPECT_EQ(SwitchForm->Device10fcImageBtn->text(), "Door");
    EXPECT_EQ(SwitchForm->Device1Edit->text(), "");  // block 0 untouched
    EXPECT_EQ(server->statusText, T(559));

    ProcessRZ62NameBlock(server.get(), nameBlock(2, 0x00, 0x05, {"M6", "M7", "M8", "M9", "M10"}));
    // Leading zeros are kept. Block 2 holds macros 6 to 10, so its third name belongs to macro 8.
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "0005");
    EXPECT_EQ(SwitchForm->Macro8fcImageBtn->text(), "M8");
    EXPECT_EQ(server->statusText, T(560));
}

TEST_F(Panels, NameBlockOdditiesStayInBounds)
{
    // A nibble above 9 makes the ID longer than four characters.
    ProcessRZ62NameBlock(server.get(), nameBlock(0, 0xA1, 0x00, {"", "", "", "", ""}));
    // Each nibble is written as a decimal number: A gives 10, then 1, 0 and 0 follow, five
    // characters in all.
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "10100");

    // A name that fills its slot without a zero ends at the slot.
    const std::string full(40, 'x');
    ProcessRZ62NameBlock(server.get(), nameBlock(0, 0, 0, {full, "next", "", "", ""}));
    EXPECT_EQ(SwitchForm->Device1Edit->text(), QString(40, 'x'));
    EXPECT_EQ(SwitchForm->Device2Edit->text(), "next");

    // A block number beyond the three marks nothing and names nothing.
    SwitchForm->BlockReceived.fill(false);
    server->SetStatusText("before");
    // The ID is taken whatever the block number, which is why it changes to 9999 while names,
    // flags and status text stay.
    ProcessRZ62NameBlock(server.get(), nameBlock(7, 0x99, 0x99, {"A", "B", "C", "D", "E"}));
    EXPECT_EQ(SwitchForm->BlockReceived, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "9999");
    EXPECT_EQ(SwitchForm->Device1Edit->text(), QString(40, 'x'));
    EXPECT_EQ(server->statusText, "before");

    // Too short to be a name block.
    const auto block = nameBlock(1, 0x11, 0x11, {"A", "B", "C", "D", "E"});
    // These 100 bytes do include the ID at 12 and 13, so 9999 staying in place shows that a short
    // block is dropped before its ID is used.
    ProcessRZ62NameBlock(server.get(), std::span(block).first(100));
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "9999");
}

TEST_F(Panels, ClosingTheSwitchPanelRestoresTheDefaultNames)
{
    ProcessRZ62NameBlock(server.get(), nameBlock(2, 0x12, 0x34, {"A", "B", "C", "D", "E"}));
    // Device 4 is selected and the names are changed first, so that the defaults seen after
    // closing cannot simply be the starting state.
    SwitchForm->Device4fcImageBtn->click();
    SwitchForm->NameBlockBusy = true;
    SwitchForm->BlockReceived.fill(false);
    SwitchForm->show();
    SwitchForm->close();
    EXPECT_FALSE(SwitchForm->NameBlockBusy);
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "0000");
    EXPECT_TRUE(SwitchForm->Device1fcImageBtn->isChecked());
    EXPECT_FALSE(SwitchForm->Device4fcImageBtn->isChecked());
    EXPECT_EQ(SwitchForm->Macro8Edit->text(), "Macro 8");
    EXPECT_EQ(SwitchForm->Macro8fcImageBtn->text(), "Macro 8");
    EXPECT_EQ(SwitchForm->Device7fcImageBtn->text(), "7");
    // Block flags live on.
    EXPECT_EQ(SwitchForm->BlockReceived, (std::array<bool, 3>{false, false, false}));
}

// ------------------------------------------------------------ the others

TEST_F(Panels, PanelsTakeTheirTextsFromTheLanguageFile)
{
    TFormDuskhare ptz;
    TFormTestYUV luma;
    TFormAbout about;
    EXPECT_EQ(ChannelForm->Channel1fcImageBtn->text(), T(495));
    EXPECT_EQ(ChannelForm->Channel4fcImageBtn->text(), T(498));
    EXPECT_EQ(Form9903->Label3->text(), T(501));
    EXPECT_EQ(Form9903->DefualtfcImageBtn->text(), T(428));
    EXPECT_EQ(ptz.ButtonReset->text(), T(522));
    EXPECT_EQ(ptz.Label3->text(), T(200));
    EXPECT_EQ(luma.GroupBoxColor->title(), T(525));
    EXPECT_EQ(luma.RadioButtonDiagCross->text(), T(532));
    EXPECT_EQ(luma.Button2->text(), T(534));
    EXPECT_EQ(about.windowTitle(), T(65));
    EXPECT_EQ(about.Button1->text(), T(360));
}

// The main window draws its region rectangle from these two choices.
TEST_F(Panels, TheLumaWindowStartsWithRedAndDiagonalCross)
{
    TFormTestYUV luma;
    EXPECT_TRUE(luma.RadioButtonRed->isChecked());
    EXPECT_TRUE(luma.RadioButtonDiagCross->isChecked());
    EXPECT_FALSE(luma.RadioButtonBlack->isChecked());
    EXPECT_FALSE(luma.RadioButtonCross->isChecked());
}

}  // namespace
