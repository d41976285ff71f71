/*
 * Drives the switch panel against a simulated RZ62 controller: clicks and handler calls send
 * datagrams through the services' viewing socket, the store behind the fake camera answers, and
 * the fixture's relay turns the answers into flags, names and status text. Switch commands wait
 * for their answer inside the click, whereas name blocks are answered later and retried by a timer
 * tick. Tests that expect silence send a fence first, so that nothing is still on its way when the
 * camera's log is read. The last tests cover edit locking, the panel's shape and the button
 * pictures.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "platform/UdpSocket.h"
#include "tests/support/CameraRZ62Store.h"
#include "tests/support/FakeCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/RZ62NameBlock.h"
#include "viewer/panels/SwitchPanelFaces.h"
#include "viewer/panels/TSwitchForm.h"

using testsupport::Bytes;
using testsupport::CameraRZ62Store;
using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::panels;

namespace {

// Both texts are compared whole, so the leading space and the spelling have to match the panel's
// message exactly.
const QString kLengthMessage = QString::fromUtf8(" ID不足四位數，請確認輸入ID是否正確");
const QString kRangeMessage = "ID Code erorr! 0000 ~ 9999";

// The switch panel with the main window's services it sends through, a
// camera with an RZ62 controller at the other end, and the main window's
// part of the exchange: name-block replies and switch replies that reach
// the viewing socket are handled as the main window does.
class SwitchPanel : public ::testing::Test {
protected:
    // The member panel is a shorthand for the global, which ProcessRZ62NameBlock works on. The
    // lambda may capture this because the socket it is connected to is part of a member and goes
    // with the fixture.
    SwitchPanel()
    {
        SwitchForm = new TSwitchForm;
        panel = SwitchForm;
        panel->PanelHost = QString::fromStdString(camera.address());
        panel->PanelPort = QString::number(camera.port());
        QObject::connect(&server.viewingSocket, &platform::UdpSocket::dataReceived,
                         [this](int, const QString&, int) { relayReply(); });
    }
    ~SwitchPanel() override
    {
        // The panel goes first, while the services are still alive as a member. The cursor is
        // reset because a test that ends with an unanswered write would otherwise leave the
        // hourglass on for the next one.
        delete SwitchForm;
        SwitchForm = nullptr;
        platform::SetNormalCursor();
    }

    // Everything sent through the viewing socket before this call has
    // reached the camera when it returns.
    void fence()
    {
        // The status query follows the datagrams in question through the same socket, so its
        // arrival means that they have arrived too. The count is taken first because an earlier
        // fence may have left queries in the log: with one there, the wait is for the second.
        const auto query = BuildStatusQuery();
        const size_t before = camera.received(Kind::CommandRequest, Cmd::StatusQuery).size();
        server.viewingSocket.Send(CameraEndpoint(QString::fromStdString(camera.address()), camera.port()), query);
        ASSERT_TRUE(camera.waitForRequests(before + 1, Kind::CommandRequest, Cmd::StatusQuery, 5000));
    }
    std::vector<testsupport::ReceivedDatagram> switchFrames() const
    {
        return camera.received(Kind::CommandRequest, Cmd::Rz62Frame);
    }
    std::vector<testsupport::ReceivedDatagram> reads() const
    {
        return camera.received(Kind::NameBlockRequest, NameBlock::Read);
    }
    bool waitUntil(const std::function<bool()>& done) { return platform::pumpUntil(done, 5000); }
    void readAllBlocks()
    {
        // The flags of a fresh panel are true. Without clearing them, a request that was not sent
        // would leave its flag true and the wait below could pass without a reply.
        panel->BlockReceived.fill(false);
        for (uint8_t n = 0; n < 3; ++n)
            panel->RequestNameBlock(n);
        ASSERT_TRUE(waitUntil([this] { return panel->BlockReceived == std::array<bool, 3>{true, true, true}; }));
    }

    // The order counts: the store is built on the camera, and both outlive the socket in the
    // services, since members are destroyed from the last to the first.
    testsupport::ViewerTestEnvironment env;
    FakeCamera camera;
    CameraRZ62Store controller{camera};
    testsupport::TestMainWindowServices server;
    TSwitchForm* panel = nullptr;
    // BlockWritten is true from the start and so cannot show by itself that an acknowledgement
    // came; tests wait on this count instead.
    int writeAcks = 0;

private:
    void relayReply()
    {
        std::array<uint8_t, kMaxDatagram> d{};
        const size_t n = server.viewingSocket.readBuffer(d.data(), d.size());
        // The length is tested along with the kind, so a datagram of the wrong size is not taken
        // for a name block. Starting a running timer restarts its interval, so each block reply
        // also puts off the next retry tick.
        if (n == CameraRZ62Store::BlockSize && (d[1] == Kind::NameBlockReply && (d[2] == 0 || d[2] == 3))) {
            panel->RZ62Timer->start();
            const uint8_t block = d[214];
            // For data, ProcessRZ62NameBlock ends the busy state and the hourglass itself. For an
            // acknowledgement that has to happen here.
            if (d[3] == NameBlock::DataCode) {
                ProcessRZ62NameBlock(&server, std::span(d).first(n));
            } else if (d[3] == NameBlock::WrittenCode || d[3] == NameBlock::WrittenCodeAlt) {
                ++writeAcks;
                platform::SetNormalCursor();
                // The number comes out of the datagram and the flags have three entries, so 3 and
                // above must not be used as an index. The busy state ends all the same.
                if (block < 3)
                    panel->BlockWritten[block] = true;
                panel->NameBlockBusy = false;
            }
        } else if (n == kBlockSize && d[1] == Kind::CommandReply &&
                   (d[3] == CmdReply::Rz62Accepted || d[3] == CmdReply::Rz62AcceptedAlt)) {
            // The wait inside the panel's click handler ends on this flag.
            panel->ReplyReceived = true;
            server.SetStatusText(T(d[3] == CmdReply::Rz62Accepted ? 553 : 554));
        }
    }
};

// ------------------------------------------------------------ switching

TEST_F(SwitchPanel, CommandButtonsSendTheControllerFrame)
{
    struct Case {
        QString id;
        int device;  // 0 for a macro
        const char* button;
        std::array<uint8_t, 4> frame;  // ID, ID, type, code
    };
    // The ID is packed two digits to a byte, 0507 giving 0x05 0x07. For type 0x52 the code is the
    // device number plus 0x80 for on or 0x40 for off, so device 10 on is 0x8A and device 1 off is
    // 0x41. Macros have type 0x20 and their plain number, 10 being 0x0A.
    const Case cases[] = {
        {"0000", 1, "ON1", {0x00, 0x00, 0x52, 0x81}},
        {"1234", 10, "ON1", {0x12, 0x34, 0x52, 0x8A}},
        {"9999", 1, "OFF1", {0x99, 0x99, 0x52, 0x41}},
        {"0507", 0, "Macro6", {0x05, 0x07, 0x20, 0x06}},
        {"0507", 0, "Macro10", {0x05, 0x07, 0x20, 0x0A}},
    };
    panel->PanelPassword = MakePassword("secret");
    CameraPasswords::Grant(panel->PanelCamera(), panel->PanelPassword);
    // A filler other than zero shows which bytes of the shared buffer the command clears and which
    // it leaves alone.
    server.IoBuffer.fill(0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        camera.clearReceived();
        panel->RZ62IDEdit->setText(c.id);
        if (c.device > 0)
            panel->DeviceButtons[c.device - 1]->click();
        auto* button = panel->findChild<platform::ImageButton*>(QString(c.button) + "fcImageBtn");
        ASSERT_TRUE(button);
        // The click returns only when the wait for the answer is over, so the results can be
        // checked without pumping events here.
        button->click();

        EXPECT_TRUE(panel->ReplyReceived);
        EXPECT_EQ(server.statusText, T(553));
        EXPECT_FALSE(button->isChecked() || button->isDown());
        ASSERT_EQ(switchFrames().size(), 1u);
        Bytes expected(32, 0);
        expected[0] = 0x21;
        expected[1] = 0x92;
        expected[2] = 0x51;
        std::copy_n("secret", 6, expected.begin() + 7);
        // The controller frame takes bytes 15 to 21. For the second case it reads 02 23 12 34 52
        // 8A 03.
        const uint8_t frame[] = {0x02, 0x23, c.frame[0], c.frame[1], c.frame[2], c.frame[3], 0x03};
        std::copy(std::begin(frame), std::end(frame), expected.begin() + 15);
        expected[31] = 1;
        EXPECT_EQ(switchFrames().front().data, expected);
        // Built in the main window's buffer, its first 32 bytes zeroed first.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), server.IoBuffer.begin()));
        EXPECT_EQ(server.IoBuffer[32], 0xEE);
    }
}

TEST_F(SwitchPanel, ALateAnswerEndsTheWaitAndNoAnswerEndsItAtTheLimit)
{
    // The answer arrives while the click is still waiting, so the wait has to keep handling
    // events; otherwise the relay could not set the flag that ends it.
    controller.delayAnswers(300);
    controller.answerSwitch(CmdReply::Rz62AcceptedAlt);
    panel->OFF1fcImageBtn->click();
    EXPECT_TRUE(panel->ReplyReceived);
    EXPECT_EQ(server.statusText, T(554));
    EXPECT_FALSE(panel->OFF1fcImageBtn->isChecked());

    controller.answerSwitch(std::nullopt);
    controller.delayAnswers(0);
    bool downDuringWait = false;
    // Set up before the click, because the click does not return until the limit. It fires 100 ms
    // into the wait and sees the button held down.
    QTimer::singleShot(100, [&] { downDuringWait = panel->Macro7fcImageBtn->isDown(); });
    panel->Macro7fcImageBtn->click();
    EXPECT_TRUE(downDuringWait);
    // The first command left this flag true, so false means that the second one cleared it and got
    // no answer.
    EXPECT_FALSE(panel->ReplyReceived);
    EXPECT_FALSE(panel->Macro7fcImageBtn->isDown());
    EXPECT_EQ(switchFrames().size(), 2u);  // never repeated
}

TEST_F(SwitchPanel, AnIdThatDoesNotCheckOutIsToldAndNothingIsSent)
{
    // The length decides first: 12345 is all digits but gets the length message. The range cases
    // have four characters, at least one of them not 0 to 9. QChar::isDigit accepts full-width
    // digits, so that test alone would let the last one through.
    const std::pair<QString, QString> cases[] = {
        {"123", kLengthMessage},   {"12345", kLengthMessage}, {"", kLengthMessage},
        {"-123", kRangeMessage},   {"12a4", kRangeMessage},   {" 123", kRangeMessage},
        {QString::fromUtf8("１２３４"), kRangeMessage},  // digits, but not ASCII ones
    };
    for (const auto& [id, message] : cases) {
        SCOPED_TRACE(id.toStdString());
        env.script.answer(platform::Answer::Ok);
        panel->RZ62IDEdit->setText(id);
        // A reply from before ends the wait at once.
        panel->ReplyReceived = true;
        panel->ON1fcImageBtn->click();
        EXPECT_EQ(env.script.messages().back(), message);
        EXPECT_FALSE(panel->ON1fcImageBtn->isChecked());
        // The retried block writes stay silent and change no flag.
        panel->SendNameBlock(0);
        EXPECT_FALSE(panel->NameBlockBusy);
        EXPECT_TRUE(panel->BlockWritten[0]);
    }
    // One message per ID also shows that SendNameBlock added none of its own.
    EXPECT_EQ(env.script.messages().size(), std::size(cases));
    fence();
    EXPECT_TRUE(switchFrames().empty());
    EXPECT_TRUE(camera.received(Kind::NameBlockRequest).empty());
}

TEST_F(SwitchPanel, AnEndpointThatIsNotUsableSendsNothingAndChangesNoFlag)
{
    // One part of the endpoint is wrong in each case. 65536 is one above the largest UDP port, and
    // 80a must not be read as 80.
    const std::pair<QString, QString> cases[] = {
        {"", QString::number(camera.port())},
        {QString::fromStdString(camera.address()), ""},
        {QString::fromStdString(camera.address()), "0"},
        {QString::fromStdString(camera.address()), "65536"},
        {QString::fromStdString(camera.address()), "80a"},
    };
    for (const auto& [host, port] : cases) {
        SCOPED_TRACE((host + ":" + port).toStdString());
        panel->PanelHost = host;
        panel->PanelPort = port;
        EXPECT_FALSE(panel->SendSwitchCommand());
        panel->RequestNameBlock(1);
        panel->SendNameBlock(2);
        panel->RZ62TimerTimer(nullptr);
        EXPECT_FALSE(panel->NameBlockBusy);
        // A false flag would make the tick ask again for a block that was not requested in the
        // first place.
        EXPECT_EQ(panel->BlockReceived, (std::array<bool, 3>{true, true, true}));
        EXPECT_EQ(panel->BlockWritten, (std::array<bool, 3>{true, true, true}));
    }
    EXPECT_TRUE(env.script.messages().isEmpty());
    fence();
    EXPECT_TRUE(switchFrames().empty());
    EXPECT_TRUE(camera.received(Kind::NameBlockRequest).empty());
}

// ------------------------------------------------------------ name blocks

TEST_F(SwitchPanel, ReadingTheBlocksFillsThePanel)
{
    controller.setBlock(0, {0x12, 0x34}, {"Gate", "Pump", "Lamp", "Fan", "Door"});
    controller.setBlock(1, {0x12, 0x34}, {"Six", "Seven", "Eight", "Nine", "Ten"});
    // 0xC4 is Ä in Latin-1. The hex escape ends at the r, which is no hex digit; a letter from a
    // to f in its place would be taken into the number.
    controller.setBlock(2, {0x12, 0x34}, {"Open all", "Close all", "Night", "Day", "\xC4rger"});
    panel->PanelPassword = MakePassword("pw");
    CameraPasswords::Grant(panel->PanelCamera(), panel->PanelPassword);
    readAllBlocks();
    EXPECT_FALSE(panel->NameBlockBusy);
    EXPECT_EQ(panel->RZ62IDEdit->text(), "1234");
    EXPECT_EQ(panel->Device1fcImageBtn->text(), "Gate");
    EXPECT_EQ(panel->Device10Edit->text(), "Ten");
    EXPECT_EQ(panel->Macro10fcImageBtn->text(), QString::fromUtf8("Ärger"));  // Latin-1 on the wire
    EXPECT_EQ(server.statusText, T(560));
    EXPECT_TRUE(panel->RZ62Timer->isActive());
    // A read carries no ID and no names, so bytes 12 to 213 are zero, while the password starts at
    // byte 4.
    for (const auto& r : reads()) {
        EXPECT_TRUE(std::all_of(r.data.begin() + 12, r.data.begin() + 214, [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(r.byte(4), 'p');
    }
}

TEST_F(SwitchPanel, TheTickAsksAgainAndShowsThePanelOnceTwoBlocksAreIn)
{
    struct Case {
        std::array<bool, 3> received;
        bool attached;
        bool shown;
        size_t reads;
    };
    // The reads equal the number of false flags, whether or not the panel shows. It shows when at
    // least two blocks are in and the controller is attached: with blocks 0 and 2 in, it appears
    // and still asks for block 1.
    const Case cases[] = {
        {{true, false, true}, true, true, 1},
        {{true, false, true}, false, false, 1},
        {{true, true, true}, true, true, 0},
        {{false, false, true}, true, false, 2},
        {{false, false, false}, true, false, 3},
    };
    // With no replies coming, the flags stay as the case sets them.
    controller.answerReads(CameraRZ62Store::ReadAnswer::Silent);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.received[0] << c.received[1] << c.received[2] << c.attached);
        // The case before may have shown the panel and stopped the timer, so both are put back.
        panel->hide();
        panel->RZ62Timer->start();
        camera.clearReceived();
        server.RZ62Attached = c.attached;
        panel->BlockReceived = c.received;
        panel->RZ62TimerTimer(panel->RZ62Timer);
        EXPECT_EQ(panel->isVisible(), c.shown);
        // A tick that shows the panel stops the timer; others leave it on.
        EXPECT_EQ(panel->RZ62Timer->isActive(), !c.shown);
        fence();
        EXPECT_EQ(reads().size(), c.reads);
    }
}

TEST_F(SwitchPanel, EditingAndOkWriteAllThreeBlocks)
{
    controller.setBlock(2, {0x00, 0x05}, {"", "", "", "", ""});
    panel->RZ62IDEdit->setText("4321");
    panel->EditOkfcImageBtn->click();
    EXPECT_EQ(panel->EditOkfcImageBtn->text(), "OK");
    EXPECT_TRUE(panel->Macro6Edit->isVisible() || !panel->isVisible());
    // isHidden tells the button's own state, which can be checked although the panel was not
    // shown; isVisible is false for a child of a hidden window.
    EXPECT_TRUE(panel->Macro6fcImageBtn->isHidden());
    for (QLineEdit* edit : panel->NameEdits())
        EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(panel->RZ62IDEdit->isReadOnly());

    panel->Device3Edit->setText("Heater");
    panel->Macro6Edit->setText(QString(45, 'm'));  // longer than a slot
    panel->Macro7Edit->setText(QString::fromUtf8("Dämmerung"));
    controller.answerWrites(0);
    panel->EditOkfcImageBtn->click();
    EXPECT_EQ(panel->EditOkfcImageBtn->text(), "Edit");
    EXPECT_TRUE(panel->Macro6Edit->isHidden());
    EXPECT_FALSE(panel->Macro6fcImageBtn->isHidden());
    EXPECT_TRUE(panel->RZ62IDEdit->isReadOnly());
    EXPECT_EQ(panel->Device3fcImageBtn->text(), "Heater");
    // No acknowledgement has come back, so the write still counts as running, with the busy flag
    // and the hourglass on.
    EXPECT_TRUE(panel->NameBlockBusy);
    EXPECT_TRUE(platform::HourglassCursorShown());
    EXPECT_EQ(panel->BlockWritten, (std::array<bool, 3>{false, false, false}));

    fence();
    // The ID edit was writable: block 0 goes once for the Enter handling
    // and once with the others.
    const auto writes = controller.writes();
    ASSERT_EQ(writes.size(), 4u);
    std::vector<uint8_t> order;
    for (const Bytes& w : writes)
        order.push_back(w[214]);
    EXPECT_EQ(order, (std::vector<uint8_t>{0, 0, 1, 2}));
    const Bytes& macros = writes[3];
    EXPECT_EQ(macros[2], 3);
    EXPECT_EQ(macros[12], 0x43);
    EXPECT_EQ(macros[13], 0x21);
    // The 45 characters are cut to the 40 of the first slot, bytes 14 to 53. Macro 7 therefore
    // starts intact at 54 and takes nine Latin-1 bytes, up to 62.
    EXPECT_TRUE(std::all_of(macros.begin() + 14, macros.begin() + 54, [](uint8_t b) { return b == 'm'; }));
    EXPECT_EQ(std::string(macros.begin() + 54, macros.begin() + 63), "D\xE4mmerung");
    EXPECT_TRUE(std::all_of(macros.begin() + 63, macros.begin() + 214, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(macros[223], 1);
    // Device 3 has the third slot of block 0, which starts at 14 + 2 * 40 = 94. Index 1 is the
    // second of the two writes of block 0.
    EXPECT_EQ(std::string(writes[1].begin() + 94, writes[1].begin() + 100), "Heater");

    // Unacknowledged: each tick writes them again, until the camera answers.
    controller.answerWrites(5);
    // The tick is called directly instead of waiting for the interval. All three flags are false,
    // so three blocks go out and three acknowledgements are due.
    panel->RZ62TimerTimer(panel->RZ62Timer);
    ASSERT_TRUE(waitUntil([this] { return writeAcks == 3; }));
    EXPECT_EQ(panel->BlockWritten, (std::array<bool, 3>{true, true, true}));
    EXPECT_FALSE(panel->NameBlockBusy);
    EXPECT_FALSE(platform::HourglassCursorShown());
    const auto stored = controller.block(0);
    EXPECT_EQ(std::string(stored.begin() + 94, stored.begin() + 100), "Heater");
}

TEST_F(SwitchPanel, EnterCopiesWritableNamesToTheirButtons)
{
    panel->Device5Edit->setText("Five");
    panel->Device5Edit->setReadOnly(false);
    panel->Device1Edit->setText("One");
    panel->Device1Edit->setReadOnly(false);
    panel->Device7Edit->setText("Seven");  // locked: not copied

    panel->Device1EditKeyPress(panel->Device1Edit, 'a');
    EXPECT_EQ(panel->Device1fcImageBtn->text(), "1");

    // Enter in one edit copies the other writable ones too, so device 5 changes along with the
    // sender. Read-only stops typing but not setText, which is how locked device 7 comes to hold a
    // text that must not reach its button.
    panel->Device1EditKeyPress(panel->Device1Edit, TSwitchForm::EnterKey);
    EXPECT_EQ(panel->Device1fcImageBtn->text(), "One");
    EXPECT_EQ(panel->Device5fcImageBtn->text(), "Five");
    EXPECT_EQ(panel->Device7fcImageBtn->text(), "7");
    fence();
    EXPECT_TRUE(controller.writes().empty());  // the ID edit is locked

    // "Save ID" with the ID edit writable writes block 0 and locks it.
    panel->RZ62IDEditContextPopup(panel->RZ62IDEdit);
    panel->RZ62IDEdit->setText("2468");
    panel->SaveText1->trigger();
    EXPECT_TRUE(panel->RZ62IDEdit->isReadOnly());
    ASSERT_TRUE(waitUntil([this] { return writeAcks == 1; }));
    ASSERT_EQ(controller.writes().size(), 1u);
    EXPECT_EQ(controller.writes()[0][12], 0x24);
    EXPECT_EQ(controller.writes()[0][13], 0x68);
}

TEST_F(SwitchPanel, RefreshReadsBackEveryBlockItEmptied)
{
    controller.setBlock(0, {0x11, 0x11}, {"A", "B", "C", "D", "E"});
    controller.setBlock(2, {0x11, 0x11}, {"M6", "M7", "M8", "M9", "M10"});
    panel->Refresh1->trigger();
    EXPECT_EQ(panel->Macro9Edit->text(), "");
    EXPECT_EQ(panel->Macro9fcImageBtn->text(), "Macro 9");  // captions stay
    // This is the state between request and reply: blocks 0 and 2 are outstanding, while block 1
    // was not asked for and keeps its flag.
    EXPECT_EQ(panel->BlockReceived, (std::array<bool, 3>{false, true, false}));
    ASSERT_TRUE(waitUntil([this] { return panel->BlockReceived == std::array<bool, 3>{true, true, true}; }));
    EXPECT_EQ(panel->Macro9Edit->text(), "M9");
    EXPECT_EQ(panel->Device2Edit->text(), "B");
}

// ------------------------------------------------------------ popups, menu

TEST_F(SwitchPanel, ContextPopupsMakeOneEditWritableAndLockTheirList)
{
    // The ID comes first, then the names in the order of NameEdits. The lists are compared in
    // order, so a case has to name its edits that way.
    const auto writableNames = [this] {
        QStringList names;
        if (!panel->RZ62IDEdit->isReadOnly())
            names << panel->RZ62IDEdit->objectName();
        for (QLineEdit* e : panel->NameEdits())
            if (!e->isReadOnly())
                names << e->objectName();
        return names;
    };
    struct Case {
        std::function<void()> popup;
        QStringList before;  // made writable first
        QStringList after;
    };
    // Each popup unlocks its own edit and locks those on its list. In the last case the ID and
    // macro 9 are on the list and get locked, while macro 7 is not and stays writable.
    const Case cases[] = {
        {[this] { panel->RZ62IDEditContextPopup(nullptr); }, {"Device4Edit", "Macro7Edit"}, {"RZ62IDEdit"}},
        {[this] { panel->DeviceEditContextPopup(4); }, {"RZ62IDEdit", "Macro9Edit"}, {"Device4Edit"}},
        // Macros 6 and 7 share the handler of macro 8, whose list leaves
        // devices 3 to 10 and macros 6 and 7 as they are.
        {[this] { emit panel->Macro6Edit->customContextMenuRequested({}); },
         {"Device3Edit", "Device1Edit", "Macro6Edit"},
         {"Device3Edit", "Macro6Edit", "Macro8Edit"}},
        {[this] { panel->Macro10EditContextPopup(nullptr); }, {"RZ62IDEdit", "Macro9Edit", "Macro7Edit"},
         {"Macro7Edit", "Macro10Edit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.join(",").toStdString());
        // Locking everything first keeps edits left writable by the case before out of this one's
        // result.
        TSwitchForm::LockEdit(panel->RZ62IDEdit);
        for (QLineEdit* e : panel->NameEdits())
            TSwitchForm::LockEdit(e);
        // findChild returns null for an unknown name, so these must be the exact object names.
        for (const QString& name : c.before)
            panel->findChild<QLineEdit*>(name)->setReadOnly(false);
        c.popup();
        EXPECT_EQ(writableNames(), c.after);
    }
}

TEST_F(SwitchPanel, EditIdGivesWritableEditsTheWindowColour)
{
    panel->RZ62IDEditContextPopup(nullptr);
    panel->Device2Edit->setReadOnly(false);
    const QColor silver(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(panel->RZ62IDEdit->palette().color(QPalette::Base), silver);  // colour unchanged so far
    panel->show();
    panel->activateWindow();
    panel->EditText1->trigger();
    // Tested as no longer silver, because the actual window colour depends on the palette in use.
    // The locked edit has to keep its silver.
    EXPECT_NE(panel->RZ62IDEdit->palette().color(QPalette::Base), silver);
    EXPECT_NE(panel->Device2Edit->palette().color(QPalette::Base), silver);
    EXPECT_EQ(panel->Device3Edit->palette().color(QPalette::Base), silver);
}

// ------------------------------------------------------------ the face

TEST_F(SwitchPanel, TheFaceShapesThePanel)
{
    const QSize size = SwitchPanelSize();
    EXPECT_EQ(panel->size(), size);
    EXPECT_FALSE(panel->windowTitle().isEmpty());
    panel->show();
    const QRegion shape = panel->mask();
    // The mask leaves out two opposite corners but keeps the centre. The last pixel of a side lies
    // at its length minus one.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(size.width() - 1, size.height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(size.width() / 2, size.height() / 2)));
}

TEST_F(SwitchPanel, TheBuildLaysOutTheTenButtonPictures)
{
    const std::filesystem::path folder = KESTRO_TOVREL_DIR;
    for (auto kind : kRZ62ButtonKinds) {
        for (bool hover : {false, true}) {
            const QString name = RZ62ButtonFileName(kind, hover);
            SCOPED_TRACE(name.toStdString());
            QImage picture;
            ASSERT_TRUE(picture.load(QString::fromStdString((folder / name.toStdString()).string()), "BMP"));
            EXPECT_EQ(picture.size(), RZ62ButtonSize(kind));
        }
    }
    // Letter case and the space are part of the name and vary by kind, which matters on a
    // case-sensitive file system.
    EXPECT_EQ(RZ62ButtonFileName(RZ62ButtonKind::Device, true), "device over.bmp");
    EXPECT_EQ(RZ62ButtonFileName(RZ62ButtonKind::Macro, false), "MACRO normal.bmp");
}

QColor middleOf(QWidget* w)
{
    // grab renders the widget even when it is not shown. The pixel is centred across but taken on
    // row 3 from the top; with a picture of one solid colour, a single pixel tells which picture
    // is drawn.
    return w->grab().toImage().pixelColor(w->width() / 2, 3);
}

TEST_F(SwitchPanel, HoverLoadsTheFolderPicturesAndLeavingRestoresThemAll)
{
    const auto tovrel = env.programDir() / "Tovrel";
    std::filesystem::create_directories(tovrel);
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this lambda: the
    // test is marked failed but goes on.
    const auto solid = [&](RZ62ButtonKind kind, bool hover, QColor colour) {
        QImage picture(RZ62ButtonSize(kind), QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString((tovrel / RZ62ButtonFileName(kind, hover).toStdString()).string()), "BMP"));
    };
    // Four different colours let one pixel tell both the button kind and the hover state.
    solid(RZ62ButtonKind::Device, true, Qt::red);
    solid(RZ62ButtonKind::Device, false, Qt::blue);
    solid(RZ62ButtonKind::On, true, Qt::yellow);
    solid(RZ62ButtonKind::On, false, Qt::cyan);
    panel->ProgramFolder = env.programDir();

    // The second round shows that leaving a button resets it far enough for the next hover to work
    // again.
    for (int round = 0; round < 2; ++round) {
        panel->Macro8fcImageBtnMouseMove(panel->Device2fcImageBtn);
        EXPECT_EQ(middleOf(panel->Device2fcImageBtn), QColor(Qt::red));
        panel->Macro8fcImageBtnMouseLeave(panel->Device2fcImageBtn);
        EXPECT_EQ(middleOf(panel->Device2fcImageBtn), QColor(Qt::blue));
    }
    // Leaving one button restores every hovered one.
    panel->Macro8fcImageBtnMouseMove(panel->ON1fcImageBtn);
    // ON1 gets no leave of its own, so two buttons are hovered at once when device 3 is left.
    panel->Macro8fcImageBtnMouseMove(panel->Device3fcImageBtn);
    EXPECT_EQ(middleOf(panel->ON1fcImageBtn), QColor(Qt::yellow));
    panel->Macro8fcImageBtnMouseLeave(panel->Device3fcImageBtn);
    EXPECT_EQ(middleOf(panel->ON1fcImageBtn), QColor(Qt::cyan));
    EXPECT_EQ(middleOf(panel->Device3fcImageBtn), QColor(Qt::blue));
    EXPECT_TRUE(std::none_of(panel->HoverFlags.begin(), panel->HoverFlags.end(), [](bool f) { return f; }));
    // The pressed face stays the panel's own.
    panel->Device3fcImageBtn->setChecked(true);
    EXPECT_NE(middleOf(panel->Device3fcImageBtn), QColor(Qt::blue));
}

TEST_F(SwitchPanel, AMissingPictureLeavesTheFaceAndIsToldOnce)
{
    panel->ProgramFolder = env.programDir();  // holds no Tovrel folder
    const QColor before = middleOf(panel->Macro6fcImageBtn);
    env.script.answer(platform::Answer::Ok).answer(platform::Answer::Ok);
    // Three rounds meet a missing picture six times, but each file is reported only the first
    // time, so the two queued answers are enough.
    for (int i = 0; i < 3; ++i) {
        panel->Macro8fcImageBtnMouseMove(panel->Macro6fcImageBtn);
        panel->Macro8fcImageBtnMouseLeave(panel->Macro6fcImageBtn);
    }
    EXPECT_EQ(middleOf(panel->Macro6fcImageBtn), before);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(env.script.messages().size(), 2);  // "MACRO over.bmp" and "MACRO normal.bmp"
    EXPECT_TRUE(env.script.messages()[0].contains("MACRO over.bmp"));
    EXPECT_TRUE(env.script.messages()[1].contains("MACRO normal.bmp"));
}

}  // namespace
