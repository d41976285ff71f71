/*
 * Runs the sensor and four-input colour dialogs against a fake camera whose registers live in a
 * bank. Opening a dialog sends a status and an adjust-mode request; the grant starts a chain of
 * register reads that ends in a login, and an accepted login asks for the status again. Controls
 * moved by the user or by a read-back append register pairs to a queue, whose head goes out by the
 * check timer and whose later pairs go out on acknowledgements. The fixture stops the timers, so
 * tests call the timer handlers themselves.
 */
#include <functional>
#include <typeinfo>
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "platform/PumpedWait.h"
#include "platform/UdpSocket.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/CameraRegisterBank.h"
#include "tests/support/FakeCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "tests/viewer/setup/HeldNames.h"
#include "viewer/link/Globals.h"
#include "viewer/panels/TfrmColorCorr.h"
#include "viewer/panels/TfrmColorCorrVormis.h"

using common::RegisterWrite;
using common::RegisterWrites;
using testsupport::Bytes;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::panels;

namespace {

// The first two values stand in byte 1 of a datagram and tell requests from replies. The others
// are the sub-codes that requests carry in byte 2.
constexpr uint8_t kCommand = 0x92;
constexpr uint8_t kReply = 0x91;
constexpr uint8_t kPicture = 0x00;
constexpr uint8_t kStatus = 0x08;
constexpr uint8_t kAdjust = 0x01;
constexpr uint8_t kRead = 0x40;
constexpr uint8_t kWrite = 0x43;
constexpr uint8_t kInput = 0x55;

// A read answer carries the register in byte 15 and its value in byte 16, the same places that a
// write request uses.
Bytes RegisterValue(uint8_t reg, uint8_t value)
{
    return testsupport::FakeCamera::reply(kReply, kRead, 0x41, {{15, reg}, {16, value}});
}
// Same layout as a read answer under other sub-codes. It repeats the value written, which lets the
// dialog match it against the head of its queue.
Bytes WriteAck(uint8_t reg, uint8_t value)
{
    return testsupport::FakeCamera::reply(kReply, kWrite, 0x44, {{15, reg}, {16, value}});
}
// The result code is in byte 18: 3 accepts the login, while 4, 5 and 6 make the dialog prompt for
// a password.
Bytes LoginReply(uint8_t code)
{
    return testsupport::FakeCamera::reply(0x89, 0, 0, {{18, code}});
}

// The sensor dialog with its read-back rules at hand, as a register value
// the read chain waits for reaches them.
class SensorReadBack : public TfrmColorCorr {
public:
    using TfrmColorCorr::TfrmColorCorr;
    using TfrmColorCorr::ApplyRegisterValue;
};

// Copies the queue so that it can be compared as a whole. A head that has been sent but not yet
// acknowledged is still in it.
RegisterWrites Pairs(const ColorAdjustDialog& d)
{
    return {d.RegisterWriteQueue.Pairs().begin(), d.RegisterWriteQueue.Pairs().end()};
}

// Builds a 32-byte request with the fixed first and last bytes; the listed bytes are written
// afterwards and would replace those too.
Bytes Expected32(std::initializer_list<std::pair<size_t, uint8_t>> bytes)
{
    Bytes d(32, 0);
    d[0] = 0x21;
    d[31] = 1;
    for (auto [i, v] : bytes)
        d[i] = v;
    return d;
}

// Copies at most eight characters and adds no terminator; a shorter password leaves the zeros
// already in the datagram behind it.
void PutPassword(Bytes& d, size_t at, const char* text)
{
    for (size_t i = 0; i < 8 && text[i]; ++i)
        d[at + i] = uint8_t(text[i]);
}

// Points the global camera address and passwords at the fake camera, since a dialog takes them
// from there when it opens. The destructor clears them so that the next test does not inherit
// them. Dialogs are local to the tests and so are destroyed before the server window that is their
// parent.
class ColorAdjust : public ::testing::Test {
protected:
    ColorAdjust()
    {
        // The preview needs these header files in the program directory; one test removes one of
        // them to see what happens.
        common::WriteJpegHeaderFiles(env.programDir());
        CameraHost = QString::fromStdString(camera.address());
        CameraPort = camera.port();
        // Passwords the user gave for this camera earlier.
        AdoptCameraPasswords(CameraEndpoint(CameraHost, CameraPort), MakePassword("pub"), MakePassword("super"));
        // Reset so that a reason found later comes from a prompt of the current test.
        PasswordPromptReason = 0;
    }
    ~ColorAdjust() override
    {
        CameraHost.clear();
        CameraPort = 0;
        SupervisorPassword.fill(0);
        PublicPassword.fill(0);
    }

    // A dialog whose timers run only when a test calls their handlers.
    template <class D>
    std::unique_ptr<D> Open()
    {
        // The opening requests go out as a result of construction. The timers are stopped before
        // events are processed again, so none of them has had a chance to fire.
        auto dialog = std::make_unique<D>(&server.window);
        dialog->timerCheckCmd->stop();
        dialog->timerTestVersion->stop();
        // The picture timer stays active, since tests check that it runs, but at ten minutes it
        // will not fire during a test.
        dialog->Timer2->setInterval(600000);
        return dialog;
    }

    // Counts from the last clearReceived on, so tests that clear in between start again at zero.
    size_t Sent(uint8_t sub) const { return camera.received(kCommand, sub).size(); }
    bool WaitSent(size_t count, uint8_t sub) const { return camera.waitForRequests(count, kCommand, sub, 5000); }
    // Gives an unwanted extra request 50 ms to turn up. Checks that something was not sent mean
    // little without it.
    void Settle() const { platform::pumpFor(50); }
    // Sends from the camera's own socket to the dialog's, so the datagram passes through the
    // sender and frame checks on its way in. DispatchReply hands a reply to the dialog without a
    // socket.
    void FromCamera(const ColorAdjustDialog& d, const Bytes& datagram)
    {
        camera.sendTo("127.0.0.1", d.udp->localPort(), datagram);
    }

