/*
 * Runs the flow control window against a fake camera on the loopback address and checks both what
 * the window shows and which datagrams the camera received. A window logs in and asks for the
 * status, and a usable version in the reply enables the bar; from then on flow values are sent and
 * preview pictures are pulled. The tests set the camera's answers before they build a window, then
 * pump events until the expected state is reached. Most of them hold the pictures back, so that
 * the preview stays out of the exchange.
 */
#include <algorithm>
#include <functional>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "platform/PumpedWait.h"
#include "tests/support/FakeFlowCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/TfrmFlowControl.h"

using namespace viewer::link;
using viewer::setup::TfrmFlowControl;
using testsupport::T;

namespace {

class FlowControlTest : public testing::Test {
protected:
    FlowControlTest()
    {
        // The window takes no address or password as an argument, so these globals must be set
        // before one is built. The members are complete by now, which makes the fake's port and
        // the program folder available here.
        CameraHost = "127.0.0.1";
        CameraPort = fake.camera().port();
        PublicPassword = MakePassword("pub");
        SupervisorPassword = MakePassword("");
        CameraPasswords::Grant(CameraEndpoint(CameraHost, CameraPort), PublicPassword);
        common::WriteJpegHeaderFiles(env.programDir());
    }

    // Pumping lets the window's timers and sockets work during the wait. It returns as soon as the
    // condition holds, so the limit only costs time on a failure.
    static bool waitFor(const std::function<bool()>& done, int ms = 5000) { return platform::pumpUntil(done, ms); }

    std::vector<testsupport::ReceivedDatagram> flowRequests()
    {
        return fake.camera().received(Kind::CommandRequest, Cmd::FlowValue);
    }

    // A window past its version test.
    std::unique_ptr<TfrmFlowControl> readyWindow()
    {
        auto window = std::make_unique<TfrmFlowControl>(nullptr, services);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value: after a
        // timeout the window is handed out all the same and the test goes on.
        EXPECT_TRUE(waitFor([&] { return window->btnOk->isEnabled(); }));
        return window;
    }

    testsupport::ViewerTestEnvironment env;
    testsupport::TestMainWindowServices services;
    testsupport::FakeFlowCamera fake;
};

}  // namespace

TEST_F(FlowControlTest, VersionDigitsDecideWhetherTheBarWorks)
{
    struct Case {
        uint8_t first, second;
        bool supported;
    };
    fake.holdPictures(true);
    // The first digit has to be 3 and the second at least 2: 3.1 is too low, 4.2 is refused
    // although it is higher, and 3.255 passes.
    for (const Case c : {Case{3, 2, true}, Case{3, 1, false}, Case{4, 2, false}, Case{3, 255, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.first) << "." << int(c.second));
        platform::pumpFor(50);  // what the last window sent
        fake.camera().clearReceived();
        fake.setVersion(c.first, c.second);
        TfrmFlowControl window(nullptr, services);
        window.show();
        ASSERT_TRUE(waitFor([&] { return !fake.camera().received(Kind::CommandRequest, Cmd::StatusQuery).empty(); }));
        const auto login = fake.camera().received(Kind::LoginRequest);
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(login[0].byte(18), 0);
        // The password text begins at byte 21 of the login, so 'p' shows that "pub" from the
        // fixture was sent.
        EXPECT_EQ(login[0].byte(21), 'p');
        if (c.supported) {
            ASSERT_TRUE(waitFor([&] { return window.btnOk->isEnabled(); }));
            EXPECT_TRUE(window.sbFlowControl->isEnabled());
            EXPECT_FALSE(window.timerTestVersion->isActive());
            EXPECT_TRUE(window.Image->isVisible());
        } else {
            platform::pumpFor(100);
            EXPECT_FALSE(window.btnOk->isEnabled());
            // An unusable version is not refused when the reply arrives: the window goes on
            // waiting, and only the timer's handler, called by hand below, puts up the message and
            // gives up.
            EXPECT_TRUE(window.timerTestVersion->isActive());
            window.timerTestVersionTimer();
            EXPECT_EQ(window.sbServerPanel1->text(), T(282));
            EXPECT_FALSE(window.sbFlowControl->isEnabled());
            EXPECT_TRUE(fake.camera().received(Kind::CommandRequest, 0).empty()) << "no picture is pulled";
            // No empty picture frame is left standing: the window shrinks
            // to the bar, its labels, the buttons and the message.
            EXPECT_FALSE(window.Image->isVisible());
            EXPECT_LT(window.height(), window.Image->height());
            EXPECT_TRUE(window.sbServerPanel1->isVisible());
        }
    }
}

