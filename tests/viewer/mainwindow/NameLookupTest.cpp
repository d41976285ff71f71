// Cameras known by host name in the real main window, against a name
// server of the test's own that is slow, fails or changes its answer: no
// lookup locks the lists, a moved name is followed, the polling waits for
// slow names, and a row that cannot be used leaves nothing connected.

#include <QAction>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "platform/ScreenCursor.h"
#include "tests/support/TestNameServer.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/HostNames.h"
#include "viewer/mainwindow/NamePolling.h"

using testsupport::CameraProfile;
using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;

namespace {

class NameLookups : public testsupport::ViewerWithCameras {
protected:
    void SetUp() override
    {
        HostNames::ForgetAll();
        ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir()));
    }
    ~NameLookups() override
    {
        viewer.reset();
        HostNames::ForgetAll();
    }

    static void serve(FakeCamera& camera, const char* name = "Fake camera")
    {
        CameraProfile profile;
        profile.model = 0xA2;
        profile.cameraName = name;
        testsupport::ServeAsCamera(camera, profile);
    }
    CameraListItem* addNamed(const QString& host, int port)
    {
        auto* row = new CameraListItem(host, QString::number(port));
        viewer->lvCam->addTopLevelItem(row);
        return row;
    }
    bool loggedInTo(TformServer& w, FakeCamera& camera)
    {
        w.timerMsgTimer();
        w.timerMsgTimer();
        return QTest::qWaitFor([&] { return w.LoggedIn && !camera.received(Kind::LoginRequest).empty(); }, 5000);
    }
    // Nothing is locked while a name is looked up.
    static void expectUsable(TformServer& w)
    {
        EXPECT_TRUE(w.lvCam->isEnabled());
        EXPECT_TRUE(w.lvResult->isEnabled());
        EXPECT_TRUE(w.mmConnect->isEnabled());
        EXPECT_FALSE(platform::HourglassCursorShown());
    }

    testsupport::TestNameServer names;
};

TEST_F(NameLookups, ASlowNameLocksNothingAndAnotherChoiceEscapeOrDisconnectDropIt)
{
    FakeCamera slow("127.0.3.5");
    FakeCamera other("127.0.3.6");
    serve(slow);
    serve(other);
    names.answer("slow.test", "127.0.3.5");
    names.hold("slow.test");
    TformServer& w = start();
    CameraListItem* slowRow = addNamed("slow.test", slow.port());
    CameraListItem* otherRow = addRow(w.lvCam, other);

    click(w.lvCam, slowRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return names.waiting() == 1; }, 5000));
    EXPECT_TRUE(w.ConnectPending());
    EXPECT_EQ(w.StatusText(), T(591) + "slow.test");
    EXPECT_TRUE(slowRow->font(CameraListItem::AddressColumn).italic());
    EXPECT_FALSE(otherRow->font(CameraListItem::AddressColumn).italic());
    expectUsable(w);

    // Another row wins at once.
    click(w.lvCam, otherRow);
    EXPECT_FALSE(w.ConnectPending());
    EXPECT_FALSE(slowRow->font(CameraListItem::AddressColumn).italic());
    ASSERT_TRUE(loggedInTo(w, other));
    names.release("slow.test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HostNames::Running("slow.test"); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(w.ConnectedHost, QString::fromStdString(other.address()));
    EXPECT_TRUE(slow.received().empty());

    // Escape and Disconnect drop a wait too; the camera watched before was
    // left when the slow row was chosen.
    names.hold("slow.test");
    HostNames::ForgetAll();
    for (int way = 0; way < 2; ++way) {
        click(w.lvCam, slowRow);
        ASSERT_TRUE(w.ConnectPending()) << way;
        if (way == 0)
            w.lvCamKeyUp(Qt::Key_Escape);
        else
            w.tbDisconnectClick();
        EXPECT_FALSE(w.ConnectPending()) << way;
        EXPECT_EQ(w.ConnectedHost, "0") << way;
        EXPECT_TRUE(w.StatusText().isEmpty()) << w.StatusText().toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.received(Kind::LogoutRequest).size() == 1u; }, 5000));
    names.release("slow.test");
    QTest::qWait(100);
    EXPECT_TRUE(slow.received().empty());
    EXPECT_EQ(w.ConnectedHost, "0");

    // A failure does not write over a newer message, and it is remembered:
    // the next click does not wait for the server again.
    names.fail("slow.test");
    names.hold("slow.test");
    const int asked = names.asked("slow.test");
    click(w.lvCam, slowRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return names.waiting() == 1; }, 5000));
    w.SetStatusText("Newer");
    names.release("slow.test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ConnectPending(); }, 5000));
    EXPECT_EQ(w.StatusText(), "Newer");
    click(w.lvCam, slowRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.StatusText() == T(592) + "slow.test"; }, 5000));
    EXPECT_EQ(names.asked("slow.test"), asked + 1);
    EXPECT_EQ(w.ConnectedHost, "0");
}