    testsupport::ViewerTestEnvironment env;
    testsupport::FakeCamera camera;
    // Declared after the camera because it is built on a reference to it.
    testsupport::CameraRegisterBank bank{camera};
    testsupport::TestMainWindowServices server;
};

// ------------------------------------------------------------ opening

TEST_F(ColorAdjust, OpeningAsksStatusAndAdjustModeWithTheSupervisorPassword)
{
    auto d = Open<TfrmColorCorr>();
    ASSERT_TRUE(WaitSent(1, kAdjust));
    // No waiting is needed here: the status request goes out before the adjust-mode request that
    // has just arrived.
    ASSERT_EQ(Sent(kStatus), 1u);
    // The status request carries no password, whereas the adjust-mode request has the supervisor's
    // from byte 7.
    EXPECT_EQ(camera.received(kCommand, kStatus)[0].data, Expected32({{1, 0x92}, {2, 0x08}}));
    Bytes adjust = Expected32({{1, 0x92}, {2, 0x01}, {4, 'A'}});
    PutPassword(adjust, 7, "super");
    EXPECT_EQ(camera.received(kCommand, kAdjust)[0].data, adjust);
    EXPECT_EQ(d->windowTitle(), T(348));
    EXPECT_EQ(d->labelFlick->text(), T(356));
    EXPECT_EQ(d->cbExposure->text(), T(357));
    EXPECT_FALSE(d->btnOk->isEnabled());
}

TEST_F(ColorAdjust, VersionFrom4030EnablesOkAndAsksAPicture)
{
    struct Case {
        std::array<uint8_t, 4> bytes12to15;
        bool passes;
    };
    // The limit in the test's name fits the bytes when they are read in the order 12, 13, 15, 14:
    // the cases then give 4030, 4029 and 5100, so the second lies just below it. Read straight
    // through, the second would be 4092 and the first 4003.
    for (const Case& c : {Case{{4, 0, 0, 3}, true}, Case{{4, 0, 9, 2}, false}, Case{{5, 1, 0, 0}, true}}) {
        camera.clearReceived();
        auto d = Open<TfrmColorCorr>();
        // Open stopped this timer. It is started again so that the check below can tell that a
        // sufficient version stops it and a lower one leaves it running.
        d->timerTestVersion->start();
        Bytes status = testsupport::FakeCamera::reply(kReply, kStatus, 0x0F,
                                                      {{12, c.bytes12to15[0]}, {13, c.bytes12to15[1]},
                                                       {14, c.bytes12to15[2]}, {15, c.bytes12to15[3]}});
        d->DispatchReply(status);
        EXPECT_EQ(d->btnOk->isEnabled(), c.passes);
        EXPECT_EQ(d->timerTestVersion->isActive(), !c.passes);
        Settle();
        EXPECT_EQ(Sent(kPicture), c.passes ? 1u : 0u);
    }
}

TEST_F(ColorAdjust, NoUsableVersionDisablesTheControls)
{
    auto d = Open<TfrmColorCorr>();
    // Calling the handler stands for the time running out with no version received. The sensor
    // dialog then keeps Cancel usable.
    d->timerTestVersionTimer();
    for (QWidget* w : std::initializer_list<QWidget*>{d->tbBrightness, d->tbExposure, d->labHue, d->cbBrightness,
                                                      d->cbExposure, d->btnOk})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d->btnCancel->isEnabled());
    EXPECT_EQ(d->sbServerPanel1->text(), T(282));

    auto v = Open<TfrmColorCorrVormis>();
    v->timerTestVersionTimer();
    for (QWidget* w : std::initializer_list<QWidget*>{v->tbBrightness, v->tbContrast, v->tbSaturation, v->tbHue,
                                                      v->labContrast, v->labSaturation, v->labHue})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Unlike the other controls checked here, the brightness label of the four-input dialog stays
    // enabled.
    EXPECT_TRUE(v->labBrightness->isEnabled());
    EXPECT_EQ(v->sbServerPanel1->text(), T(282));
}

// ------------------------------------------------------------ read chain and queue