TEST_F(FlowControlTest, LateUsableReplyStillEnablesTheBar)
{
    fake.holdPictures(true);
    fake.setStatusDelayMs(300);
    TfrmFlowControl window(nullptr, services);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.timerTestVersion->isActive(); }));
    // Called by hand well before the 300 ms are over, so the refusal is in place when the usable
    // reply comes in.
    window.timerTestVersionTimer();  // the test's time is up before the answer
    EXPECT_FALSE(window.btnOk->isEnabled());
    EXPECT_FALSE(window.Image->isVisible());
    ASSERT_TRUE(waitFor([&] { return window.btnOk->isEnabled(); }));
    EXPECT_TRUE(window.sbFlowControl->isEnabled());
    // The bar works again, but the message of the refusal stays where it is.
    EXPECT_EQ(window.sbServerPanel1->text(), T(282));
    // The picture gets its place back, whole, above the bar.
    EXPECT_TRUE(window.Image->isVisible());
    EXPECT_EQ(window.Image->size(), QSize(320, 240));
    EXPECT_LT(window.Image->geometry().bottom(), window.sbFlowControl->geometry().top());
    EXPECT_GT(window.height(), window.Image->height());
}

TEST_F(FlowControlTest, ValueFoundIsSentBackAndEveryCloseButOkRestoresIt)
{
    struct Case {
        const char* what;
        std::function<void(TfrmFlowControl&)> close;
    };
    const Case cases[] = {
        {"Cancel", [](TfrmFlowControl& w) { w.btnCancel->click(); }},
        {"Escape", [](TfrmFlowControl& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"window close", [](TfrmFlowControl& w) { w.close(); }},
    };
    fake.holdPictures(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.setFlowValue(120);
        fake.camera().clearReceived();
        auto window = readyWindow();
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->labSpeedValue->text() == "120"; }));
        // The value found at opening, 120, is sent back to the camera at once, before the bar is
        // touched. Byte 5 of the request carries it.
        ASSERT_EQ(flowRequests().size(), 1u);
        EXPECT_EQ(flowRequests()[0].byte(5), 120);

        window->sbFlowControl->setValue(200);
        // Waiting for the label as well as for the camera makes sure that the change has been
        // answered before the window is closed.
        ASSERT_TRUE(waitFor([&] { return fake.flowValue() == 200 && window->labSpeedValue->text() == "200"; }));
        c.close(*window);
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(waitFor([&] { return !fake.camera().received(Kind::LogoutRequest).empty(); }));
        // The value found goes back before the logout, once.
        const auto all = fake.camera().received();
        const auto logout = std::find_if(all.begin(), all.end(), [](const auto& d) { return d.kind() == Kind::LogoutRequest; });
        ASSERT_NE(logout, all.begin());
        const auto& restore = *(logout - 1);
        EXPECT_EQ(restore.kind(), Kind::CommandRequest);
        EXPECT_EQ(restore.sub(), Cmd::FlowValue);
        EXPECT_EQ(restore.byte(5), 120);
        // The three requests are 120 at opening, 200 from the bar and 120 again at closing.
        EXPECT_EQ(flowRequests().size(), 3u);
        EXPECT_EQ(fake.flowValue(), 120);
        EXPECT_EQ(window->result(), QDialog::Rejected);
    }
}

TEST_F(FlowControlTest, OkKeepsTheValueAndEveryCloseLogsOut)
{
    fake.holdPictures(true);
    fake.setFlowValue(120);
    auto window = readyWindow();
    window->sbFlowControl->setValue(200);
    ASSERT_TRUE(waitFor([&] { return fake.flowValue() == 200; }));
    window->btnOk->click();
    ASSERT_TRUE(waitFor([&] { return !fake.camera().received(Kind::LogoutRequest).empty(); }));
    // Extra time in which a restoring request or a second logout would still arrive and be
    // counted.
    platform::pumpFor(50);
    EXPECT_EQ(fake.flowValue(), 200);
    EXPECT_EQ(fake.camera().received(Kind::LogoutRequest).size(), 1u);
}

TEST_F(FlowControlTest, ZeroAtOpeningSendsNothingAndCancelWithoutStatusSendsNothing)
{
    fake.holdPictures(true);
    {
        auto window = readyWindow();
        platform::pumpFor(100);
        // With 0 found at opening there is nothing to send back, and the label shows a text
        // instead of a number.
        EXPECT_TRUE(flowRequests().empty());
        EXPECT_EQ(window->labSpeedValue->text(), T(281));
    }
    fake.camera().clearReceived();
    fake.setFlowValue(90);
    // Version 2.0 is not usable, so the window is cancelled while its version test is still
    // running and has not taken over the 90.
    fake.setVersion(2, 0);
    TfrmFlowControl window(nullptr, services);
    ASSERT_TRUE(waitFor([&] { return window.timerTestVersion->isActive(); }));
    window.btnCancel->click();
    ASSERT_TRUE(waitFor([&] { return !fake.camera().received(Kind::LogoutRequest).empty(); }));
    EXPECT_TRUE(flowRequests().empty()) << "an unknown value at opening is not restored as 0";
    EXPECT_EQ(fake.flowValue(), 90);
}

