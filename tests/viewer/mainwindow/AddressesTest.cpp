// Camera addresses in every written form, from the bookmark file to the
// socket: one reading, compared and sent canonically, and host names looked
// up without blocking the window.

#include <QAction>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "platform/ScreenCursor.h"
#include "tests/support/LivePictureSource.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/HostNames.h"

using testsupport::CameraProfile;
using testsupport::FakeCamera;
using testsupport::LivePictureSource;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;

namespace {

class Addresses : public testsupport::ViewerWithCameras {
protected:
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir())); }
    ~Addresses() override { HostNames::ForgetAll(); }

    static std::string site(const std::string& name, const std::string& ip, const std::string& port)
    {
        return "[" + name + "]\nIP=" + ip + "\nPort=" + port + "\n";
    }
    CameraListItem* rowOf(const QString& address) const
    {
        for (int i = 0; i < viewer->lvCam->RowCount(); ++i)
            if (viewer->lvCam->Row(i)->Address() == address)
                return viewer->lvCam->Row(i);
        return nullptr;
    }
    bool loggedIn(TformServer& w)
    {
        w.timerMsgTimer();
        w.timerMsgTimer();
        return QTest::qWaitFor([&] { return w.LoggedIn; }, 5000);
    }
};

TEST_F(Addresses, UnusableBookmarksNeverStopTheStartAndAddressesReadDecimal)
{
    // The camera the file means by 127.0.0.010, and the one an octal reading
    // would reach.
    FakeCamera camera("127.0.0.10");
    FakeCamera octal("127.0.0.8", camera.port());
    LivePictureSource source;
    source.Serve(camera);
    CameraProfile profile;
    profile.model = 0xA2;
    testsupport::ServeAsCamera(camera, profile);
    const std::string port = std::to_string(camera.port());
    env.dir.write("program/DATA/site.ini", site("a", "-0.1.2.3", port) + site("b", "127.0.0.010", port) +
                                               site("c", "127.0.0.10", "70000") +
                                               site("d", "camera.kestro.invalid", port));
    TformServer& w = start();
    w.ProgramFolder = env.programDir();
    ASSERT_EQ(w.lvCam->RowCount(), 4);
    // The polling asks the usable camera and gives the others up in time.
    for (int tick = 0; tick < 4; ++tick)
        w.TimerGetCameraNameTimer();
    CameraListItem* row = rowOf("127.0.0.010");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->text(CameraListItem::CameraNameColumn) == "Fake camera"; }, 5000));

    // Unusable rows say why and send nothing; the lists stay usable.
    struct Unusable {
        const char* address;
        QString says;
    };
    for (const Unusable& u : {Unusable{"-0.1.2.3", T(592) + "-0.1.2.3"},
                              Unusable{"camera.kestro.invalid", T(592) + "camera.kestro.invalid"},
                              Unusable{"127.0.0.10", T(593) + "70000"}}) {
        CameraListItem* unusable = rowOf(u.address);
        ASSERT_NE(unusable, nullptr) << u.address;
        click(w.lvCam, unusable);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.StatusText().contains(u.says); }, 5000))
            << u.address << ": " << w.StatusText().toStdString();
        EXPECT_EQ(w.ConnectedHost, "0") << u.address;
        EXPECT_TRUE(w.lvCam->isEnabled());
        EXPECT_FALSE(platform::HourglassCursorShown());
    }

    click(w.lvCam, row);
    ASSERT_TRUE(loggedIn(w));
    const uint32_t before = source.LastFrameId();
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= before + 3; }, 10000));
    EXPECT_TRUE(octal.received().empty());
    // Whatever happened, the file keeps every row as it was written.
    w.close();
    viewer.reset();
    const std::string saved = env.dir.read("program/DATA/site.ini");
    for (const char* kept : {"IP=-0.1.2.3", "IP=127.0.0.010", "Port=70000", "IP=camera.kestro.invalid"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;
}

TEST_F(Addresses, ACameraKnownByNameIsLookedUpWithoutBlockingAndOnlyOnce)
{
    FakeCamera camera("127.0.0.1");
    CameraProfile profile;
    profile.model = 0xA2;
    testsupport::ServeAsCamera(camera, profile);
    TformServer& w = start();
    auto* row = new CameraListItem("localhost", QString::number(camera.port()));
    w.lvCam->addTopLevelItem(row);
    click(w.lvCam, row);
    // The click returns at once and locks nothing; a second click of the
    // same row starts no second connection.
    EXPECT_TRUE(w.ConnectPending());
    EXPECT_TRUE(w.lvCam->isEnabled());
    EXPECT_TRUE(w.mmConnect->isEnabled());
    EXPECT_FALSE(platform::HourglassCursorShown());
    w.lvCamClick(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ConnectPending(); }, 10000));
    EXPECT_EQ(w.ConnectedHost, "localhost");
    ASSERT_TRUE(loggedIn(w));
    // One connect step: one name query, one login.
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::NameQuery).size(), 1u);
    EXPECT_EQ(camera.received(Kind::LoginRequest).size(), 1u);
}

}  // namespace