TEST_F(ColorAdjust, GrantReadsTheSensorAndWritesBackWhatTheControlsMoved)
{
    bank.set({{0x2D, 0xD5}, {0x06, 0x80}, {0x64, 0x57}, {0x79, 0x8A}, {0x03, 0xB0}, {0x26, 0xA2}, {0x68, 0xC0},
              {0x13, 0x01}, {0x10, 0x40}, {0x2B, 0x00}});
    // In these tests 0x13 grants adjust mode and 0x14 refuses it; the list gives the answers in
    // turn.
    bank.answerAdjustMode({0x13});
    auto d = Open<TfrmColorCorr>();
    // The login closes the read chain, so once it has arrived the reads have been answered and the
    // controls have been set.
    ASSERT_TRUE(camera.waitForRequests(1, 0x8A, std::nullopt, 5000));

    std::vector<uint8_t> reads;
    for (const auto& r : camera.received(kCommand, kRead))
        reads.push_back(r.byte(15));
    EXPECT_EQ(reads, (std::vector<uint8_t>{0x2D, 0x06, 0x64, 0x79, 0x03, 0x26, 0x68, 0x13, 0x10, 0x2B}));
    // Kind 0 in byte 18 is the public login, which carries the public password from byte 21.
    Bytes login = Expected32({{1, 0x8A}, {18, 0}});
    PutPassword(login, 21, "pub");
    EXPECT_EQ(camera.received(0x8A).at(0).data, login);
    EXPECT_TRUE(d->PendingReadList.empty());

    // Auto is on, so the slider is disabled, yet it still takes the value read: 0x80 is 128.
    // Contrast and hue go through a map instead, 0x57 giving 7 and 0x8A giving 10.
    EXPECT_TRUE(d->cbBrightness->isChecked());
    EXPECT_FALSE(d->tbBrightness->isEnabled());
    EXPECT_EQ(d->tbBrightness->value(), 128);
    EXPECT_EQ(d->tbContrast->value(), 7);
    EXPECT_EQ(d->labContrast->text(), "7");
    EXPECT_EQ(d->tbHue->value(), 10);
    EXPECT_EQ(d->tbSharpness->value(), 4);
    EXPECT_EQ(d->tbExposure->value(), 64);
    EXPECT_EQ(d->rgFlickItems->checkedId(), 1);
    // A control moved by a read-back queues a write just as a user's move does. Contrast passes
    // through 15 on its way to 7 and so queues two pairs, 0x79 brings 0x7A along, and 0x2B brings
    // 0x15 and 0x2A. Register 0x68 was read too, but 0xC0 moved nothing and so queued nothing.
    const RegisterWrites expected{{0x2D, 0xD5}, {0x06, 0x80}, {0x64, 0xFF}, {0x64, 0x57}, {0x79, 0x8A},
                                  {0x7A, 0x8A}, {0x03, 0xB0}, {0x26, 0xA2}, {0x13, 0x01}, {0x10, 0x40},
                                  {0x2B, 0x00}, {0x15, 0x01}, {0x2A, 0x10}};
    ASSERT_EQ(Pairs(*d), expected);

    // The check timer sends the head; from then on each acknowledgement
    // sends the next pair twice, and the empty queue asks for a picture.
    const size_t picturesBefore = Sent(kPicture);
    d->timerCheckCmdTimer();
    ASSERT_TRUE(platform::pumpUntil([&] { return d->RegisterWriteQueue.Empty(); }, 5000));
    ASSERT_TRUE(WaitSent(picturesBefore + 1, kPicture));
    Settle();
    // The head goes out once and each of the other 12 pairs twice, which makes 25 writes. The
    // second copy is acknowledged as well, but by then it no longer matches the head and must not
    // move the queue on.
    RegisterWrites sent{expected[0]};
    for (size_t i = 1; i < expected.size(); ++i)
        sent.insert(sent.end(), {expected[i], expected[i]});
    EXPECT_EQ(bank.writes(), sent);
    for (const auto& pw : bank.writePasswords())
        EXPECT_EQ(pw, SupervisorPassword);
    // The picture is asked for once, when the queue runs empty, and not after each pair.
    EXPECT_EQ(Sent(kPicture), picturesBefore + 1);
}

TEST_F(ColorAdjust, SensorReadBackMovesControlsByTheMapsRules)
{
    struct Case {
        uint8_t reg, value;
        RegisterWrites queued;
    };
    // What is queued is the value of the control's new position, not the value read: 0x68 read as
    // 0xE1 goes back as 0xE0, with 0x29 and 0x28 beside it. A control that does not move queues
    // nothing.
    const Case cases[] = {
        {0x64, 0x57, {{0x64, 0xFF}, {0x64, 0x57}}},  // to 15, then to 7
        {0x64, 0x40, {{0x64, 0xFF}}},                // in no entry: 15 only
        {0x64, 0x00, {}},                            // already at 0
        {0x2D, 0xD5, {{0x2D, 0xD5}}},
        {0x2D, 0xC5, {}},  // Auto already off
        {0x26, 0x00, {}},  // in no entry: stays
        {0x68, 0xE1, {{0x68, 0xE0}, {0x29, 0x08}, {0x28, 0x22}}},
        {0x2B, 0xAC, {{0x2B, 0xAC}, {0x15, 0x00}, {0x2A, 0x90}}},
        {0x7A, 0x8A, {}},  // not read back
    };
    for (const Case& c : cases) {
        // A new dialog for each case, because the result depends on where the controls stand:
        // sliders at 0 and Auto off.
        auto d = Open<SensorReadBack>();
        d->ApplyRegisterValue(c.reg, c.value);
        EXPECT_EQ(Pairs(*d), c.queued) << std::hex << int(c.reg) << " = " << int(c.value);
    }
}

TEST_F(ColorAdjust, SliderHeldWithTheMouseQueuesOnceOnRelease)
{
    auto d = Open<TfrmColorCorr>();
    d->show();
    QSlider* s = d->tbSaturation;
    // A click on the groove steps the slider while the button is held.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->width() - 3, s->height() / 2));
    EXPECT_GT(s->value(), 0);
    EXPECT_EQ(d->labSaturation->text(), QString::number(s->value()));
    // The label follows the slider at once, but nothing may be queued while the button is down, or
    // a drag would write each position it passes.
    EXPECT_TRUE(Pairs(*d).empty());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->width() - 3, s->height() / 2));
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x03, uint8_t(s->value())}}));

    // A drag: several positions while held, the last one queued.
    d->RegisterWriteQueue = {};
    QSlider* b = d->tbBrightness;
    b->setValue(0);
    // Moving the slider from code queues a pair as well, so the queue is emptied again before the
    // drag begins.
    d->RegisterWriteQueue = {};
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(2, b->height() / 2));
    for (int x : {20, 40, b->width() / 2})
        QTest::mouseMove(b, QPoint(x, b->height() / 2));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    ASSERT_GT(b->value(), 0);
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x06, uint8_t(b->value())}}));

    // Keyboard steps queue at once.
    d->RegisterWriteQueue = {};
    d->tbHue->setFocus();
    QTest::keyClick(d->tbHue, Qt::Key_Right);
    QTest::keyClick(d->tbHue, Qt::Key_Right);
    // Each step is queued by itself and goes to both 0x79 and 0x7A. The map is not linear: hue 1
    // is written as 0x2F and hue 2 as 0x20.
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x79, 0x2F}, {0x7A, 0x2F}, {0x79, 0x20}, {0x7A, 0x20}}));
}