TEST_F(FlowControlTest, PasswordPromptsRepeatTheRefusedRequest)
{
    fake.holdPictures(true);
    // The first login is answered with 5, which brings up the password prompt, and the repeated
    // one with 3, which lets the window in.
    fake.answerLogin({5, 3});
    fake.setFlowValue(120);
    fake.setSupervisorPassword("boss");
    // Used in order: "door" answers the refused login and "boss" the refused flow value, as the
    // supervisor password is empty at first.
    services.passwordAnswers = {QString("door"), QString("boss")};
    auto window = readyWindow();
    const auto logins = fake.camera().received(Kind::LoginRequest);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].byte(21), 'd');
    EXPECT_EQ(PasswordText(PublicPassword), "door");
    ASSERT_TRUE(waitFor([&] { return window->labSpeedValue->text() == "120"; }));
    // The request sent at opening went out twice: once refused, then again with the new password,
    // whose first letter is in byte 7.
    ASSERT_EQ(flowRequests().size(), 2u);
    EXPECT_EQ(flowRequests()[1].byte(7), 'b');
    EXPECT_EQ(PasswordPromptReason, PasswordReasonSupervisor);
    EXPECT_EQ(services.promptsShown, 2);
}

TEST_F(FlowControlTest, PreviewShowsPicturesWithAtMostTwoRequestsUnderWay)
{
    auto window = readyWindow();
    ASSERT_TRUE(waitFor([&] { return fake.picturesSent() >= 6; }));
    fake.holdPictures(true);
    // Gives pictures already sent time to arrive, so that the counts compared below no longer
    // change.
    platform::pumpFor(200);
    ASSERT_FALSE(window->Image->pixmap().isNull());
    EXPECT_EQ(window->Image->pixmap().size(), QSize(160, 120));
    const auto asked = fake.camera().received(Kind::CommandRequest, 0).size();
    EXPECT_LE(asked, static_cast<size_t>(fake.picturesSent()) + 2);
    EXPECT_LE(window->PicturesAsked, TfrmFlowControl::MaxPicturesAsked);

    // Misses lengthen the wait without limit; pictures shorten it to 800.
    window->Timer2->stop();
    window->Timer2->setInterval(800);
    for (int i = 0; i < 3; ++i)
        window->Timer2Timer();
    // Each miss adds 200 ms: 800 + 3 * 200 = 1400.
    EXPECT_EQ(window->Timer2->interval(), 1400);
    EXPECT_EQ(window->PicturesAsked, 1) << "a miss counts the pictures asked for as lost";
    fake.holdPictures(false);
    const int sent = fake.picturesSent();
    window->Timer2Timer();
    ASSERT_TRUE(waitFor([&] { return fake.picturesSent() >= sent + 5; }));
    fake.holdPictures(true);
    platform::pumpFor(100);
    EXPECT_EQ(window->Timer2->interval(), 800);
}

TEST_F(FlowControlTest, MissingHeaderFileIsSaidOnceAndThePullGoesOn)
{
    std::filesystem::remove(env.programDir() / "JpgHeader.dat");
    auto window = readyWindow();
    // Pictures keep being requested although none can be shown without the header file. The
    // complaint goes to the status panel, and no message box opens.
    ASSERT_TRUE(waitFor([&] { return fake.picturesSent() >= 4; }));
    fake.holdPictures(true);
    EXPECT_TRUE(window->sbServerPanel1->text().contains("JpgHeader.dat"));
    EXPECT_TRUE(window->Image->pixmap().isNull());
    EXPECT_TRUE(env.script.messages().isEmpty());
}

TEST_F(FlowControlTest, DatagramsFromAnotherEndpointAreDropped)
{
    fake.holdPictures(true);
    // Leaves the login unanswered, so the window is still waiting for just the kind of reply that
    // the stranger sends.
    fake.answerLogin({});
    TfrmFlowControl window(nullptr, services);
    ASSERT_TRUE(waitFor([&] { return !fake.camera().received(Kind::LoginRequest).empty(); }));
    // A second camera on the same host has another port, so comparing the address alone would not
    // be enough to drop its datagrams.
    testsupport::FakeCamera stranger;
    // Both datagrams would have an effect if they came from the right camera: this one reports the
    // usable version 3.2, and the next carries the code 3 of an accepted login.
    const auto status = testsupport::FakeCamera::reply(0x91, 8, 15, {{12, 3}, {13, 2}, {16, 50}});
    stranger.sendTo("127.0.0.1", window.udp->localPort(), status);
    const auto login = testsupport::FakeCamera::reply(0x89, 0, 0, {{18, 3}});
    stranger.sendTo("127.0.0.1", window.udp->localPort(), login);
    // Time for a wrong reaction to show, without which the two checks below would pass too early.
    platform::pumpFor(200);
    EXPECT_FALSE(window.btnOk->isEnabled());
    EXPECT_TRUE(fake.camera().received(Kind::CommandRequest, Cmd::StatusQuery).empty());
}