TEST_F(NameLookups, AMovedNameIsReachedOnTheNextConnect)
{
    FakeCamera before("127.0.3.5");
    FakeCamera after("127.0.3.7", before.port());
    serve(before, "Before");
    serve(after, "After");
    names.answer("cam.test", "127.0.3.5");
    TformServer& w = start();
    CameraListItem* row = addNamed("cam.test.", before.port());  // written with the root's dot

    click(w.lvCam, row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ConnectPending(); }, 5000));
    ASSERT_TRUE(loggedInTo(w, before));
    // After Disconnect a click on the same row connects again.
    w.tbDisconnectClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return before.received(Kind::LogoutRequest).size() == 1u; }, 5000));

    names.answer("cam.test", "127.0.3.7");
    click(w.lvCam, row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ConnectPending(); }, 5000));
    ASSERT_TRUE(loggedInTo(w, after));
    EXPECT_EQ(before.received(Kind::LoginRequest).size(), 1u);
    EXPECT_EQ(names.asked("cam.test"), 2);
}

TEST_F(NameLookups, PollingWaitsForASlowNameAndCountsOnlyQueriesSent)
{
    FakeCamera slow("127.0.3.5");
    FakeCamera quick("127.0.3.6");
    serve(slow, "Slow");
    serve(quick, "Quick");
    names.answer("slow.test", "127.0.3.5");
    names.hold("slow.test");
    names.fail("gone.test");
    const auto site = [](const std::string& name, const std::string& ip, int port) {
        return "[" + name + "]\nIP=" + ip + "\nPort=" + std::to_string(port) + "\n";
    };
    env.dir.write("program/DATA/site.ini", site("a", "slow.test", slow.port()) + site("b", quick.address(), quick.port()) +
                                               site("c", "gone.test", quick.port()));
    TformServer& w = start();
    w.TimerGetCameraName->stop();
    w.SetStatusText("Reading");
    ASSERT_EQ(w.lvCam->RowCount(), 3);
    const auto named = [&](int i) { return w.lvCam->Row(i)->text(CameraListItem::CameraNameColumn); };

    // The quick camera answers and the gone name is given up, while the
    // slow one waits for its name without a try counted.
    for (int tick = 0; tick < 20 && named(2) != T(152); ++tick) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !HostNames::Running("gone.test"); }, 5000));
        w.TimerGetCameraNameTimer();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(1) == "Quick"; }, 5000));
    EXPECT_EQ(named(2), T(152));
    EXPECT_EQ(named(0), T(548));
    EXPECT_EQ(w.Polling().BookmarkPolls[0].Tries, 0);
    EXPECT_TRUE(slow.received().empty());
    // Lookups in the background never write over the status text.
    EXPECT_EQ(w.StatusText(), "Reading");

    names.release("slow.test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HostNames::Running("slow.test"); }, 5000));
    w.TimerGetCameraNameTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(0) == "Slow"; }, 5000));
    EXPECT_EQ(slow.received(Kind::CommandRequest, Cmd::NameQuery).size(), 1u);
    EXPECT_EQ(w.StatusText(), "Reading");
}

TEST_F(NameLookups, ABrokenRowLeavesTheWatchedCameraWithItsLogoutAndNothingToLaunch)
{
    FakeCamera watched("127.0.3.5");
    serve(watched);
    TformServer& w = start();
    CameraListItem* row = addRow(w.lvCam, watched);
    struct Broken {
        const char* host;
        int port;
        QString says;
    };
    // The language texts of the test environment name their number.
    const Broken cases[] = {{"::1", 0, T(593) + "0"}, {"::1", 80, T(592) + "::1"}, {"-0.1.2.3", 80, T(592) + "-0.1.2.3"}};
    size_t logouts = 0;
    for (const Broken& b : cases) {
        click(w.lvCam, row);
        ASSERT_TRUE(loggedInTo(w, watched)) << b.host;
        CameraListItem* broken = addNamed(b.host, b.port);
        click(w.lvCam, broken);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.StatusText() == b.says; }, 5000)) << w.StatusText().toStdString();
        ++logouts;
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched.received(Kind::LogoutRequest).size() == logouts; }, 5000))
            << b.host;
        EXPECT_EQ(w.ConnectedHost, "0");
        EXPECT_FALSE(w.LoggedIn);
        EXPECT_FALSE(w.timerMsg->isActive());
        EXPECT_FALSE(w.Timer2->isActive());
        // The launchers act on the connected camera: there is none.
        env.script.answer(platform::Answer::Ok);
        w.mmFlowControlClick();
        EXPECT_EQ(env.script.messages().back(), T(160));
        const size_t prompts = env.script.prompts().size();
        w.mmCameraSettingClick();
        EXPECT_EQ(env.script.prompts().size(), prompts);
        delete broken;
    }
}

}  // namespace