TEST_F(ColorAdjust, AutoBoxesAndFlickerQueueTheirPairs)
{
    auto d = Open<TfrmColorCorr>();
    d->tbExposure->setValue(9);
    // Setting the slider queued a pair of its own, which does not belong to the sequence checked
    // below.
    d->RegisterWriteQueue = {};
    d->cbExposure->setChecked(true);
    EXPECT_FALSE(d->tbExposure->isEnabled());
    d->cbExposure->setChecked(false);
    EXPECT_TRUE(d->tbExposure->isEnabled());
    EXPECT_TRUE(d->labExposure->isEnabled());
    d->rgFlickItems->button(0)->setChecked(true);
    // Switching Auto on writes 0x13 = 1. Switching it off writes 0x13 = 0 and then the slider's 9
    // to 0x10, so the camera takes up the manual value again. The flicker choice adds three pairs.
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x13, 0x01}, {0x13, 0x00}, {0x10, 9}, {0x2B, 0xAC}, {0x15, 0x00},
                                        {0x2A, 0x90}}));
}

TEST_F(ColorAdjust, SensorDefaultQueuesTheDefaultSetAndMovesTheControls)
{
    auto d = Open<TfrmColorCorr>();
    // Moved away from its start to show that Default writes 0x03 = 0xB0 and still leaves this
    // slider at 3.
    d->tbSaturation->setValue(3);
    d->RegisterWriteQueue = {};
    d->cbDefault->setChecked(true);
    // A pair that occurs twice comes once from the default set and once from the control that
    // Default moves. Saturation occurs once because its slider stays put.
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x2D, 0xD5}, {0x2D, 0xD5}, {0x64, 0x57}, {0x64, 0x57}, {0x03, 0xB0},
                                        {0x26, 0xA2}, {0x26, 0xA2}, {0x79, 0x8A}, {0x7A, 0x8A}, {0x79, 0x8A},
                                        {0x7A, 0x8A}, {0x68, 0xC0}, {0x29, 0x00}, {0x28, 0x20}, {0x13, 0x01},
                                        {0x13, 0x01}, {0x2B, 0x00}, {0x15, 0x01}, {0x2A, 0x10}, {0x75, 0x8E}}));
    EXPECT_TRUE(d->cbBrightness->isChecked());
    EXPECT_TRUE(d->cbExposure->isChecked());
    EXPECT_FALSE(d->tbBrightness->isEnabled());
    EXPECT_FALSE(d->tbExposure->isEnabled());
    EXPECT_EQ(d->tbSaturation->value(), 3);
    // The three flicker registers are written without choosing a button, so none is checked
    // afterwards.
    EXPECT_EQ(d->rgFlickItems->checkedId(), -1);

    d->RegisterWriteQueue = {};
    d->cbDefault->setChecked(false);  // clearing does nothing
    EXPECT_TRUE(Pairs(*d).empty());
}

TEST_F(ColorAdjust, AcknowledgementsWalkTheQueue)
{
    // The bank keeps silent about writes, so the test decides which acknowledgement arrives and
    // when.
    bank.echoWrites(false);
    auto d = Open<TfrmColorCorr>();
    for (int v : {1, 2, 3})
        d->tbSaturation->setValue(v);
    d->timerCheckCmdTimer();  // the head goes out
    ASSERT_TRUE(WaitSent(1, kWrite));
    // Register 0x03 matches but the head holds value 1, so this answer must neither remove a pair
    // nor send one.
    d->DispatchReply(WriteAck(0x03, 2));  // not the head
    Settle();
    EXPECT_EQ(Pairs(*d).size(), 3u);
    EXPECT_EQ(Sent(kWrite), 1u);

    d->DispatchReply(WriteAck(0x03, 1));
    // One write of the head and two of the next pair make three.
    ASSERT_TRUE(WaitSent(3, kWrite));
    // The number shown counts the pairs still waiting, the one just sent included: 2 and 3 are
    // left.
    EXPECT_EQ(d->sbServerPanel1->text(), T(359) + "2");
    const auto writes = camera.received(kCommand, kWrite);
    for (size_t i = 1; i < writes.size(); ++i) {
        Bytes expected = Expected32({{1, 0x92}, {2, 0x43}, {15, 0x03}, {16, 2}});
        PutPassword(expected, 7, "super");
        EXPECT_EQ(writes[i].data, expected);
    }
    // The first answer sends value 3 twice, for 1 + 2 + 2 = 5 writes in all; the second empties
    // the queue and brings the picture request.
    d->DispatchReply(WriteAck(0x03, 2));
    d->DispatchReply(WriteAck(0x03, 3));
    ASSERT_TRUE(WaitSent(1, kPicture));
    Settle();
    EXPECT_EQ(Sent(kWrite), 5u);
    EXPECT_TRUE(Pairs(*d).empty());
    // With the queue empty the timer clears the count from the status bar.
    d->timerCheckCmdTimer();
    EXPECT_EQ(d->sbServerPanel1->text(), "");

    // The check timer re-sends the head until it is acknowledged.
    d->tbSaturation->setValue(9);
    d->timerCheckCmdTimer();
    d->timerCheckCmdTimer();
    // The five earlier writes and one for each of the two timer calls make seven, since an
    // unacknowledged head goes out again at each call.
    ASSERT_TRUE(WaitSent(7, kWrite));
    EXPECT_EQ(camera.received(kCommand, kWrite).back().byte(16), 9);
}

// ------------------------------------------------------------ logins and passwords

TEST_F(ColorAdjust, RefusalPromptsAndSendsAgainAndLoginRepliesPromptForTheirPassword)
{
    // The camera refuses the first adjust-mode request, grants the second;
    // the read chain then logs in.
    bank.answerAdjustMode({0x14, 0x13});
    server.passwordAnswers = {QString("again")};
    auto d = Open<TfrmColorCorr>();
    ASSERT_TRUE(WaitSent(2, kAdjust));
    // Reason 2 asks for the supervisor password and reason 1 for the public one.
    EXPECT_EQ(PasswordPromptReason, 2);
    Bytes adjust = Expected32({{1, 0x92}, {2, 0x01}, {4, 'A'}});
    PutPassword(adjust, 7, "again");
    EXPECT_EQ(camera.received(kCommand, kAdjust).back().data, adjust);
    ASSERT_TRUE(camera.waitForRequests(1, 0x8A, std::nullopt, 5000));

    struct Case {
        uint8_t code;
        std::optional<QString> answer;
        int reason;
        uint8_t loginKind;  // 0 public, 1 supervisor
    };
    // Each answered prompt logs in again, and the next reply answers that
    // login; after a cancelled one nothing is sent, and nothing is asked.
    size_t logins = camera.received(0x8A).size();
    // Codes 4 and 6 ask for the supervisor password, 5 for the public one. The 11 characters of
    // one answer do not fit the eight password bytes, so the expected bytes are made with
    // PasswordFromText.
    for (const Case& c : {Case{4, "newsuper", 2, 1}, Case{6, "longerthan8", 2, 1}, Case{5, "pub2", 1, 0},
                          Case{5, std::nullopt, 1, 0}}) {
        server.passwordAnswers = {c.answer};
        const int prompts = server.promptsShown;
        d->DispatchReply(LoginReply(c.code));
        EXPECT_EQ(server.promptsShown, prompts + 1);
        EXPECT_EQ(PasswordPromptReason, c.reason);
        if (!c.answer) {
            Settle();
            EXPECT_EQ(camera.received(0x8A).size(), logins) << "cancelled: nothing sent";
            continue;
        }
        // The expected number of logins grows only after an answered prompt; the cancelled case
        // has left the loop body by then.
        ASSERT_TRUE(camera.waitForRequests(++logins, 0x8A, std::nullopt, 5000));
        const auto sent = camera.received(0x8A).back();
        const Password pw = PasswordFromText(*c.answer);
        EXPECT_EQ(sent.byte(18), c.loginKind);
        EXPECT_TRUE(std::equal(pw.begin(), pw.end(), sent.data.begin() + 21));
        // The answer also replaces the global password of its kind, which later requests use.
        EXPECT_EQ(c.loginKind == 1 ? SupervisorPassword : PublicPassword, pw);
    }
    const int prompts = server.promptsShown;
    // After the cancelled prompt no login is outstanding. A refusal must then not prompt, and an
    // acceptance must not ask for the status a second time.
    d->DispatchReply(LoginReply(4));
    d->DispatchReply(LoginReply(3));
    Settle();
    EXPECT_EQ(server.promptsShown, prompts);
    EXPECT_EQ(Sent(kStatus), 1u);

    // A login accepted asks for the status again and starts the version
    // test anew.
    camera.clearReceived();
    bank.answerLogin({3});
    auto e = Open<TfrmColorCorr>();
    ASSERT_TRUE(WaitSent(2, kStatus));
    // Open had stopped the timer, so it can be active here only because the accepted login started
    // it.
    EXPECT_TRUE(e->timerTestVersion->isActive());
}

TEST_F(ColorAdjust, TheCameraNamedAtOpeningKeepsTheDialogWhateverTheMainWindowNamesLater)
{
    bank.answerAdjustMode({0x14, 0x13});
    server.passwordAnswers = {QString("again")};
    const CameraEndpoint opened(CameraHost, CameraPort);
    auto d = Open<TfrmColorCorrVormis>();
    // The main window moves on (another camera, an alarm) while it is open.
    testsupport::FakeCamera other;
    // No events have been processed since the dialog opened, so the refusal, the prompt, the reads
    // and the login all come after this change. They must still concern the camera named at
    // opening.
    CameraHost = QString::fromStdString(other.address());
    CameraPort = other.port();
    ASSERT_TRUE(camera.waitForRequests(1, 0x8A, std::nullopt, 5000));
    ASSERT_EQ(server.promptCameras.size(), 1u);
    EXPECT_EQ(server.promptCameras[0], opened);
    // A request caused by the user is tried too, besides those that follow from replies.
    QTest::mouseClick(d->sbCH2, Qt::LeftButton);
    ASSERT_TRUE(WaitSent(1, kInput));
    Settle();
    EXPECT_TRUE(other.received().empty());
}

// ------------------------------------------------------------ bad input

TEST_F(ColorAdjust, OnlyWellFramedDatagramsFromTheCameraAreTaken)
{
    // The read chain waits for the first register, Auto brightness.
    bank.answerAdjustMode({0x13});
    // With the first read unanswered, the chain keeps waiting for 0x2D, the register that the
    // datagrams below claim to report.
    bank.answerReads(false);
    auto d = Open<TfrmColorCorr>();
    ASSERT_TRUE(WaitSent(1, kRead));
    // A second camera has its own port, so the dialog can tell its datagrams from those of the
    // camera it was opened for.
    testsupport::FakeCamera forger;
    const uint16_t port = d->udp->localPort();
    // A forged register value would queue a write signed with the
    // supervisor password.
    forger.sendTo("127.0.0.1", port, RegisterValue(0x2D, 0xD5));
    Bytes tooLong(1024, 0);
    tooLong[0] = 0x20;  // block count 0 of a 1024-byte datagram
    tooLong[1] = kReply;
    tooLong[3] = 0x41;
    tooLong[15] = 0x2D;
    tooLong[16] = 0xD5;
    FromCamera(*d, tooLong);
    // Byte 0 is still 0x21, one block of 32 bytes, but the datagram is 40 bytes long.
    Bytes wrongLength = RegisterValue(0x2D, 0xD5);
    wrongLength.resize(40);
    FromCamera(*d, wrongLength);
    // The reverse case: the length is right at 32 bytes, but 0x22 announces two blocks.
    Bytes wrongBlocks = RegisterValue(0x2D, 0xD5);
    wrongBlocks[0] = 0x22;
    FromCamera(*d, wrongBlocks);
    // A value of another register than the one asked for.
    FromCamera(*d, RegisterValue(0x06, 0x50));
    ASSERT_TRUE(testsupport::Settled(camera));
    Settle();
    EXPECT_FALSE(d->cbBrightness->isChecked());
    EXPECT_EQ(d->tbBrightness->value(), 0);
    // One read means that none of the datagrams moved the chain on to the second register.
    EXPECT_EQ(Sent(kRead), 1u);
    EXPECT_TRUE(Pairs(*d).empty());

    // The same register and value, well framed and from the camera, are accepted. The earlier ones
    // were therefore turned down for their sender or frame and not for their content.
    FromCamera(*d, RegisterValue(0x2D, 0xD5));
    ASSERT_TRUE(WaitSent(2, kRead));
    EXPECT_TRUE(d->cbBrightness->isChecked());
    EXPECT_EQ(camera.received(kCommand, kRead).back().byte(15), 0x06);
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x2D, 0xD5}}));
}

// ------------------------------------------------------------ closing

TEST_F(ColorAdjust, EveryWayOutSendsOneLeaveAndNoQueuedPair)
{
    // OK is enabled by hand because no version has arrived that would do it.
    const std::pair<const char*, std::function<void(TfrmColorCorr&)>> ways[] = {
        {"OK", [](TfrmColorCorr& d) { d.btnOk->setEnabled(true); QTest::mouseClick(d.btnOk, Qt::LeftButton); }},
        {"Cancel", [](TfrmColorCorr& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); }},
        {"Escape", [](TfrmColorCorr& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](TfrmColorCorr& d) { d.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        camera.clearReceived();
        auto d = Open<TfrmColorCorr>();
        d->show();
        // Two pairs are left waiting in the queue, so the check for zero writes has something to
        // catch.
        d->tbSaturation->setValue(5);
        d->tbHue->setValue(5);
        leave(*d);
        EXPECT_FALSE(d->isVisible()) << name;
        // Closing a dialog that has already been left must not send a second leave request.
        d->close();
        ASSERT_TRUE(camera.waitForRequests(1, 0x4A, std::nullopt, 5000)) << name;
        Settle();
        const auto leaves = camera.received(0x4A);
        ASSERT_EQ(leaves.size(), 1u) << name;
        // One kind of leave request serves for OK as well as for the other three ways, with 2 in
        // byte 18.
        EXPECT_EQ(leaves[0].data, Expected32({{1, 0x4A}, {18, 2}})) << name;
        EXPECT_EQ(Sent(kWrite), 0u) << name;
    }
}

// ------------------------------------------------------------ preview

TEST_F(ColorAdjust, PreviewShowsEachPictureAndAsksOneMore)
{
    std::atomic<int> served{0};
    camera.answerPictures([&] {
        const int n = served++;
        std::vector<Bytes> out;
        // From the fourth request on the camera sends no picture, which ends the loop, as each new
        // request follows a completed picture.
        if (n >= 3)
            return out;
        for (const QByteArray& d : testsupport::CameraPictureDatagrams(n == 1 ? '0' : 'A', uint32_t(100 + n), n))
            out.emplace_back(d.begin(), d.end());
        return out;
    });
    // This version is high enough to make the dialog ask for the first picture by itself.
    bank.answerVersion({4, 0, 0, 3});
    auto d = Open<TfrmColorCorr>();
    ASSERT_TRUE(WaitSent(4, kPicture));
    // Three pictures flip the flag from false to true, false and true again. The fourth request
    // may arrive first, so the flag is waited for.
    ASSERT_TRUE(platform::pumpUntil([&] { return d->Heartbeat; }, 5000));
    Settle();
    // One request from the version, one after each of the three pictures.
    EXPECT_EQ(Sent(kPicture), 4u);
    EXPECT_TRUE(d->Heartbeat);  // flipped three times
    ASSERT_FALSE(d->Image->pixmap().isNull());
    EXPECT_EQ(d->Image->pixmap().size(), QSize(320, 240));
    EXPECT_EQ(d->sbServerPanel1->text(), "");
}

TEST_F(ColorAdjust, MissingHeaderFileIsNamedAndThePictureLoopGoesOn)
{
    // The fixture wrote the file before the test began; removing it makes the assembly of the
    // picture fail.
    std::filesystem::remove(env.programDir() / "JpgHeader.dat");
    auto d = Open<TfrmColorCorr>();
    for (const QByteArray& f : testsupport::CameraPictureDatagrams('A', 7))
        d->DispatchReply(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size())));
    EXPECT_TRUE(d->sbServerPanel1->text().contains("JpgHeader.dat"));
    // The flag stays as it was, since no picture was shown. The next one is asked for all the
    // same, so the failure does not stop the preview.
    EXPECT_FALSE(d->Heartbeat);
    EXPECT_TRUE(WaitSent(1, kPicture));
    EXPECT_TRUE(d->Timer2->isActive());
}

TEST_F(ColorAdjust, PictureTimerLengthensAndShortensItsInterval)
{
    auto d = Open<TfrmColorCorr>();
    d->Timer2->setInterval(800);
    d->Timer2Timer();
    d->Timer2Timer();
    // Each tick without a picture adds 200 ms, here 800 + 2 × 200 = 1200; the completed picture
    // below takes 200 off again.
    EXPECT_EQ(d->Timer2->interval(), 1200);
    ASSERT_TRUE(WaitSent(2, kPicture));
    for (const QByteArray& f : testsupport::CameraPictureDatagrams('B', 8))
        d->DispatchReply(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size())));
    EXPECT_EQ(d->Timer2->interval(), 1000);
    EXPECT_TRUE(d->Heartbeat);
}

// ------------------------------------------------------------ four-input dialog

TEST_F(ColorAdjust, FourInputGrantReadsFiveRegistersAndRoundsThemBack)
{
    // The results fit register × 100 / 255, rounded: 0x5E is 94, which gives 36.9 and so 37, and
    // 37 × 255 / 100 cut to a whole number is 94 again. Brightness and hue fit the same rule with
    // the register taken as signed and 128 added: 0xFF is -1, so 127 gives 50.
    bank.set({{0x10, 0xFF}, {0x11, 0x5E}, {0x15, 0x02}, {0x13, 0x40}, {0x14, 0x41}});
    bank.answerAdjustMode({0x13});
    auto d = Open<TfrmColorCorrVormis>();
    ASSERT_TRUE(camera.waitForRequests(1, 0x8A, std::nullopt, 5000));
    std::vector<uint8_t> reads;
    for (const auto& r : camera.received(kCommand, kRead))
        reads.push_back(r.byte(15));
    EXPECT_EQ(reads, (std::vector<uint8_t>{0x10, 0x11, 0x15, 0x13, 0x14}));
    EXPECT_EQ(d->tbBrightness->value(), 50);
    EXPECT_EQ(d->tbContrast->value(), 37);
    EXPECT_EQ(d->tbHue->value(), 51);
    EXPECT_EQ(d->tbSaturation->value(), 0);
    EXPECT_EQ(d->labHue->text(), "51");
    // What the moves queue is exactly what the camera holds.
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x10, 0xFF}, {0x11, 0x5E}, {0x15, 0x02}}));
    EXPECT_EQ(d->windowTitle(), T(348));
    EXPECT_EQ(d->sbCH2->text(), "Channel2");
}

TEST_F(ColorAdjust, FourInputSlidersAndDefaultNeverWriteTheSecondSaturationRegister)
{
    auto d = Open<TfrmColorCorrVormis>();
    d->tbSaturation->setValue(75);
    d->tbContrast->setValue(1);
    d->tbHue->setValue(100);
    // Contrast 1 is 2.55 on the register's scale and is cut to 2; hue 100 is 255 - 128 = 0x7F.
    // Saturation writes 0x13 without its neighbour 0x14.
    EXPECT_EQ(Pairs(*d), (RegisterWrites{{0x13, 0xC8}, {0x11, 0x02}, {0x15, 0x7F}}));

    // Default leaves brightness to the camera, sets contrast and saturation
    // and moves the contrast slider alone, which queues its own pair.
    struct Case {
        int contrastBefore;
        RegisterWrites queued;
    };
    // Default moves contrast to 7. Coming from 1 the slider queues 0x11 = 0x11, as 7 × 255 / 100
    // is cut to 17; standing at 7 already, it does not move and queues nothing.
    for (const Case& c : {Case{1, {{0x11, 0x57}, {0x11, 0x11}, {0x13, 0xB0}}}, Case{7, {{0x11, 0x57}, {0x13, 0xB0}}}}) {
        SCOPED_TRACE(c.contrastBefore);
        d = Open<TfrmColorCorrVormis>();
        d->tbBrightness->setValue(30);
        d->tbSaturation->setValue(20);
        d->tbHue->setValue(40);
        d->tbContrast->setValue(c.contrastBefore);
        // The four moves above queued pairs of their own, which have to go before Default is
        // tried.
        d->RegisterWriteQueue = {};
        d->cbDefault->setChecked(true);
        EXPECT_EQ(Pairs(*d), c.queued);
        EXPECT_EQ(d->tbContrast->value(), 7);
        EXPECT_EQ(QList<int>({d->tbBrightness->value(), d->tbSaturation->value(), d->tbHue->value()}),
                  QList<int>({30, 20, 40}));
        EXPECT_FALSE(d->tbBrightness->isEnabled());
        EXPECT_FALSE(d->labBrightness->isEnabled());
        EXPECT_TRUE(d->tbContrast->isEnabled());
        d->cbDefault->setChecked(false);
        EXPECT_FALSE(d->tbBrightness->isEnabled());  // until the dialog closes
    }

    // What reaches the camera: each pair in turn, never register 0x14.
    d->timerCheckCmdTimer();
    ASSERT_TRUE(platform::pumpUntil([&] { return d->RegisterWriteQueue.Empty(); }, 5000));
    Settle();
    for (const RegisterWrite& w : bank.writes())
        EXPECT_NE(w.Register, 0x14);
    // The dialog still open is that of the second case, where the slider added no pair, so the
    // contrast register ends at the default 0x57.
    EXPECT_EQ(bank.value(0x11), 0x57);
    EXPECT_EQ(bank.value(0x13), 0xB0);
}

TEST_F(ColorAdjust, InputButtonsSendTheirCodesAtOnce)
{
    bank.echoWrites(false);
    auto d = Open<TfrmColorCorrVormis>();
    d->show();
    // The third button comes twice with another in between, so that its second click is again a
    // change of input.
    for (QToolButton* b : {d->sbCH1, d->sbCH2, d->sbCH3, d->sbCH4, d->sbCH3})
        QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(WaitSent(5, kInput));
    std::vector<uint8_t> codes;
    for (const auto& r : camera.received(kCommand, kInput)) {
        codes.push_back(r.byte(15));
        Bytes expected = Expected32({{1, 0x92}, {2, 0x55}, {15, r.byte(15)}});
        PutPassword(expected, 7, "super");
        EXPECT_EQ(r.data, expected);
    }
    EXPECT_EQ(codes, (std::vector<uint8_t>{2, 3, 0, 1, 0}));
    // Input codes go straight to the camera and bypass the register queue, so they do not wait for
    // acknowledgements.
    EXPECT_TRUE(Pairs(*d).empty());
}

// ------------------------------------------------------------ answers once

enum class Faulty { Copies, Strays };

// Repeats the opening and the queue with a camera that either sends each answer twice or puts
// stray datagrams before it. Repeated or foreign answers must not change how often the dialog
// sends anything.
class ColorAdjustAnswers : public ColorAdjust, public testing::WithParamInterface<Faulty> {
protected:
    template <class D>
    void readsAndWritesOnce(const std::vector<uint8_t>& registers)
    {
        SCOPED_TRACE(typeid(D).name());
        camera.clearReceived();
        auto d = Open<D>();
        // Opening: status and adjust mode; the grant reads each register,
        // then logs in; the login's acceptance asks for the status again.
        ASSERT_TRUE(platform::pumpUntil([&] { return Sent(kStatus) >= 2 && d->btnOk->isEnabled(); }, 5000));
        // The conditions above can be met while copies or strays are still under way; counting too
        // early would miss the requests they cause.
        ASSERT_TRUE(testsupport::Settled(camera));
        Settle();
        // One request from opening and one from the accepted login. A second copy of the
        // acceptance must not bring a third.
        EXPECT_EQ(Sent(kStatus), 2u);
        EXPECT_EQ(Sent(kAdjust), 1u);
        EXPECT_EQ(camera.received(0x8A).size(), 1u);
        std::vector<uint8_t> reads;
        for (const auto& r : camera.received(kCommand, kRead))
            reads.push_back(r.byte(15));
        EXPECT_EQ(reads, registers);
        EXPECT_TRUE(d->PendingReadList.empty());

        // The queue: the head once by the timer, each next pair twice on
        // the acknowledgement of the one before, whatever else comes.
        d->RegisterWriteQueue = {};
        // The read-back has left pairs in the queue, which would mix with the three appended
        // below.
        camera.clearReceived();
        bank.set(0x55, 0);
        // Neither dialog reads register 0x55. All three pairs share it, so an acknowledgement can
        // be told from the others by its value alone.
        const RegisterWrites pairs{{0x55, 1}, {0x55, 2}, {0x55, 3}};
        for (const RegisterWrite& w : pairs)
            d->RegisterWriteQueue.Append(w);
        d->timerCheckCmdTimer();
        ASSERT_TRUE(platform::pumpUntil([&] { return d->RegisterWriteQueue.Empty(); }, 5000));
        ASSERT_TRUE(testsupport::Settled(camera));
        Settle();
        std::vector<int> written;
        for (const auto& w : camera.received(kCommand, kWrite))
            written.push_back(w.byte(16));
        // One write of the head and two of each later pair. An acknowledgement that arrives again
        // finds another head and is ignored, otherwise pairs would be skipped or sent more often.
        EXPECT_EQ(written, (std::vector<int>{1, 2, 2, 3, 3}));
    }
};

TEST_P(ColorAdjustAnswers, EachDialogReadsEachRegisterAndWritesEachPairAsOftenAsFromAFaultlessCamera)
{
    bank.answerVersion({4, 0, 0, 3});
    bank.answerAdjustMode({0x13});
    bank.answerLogin({3});
    // Registers from the read lists of both dialogs, since the same bank serves the two runs one
    // after the other.
    bank.set({{0x2D, 0xC5}, {0x06, 0x80}, {0x10, 0x20}, {0x11, 0x30}});
    if (GetParam() == Faulty::Copies)
        bank.sendCopies(2);
    else
        bank.sendStrays(true);
    readsAndWritesOnce<TfrmColorCorr>({0x2D, 0x06, 0x64, 0x79, 0x03, 0x26, 0x68, 0x13, 0x10, 0x2B});
    readsAndWritesOnce<TfrmColorCorrVormis>({0x10, 0x11, 0x15, 0x13, 0x14});
}

// Gives the two runs readable suffixes in the test names in place of their index.
INSTANTIATE_TEST_SUITE_P(FaultyCamera, ColorAdjustAnswers, testing::Values(Faulty::Copies, Faulty::Strays),
                         [](const testing::TestParamInfo<Faulty>& info) {
                             return info.param == Faulty::Copies ? "EveryAnswerTwice" : "StraysBeforeEachAnswer";
                         });

}  // namespace

// Reads the language file from the source data directory and checks the numbers that the two
// dialogs take their texts from.
TEST(ShippedLanguageFile, HoldsTheColourAdjustmentTexts)
{
    const common::LangFile lang(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini");
    EXPECT_EQ(lang.GetLangString(349), "Brightness");
    EXPECT_EQ(lang.GetLangString(358), "Default");
    EXPECT_TRUE(lang.GetLangString(359).endsWith(": "));  // the count follows directly
    for (int n : {282, 348, 350, 351, 352, 353, 354, 355, 356, 357, 360, 361})
        EXPECT_FALSE(lang.GetLangString(n).isEmpty()) << n;
}
