#include <algorithm>
#include <chrono>
#include <thread>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/LivePictureSource.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/ScreenLayout.h"
#include "viewer/picture/DoubleSize.h"

using testsupport::Bytes;
using testsupport::CameraProfile;
using testsupport::FakeCamera;
using testsupport::LivePictureSource;
using viewer::mainwindow::CameraListItem;
using viewer::mainwindow::LayoutFor;
using viewer::mainwindow::TformServer;
using namespace viewer::link;

namespace {

std::span<const uint8_t> span(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

QImage shown(const QLabel* box)
{
    return box->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
}

class LivePicture : public testsupport::ViewerWithCameras {
protected:
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir())); }

    TformServer& startConnectedTo(FakeCamera& camera, uint8_t model, const QString& rowName = {})
    {
        TformServer& w = start();
        CameraProfile profile;
        profile.model = model;
        testsupport::ServeAsCamera(camera, profile);
        CameraListItem* row = addRow(w.lvCam, camera);
        row->setText(CameraListItem::CameraNameColumn, rowName);
        click(w.lvCam, row);
        w.timerMsgTimer();
        w.timerMsgTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.LoggedIn; }, 5000));
        return w;
    }
    // Hands one picture's fragments to the handler as if `host`:`port` sent them.
    void deliver(const std::vector<QByteArray>& fragments, const QString& host, int port)
    {
        for (const QByteArray& f : fragments) {
            viewer->SenderHost = host;
            viewer->SenderPort = port;
            viewer->HandleImageFragment(span(f));
        }
    }
    // Two cameras that stream: the first, "Camera One", connected; the
    // second, "Camera Two", listed as `secondRow`. The sources outlive the
    // cameras whose threads serve them.
    struct TwoCameras {
        LivePictureSource pictures;
        LivePictureSource otherPictures;
        FakeCamera first{"127.0.0.1"};
        FakeCamera second{"127.0.0.2"};
    };
    TformServer& startWithTwo(TwoCameras& cameras, CameraListItem*& secondRow)
    {
        cameras.pictures.Serve(cameras.first);
        TformServer& w = startConnectedTo(cameras.first, 0xA2, "Camera One");
        CameraProfile profile;
        profile.model = 0xA2;
        profile.cameraName = "Camera Two";
        testsupport::ServeAsCamera(cameras.second, profile);
        cameras.otherPictures.Serve(cameras.second);
        secondRow = addRow(w.lvCam, cameras.second);
        secondRow->setText(CameraListItem::CameraNameColumn, "Camera Two");
        return w;
    }
    // The viewer as connected to 127.0.0.1:`port`, without traffic.
    TformServer& startOffline(int port = 4000)
    {
        TformServer& w = start();
        w.ProgramFolder = env.programDir();
        w.ConnectedHost = "127.0.0.1";
        w.ConnectedPort = port;
        return w;
    }
};

}  // namespace

TEST_F(LivePicture, PicturesFlowOneByOneAndTheBoxShowsWhatTheDecoderMakesOfThem)
{
    LivePictureSource::Options options;
    options.Shuffle = true;  // fragments may arrive in any order
    // The source outlives the camera whose thread serves it.
    LivePictureSource source(options);
    FakeCamera camera;
    source.Serve(camera);
    TformServer& w = startConnectedTo(camera, 0xA2);

    // Each shown picture asks for the next: ten pictures need ten requests
    // after the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= 10; }, 10000));
    camera.clearScript();
    const uint32_t last = source.LastFrameId();
    // The request that follows the last picture tells it is complete; it
    // is shown soon after.
    ASSERT_TRUE(camera.waitForRequests(last + 1, Kind::CommandRequest, Cmd::NextPicture, 5000));
    const auto decoded = common::DecodeJpeg(source.JpegOf(last));
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(w.Image) == decoded.Image; }, 5000));
    // Nothing is left half collected on the window's own path either.
    EXPECT_TRUE(!w.PictureList || w.PictureList->Collecting() == 0u);
    EXPECT_EQ(w.Timer2->interval(), 800);
    EXPECT_TRUE(w.mmHalfSize->isChecked());
    EXPECT_FALSE(w.mmFullSize->isChecked());
    // One request per picture and none of the timer's: the pull never has
    // two pictures in flight.
    EXPECT_EQ(camera.received(Kind::CommandRequest, Cmd::NextPicture).size(), size_t(last) + 1);
}

TEST_F(LivePicture, AWindowThatFallsBehindHoldsTheCameraBackAndPicturesDoNotPileUp)
{
    LivePictureSource source;
    FakeCamera camera;
    source.Serve(camera);
    TformServer& w = startConnectedTo(camera, 0xA2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= 3; }, 10000));

    // The window's thread is busy elsewhere while the camera answers at
    // once: the reading thread asks for one more picture at most, not one
    // for each it finishes.
    const size_t before = camera.received(Kind::CommandRequest, Cmd::NextPicture).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const size_t during = camera.received(Kind::CommandRequest, Cmd::NextPicture).size() - before;
    EXPECT_LE(during, 2u);

    // Once the window shows again, the pictures it held back are asked for
    // and flow as before.
    const uint32_t from = source.LastFrameId();
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= from + 5; }, 10000));
    EXPECT_TRUE(w.LoggedIn);
}

TEST_F(LivePicture, AFragmentFromAnotherCameraIsDroppedUnansweredAndThePicturesGoOn)
{
    LivePictureSource source;
    FakeCamera camera;
    source.Serve(camera);
    TformServer& w = startConnectedTo(camera, 0xA2);
    FakeCamera stranger("127.0.0.2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= 2; }, 10000));

    // Whole pictures, with and without the alarm byte: a host the viewer
    // never chose gets nothing back, not even a logout.
    for (uint8_t alarm : {0, 1}) {
        for (const QByteArray& f : testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', 99),
                                                                   {.FrameId = 99, .AlarmByte = alarm}))
            toViewingPort(stranger, Bytes(f.begin(), f.end()));
    }
    syncAfter(stranger, false);
    QTest::qWait(100);
    EXPECT_TRUE(stranger.received().empty());
    EXPECT_EQ(w.ConnectedHost, "127.0.0.1");
    EXPECT_FALSE(w.AlarmMode);
    const uint32_t before = source.LastFrameId();
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.LastFrameId() >= before + 3; }, 10000));
    EXPECT_TRUE(w.LoggedIn);
}

TEST_F(LivePicture, TimeOutsSlowThePullAndPicturesSpeedItUpAgain)
{
    TformServer& w = startOffline();
    w.Timer2->setInterval(800);
    for (int i = 0; i < 3; ++i)
        w.Timer2Timer();
    EXPECT_EQ(w.Timer2->interval(), 1400);
    std::vector<int> intervals;
    for (uint32_t id = 1; id <= 4; ++id) {
        deliver(testsupport::CameraPictureDatagrams('A', id, int(id)), "127.0.0.1", 4000);
        intervals.push_back(w.Timer2->interval());
    }
    EXPECT_EQ(intervals, (std::vector<int>{1200, 1000, 800, 800}));
    EXPECT_TRUE(w.Timer2->isActive());
}

TEST_F(LivePicture, InterleavedPicturesShowTheOneThatCompletesAndDropTheOlder)
{
    TformServer& w = startOffline();
    const auto seven = testsupport::CameraPictureDatagrams('A', 7, 1);
    const auto eight = testsupport::CameraPictureDatagrams('A', 8, 2);
    deliver({seven[0], eight[0], seven[1]}, "127.0.0.1", 4000);
    deliver(std::vector<QByteArray>(eight.begin() + 1, eight.end()), "127.0.0.1", 4000);
    EXPECT_EQ(w.PictureList->Collecting(), 0u);
    EXPECT_EQ(shown(w.Image), common::DecodeJpeg(testsupport::EncodeCameraPicture('A', 2).Jpeg).Image);
    EXPECT_TRUE(w.Heartbeat);
}

TEST_F(LivePicture, MissingHeaderIsReportedOnceAndTheLoopGoesOn)
{
    TformServer& w = startOffline();
    std::filesystem::remove(env.programDir() / "JpgHeader.dat");
    env.script.answer(platform::Answer::Ok);
    FakeCamera watcher;  // where the next-picture requests go
    w.ConnectedPort = watcher.port();
    for (uint32_t id = 1; id <= 3; ++id)
        deliver(testsupport::CameraPictureDatagrams('A', id, 0), "127.0.0.1", 4000);
    ASSERT_EQ(env.script.messages().size(), 1);
    EXPECT_TRUE(env.script.messages().front().contains("JpgHeader.dat"));
    EXPECT_TRUE(watcher.waitForRequests(3, Kind::CommandRequest, Cmd::NextPicture, 5000));
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.PictureList->Collecting(), 0u);
    EXPECT_TRUE(w.Image->pixmap().isNull());

    // Older sizes have headers of their own and are still shown.
    deliver(testsupport::CameraPictureDatagrams('0', 4, 0), "127.0.0.1", 4000);
    EXPECT_FALSE(w.Image->pixmap().isNull());
    EXPECT_TRUE(w.mmFullSize->isChecked());
}

TEST_F(LivePicture, AnUndecodablePictureIsDroppedAndTheNextIsAskedFor)
{
    TformServer& w = startOffline();
    FakeCamera watcher;
    w.ConnectedPort = watcher.port();
    auto damaged = testsupport::CameraPictureDatagrams('A', 1, 0);
    damaged[1].replace(12, 4, QByteArray("\xFF\xD9\xFF\xD9", 4));
    deliver(damaged, "127.0.0.1", 4000);
    EXPECT_FALSE(w.Heartbeat);
    EXPECT_TRUE(w.Image->pixmap().isNull());
    EXPECT_TRUE(watcher.waitForRequests(1, Kind::CommandRequest, Cmd::NextPicture, 5000));
}

TEST_F(LivePicture, AStampedThirdGenerationPictureCarriesTimeAndTheListedName)
{
    TformServer& w = startOffline();
    CameraModel = 0xA5;
    // Same address, another port: not the sender's row.
    w.lvCam->addTopLevelItem(new CameraListItem("127.0.0.1", "4001", "Yard"));
    w.lvCam->addTopLevelItem(new CameraListItem("127.0.0.1", "4000", "Gate"));
    testsupport::StampFields stamp;
    deliver(testsupport::CameraPictureDatagrams('A', 1, 0, testsupport::MakeStamp(stamp)), "127.0.0.1", 4000);
    EXPECT_EQ(w.windowTitle(), "Gate");
    EXPECT_EQ(w.OverlayText, "2025/01/02 10:20:30 Name: Gate");
    const QImage plain = common::DecodeJpeg(testsupport::EncodeCameraPicture('A', 0).Jpeg).Image;
    const QImage withLine = shown(w.Image);
    // The line is drawn in the bottom twelve rows only.
    EXPECT_EQ(withLine.copy(0, 0, 320, 228), plain.copy(0, 0, 320, 228));
    EXPECT_NE(withLine, plain);

    CameraModel = 0xA1;
    deliver(testsupport::CameraPictureDatagrams('A', 2, 0, testsupport::MakeStamp(stamp)), "127.0.0.1", 4000);
    EXPECT_EQ(shown(w.Image), plain);
    CameraModel = 0;
}

TEST_F(LivePicture, ThePictureAfterASizeCommandIsSkipped)
{
    TformServer& w = startOffline();
    w.SkipNextPicture = true;
    deliver(testsupport::CameraPictureDatagrams('A', 1, 0), "127.0.0.1", 4000);
    EXPECT_TRUE(w.Image->pixmap().isNull());
    EXPECT_FALSE(w.SkipNextPicture);
    deliver(testsupport::CameraPictureDatagrams('A', 2, 0), "127.0.0.1", 4000);
    EXPECT_FALSE(w.Image->pixmap().isNull());
}

TEST(ScreenLayoutTable, RowsForEachSizeAndScreenSize)
{
    struct Case {
        bool normal;
        char code;
        bool extra;
        QSize form;
        QRect image;
        int status;
        bool moved;
    };
    const Case cases[] = {
        {true, '0', true, {410, 550}, {0, 0, 320, 240}, 226, false},
        {true, 'A', false, {328, 550}, {0, 0, 320, 240}, 226, false},
        {true, '1', false, {328, 550}, {80, 60, 160, 120}, 226, false},
        {true, '2', false, {328, 550}, {100, 72, 120, 96}, 226, false},
        {true, '@', false, {648, 770}, {0, 0, 640, 480}, 560, true},
        {false, 'A', false, {648, 770}, {0, 0, 640, 480}, 560, true},
        {false, 'B', false, {328, 550}, {0, 0, 320, 240}, 226, false},
        {false, '2', true, {410, 495}, {40, 24, 240, 192}, 226, false},
        {false, '@', false, {648, 770}, {0, 0, 640, 480}, 226, true},
    };
    for (const Case& c : cases) {
        const auto layout = LayoutFor(c.normal, c.code, c.extra);
        ASSERT_TRUE(layout) << c.code;
        EXPECT_EQ(layout->Form, c.form) << c.code << c.normal;
        EXPECT_EQ(layout->Image, c.image) << c.code << c.normal;
        EXPECT_EQ(layout->StatusPanel, c.status) << c.code << c.normal;
        EXPECT_EQ(layout->Moved, c.moved) << c.code << c.normal;
    }
    EXPECT_FALSE(LayoutFor(true, 'C', false));
}

TEST_F(LivePicture, X2DoublesASmallPictureAndX1ReturnsIt)
{
    TformServer& w = startOffline();
    w.show();
    auto painted = [&] { return w.Image->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Before any picture the box shows the black panel.
    const QImage empty = painted();
    EXPECT_EQ(empty.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(empty.pixel(empty.width() - 1, empty.height() - 1), qRgb(0, 0, 0));

    deliver(testsupport::CameraPictureDatagrams('B', 1, 0), "127.0.0.1", 4000);
    EXPECT_EQ(w.Image->geometry(), QRect(80, 60, 160, 120));
    const QImage picture = w.Image->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted(), picture);
    w.tbDouble->click();
    EXPECT_EQ(w.Image->geometry(), QRect(0, 0, 320, 240));
    EXPECT_EQ(w.frameGeometry().height(), 550);
    QImage doubled;
    ASSERT_TRUE(viewer::picture::DoubleSize(picture, doubled));
    EXPECT_EQ(painted(), doubled);
    w.mmScreenSizeClick(0);
    EXPECT_EQ(w.Image->geometry(), QRect(80, 60, 160, 120));
    EXPECT_EQ(painted(), picture);
    EXPECT_TRUE(w.mmNormal->isChecked());
    EXPECT_FALSE(w.mmDouble->isChecked());
}

TEST_F(LivePicture, TheFourChannelViewFillsItsPanelsAndStepsThroughTheChannels)
{
    TformServer& w = startOffline();
    FakeCamera server;
    w.ConnectedPort = server.port();
    w.FourChannelServer = true;
    w.show();
    const int height = w.height();
    w.miFourChannel->trigger();
    ASSERT_TRUE(w.FourChannelView);
    EXPECT_TRUE(w.pnlViewPanel->isVisible());
    EXPECT_FALSE(w.tbNormal->isEnabled());

    testsupport::StampFields stamp;
    stamp.ChannelByte = 1;  // channel 2
    deliver(testsupport::CameraPictureDatagrams('B', 1, 0, testsupport::MakeStamp(stamp)), "127.0.0.1", 4000);
    ASSERT_FALSE(w.imgChannelTwo->pixmap().isNull());
    EXPECT_TRUE(w.imgChannelOne->pixmap().isNull());
    // The box paints the half-size picture doubled to fill it.
    const QImage picture = w.imgChannelTwo->pixmap().toImage();
    ASSERT_EQ(2 * picture.size(), w.imgChannelTwo->size());
    QImage doubled;
    ASSERT_TRUE(viewer::picture::DoubleSize(picture, doubled));
    EXPECT_EQ(w.imgChannelTwo->grab().toImage().convertToFormat(QImage::Format_RGB32), doubled);
    EXPECT_TRUE(w.timerChangeChannel->isActive());
    ASSERT_TRUE(server.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelSelect, 5000));
    EXPECT_EQ(server.received(Kind::CommandRequest, Cmd::ChannelSelect).front().byte(15), 0);
    // A picture without a fresh stamp goes nowhere.
    w.imgChannelTwo->clear();
    deliver(testsupport::CameraPictureDatagrams('B', 2, 0), "127.0.0.1", 4000);
    EXPECT_TRUE(w.imgChannelTwo->pixmap().isNull());

    // A full-size picture goes to the hidden main box and starts the size
    // cycle until the server takes size "1".
    deliver(testsupport::CameraPictureDatagrams('@', 3, 0), "127.0.0.1", 4000);
    EXPECT_FALSE(w.Image->pixmap().isNull());
    EXPECT_TRUE(w.timerChgImgSize->isActive());
    ASSERT_TRUE(server.waitForRequests(2, Kind::CommandRequest, Cmd::PictureSize, 5000));
    EXPECT_EQ(server.received(Kind::CommandRequest, Cmd::PictureSize).front().byte(4), '1');
    EXPECT_EQ(w.RequestedSizeCode, '1');

    w.miOneChannel->trigger();
    EXPECT_FALSE(w.FourChannelView);
    EXPECT_FALSE(w.timerChangeChannel->isActive());
    EXPECT_TRUE(w.tbNormal->isEnabled());
    EXPECT_EQ(w.height(), height + 20);
}

namespace {

TEST_F(LivePicture, TheFourChannelViewStepsOnWhilePicturesComeFasterThanItsTimer)
{
    TformServer& w = startOffline();
    FakeCamera server;
    w.ConnectedPort = server.port();
    w.FourChannelServer = true;
    w.show();
    w.miFourChannel->trigger();
    // A picture every 20 ms, each stamped with the channel it shows: the
    // 50 ms channel timer must still fire.
    testsupport::StampFields stamp;
    stamp.ChannelByte = 0;
    QSignalSpy ticks(w.timerChangeChannel, &QTimer::timeout);
    for (uint32_t id = 1; id <= 15; ++id) {
        deliver(testsupport::CameraPictureDatagrams('B', id, 0, testsupport::MakeStamp(stamp)), "127.0.0.1", 4000);
        QTest::qWait(20);
    }
    EXPECT_GT(ticks.count(), 0);
    EXPECT_TRUE(server.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelSelect, 1000));
}

TEST_F(LivePicture, LeavingTheFourChannelViewStopsItsTimersAndChoosingACameraLeavesIt)
{
    TformServer& w = startOffline();
    w.FourChannelServer = true;
    w.show();
    w.miViewModelForVormis->setEnabled(true);
    w.miFourChannel->trigger();
    // A full-size picture starts the size cycle before the server took size "1".
    deliver(testsupport::CameraPictureDatagrams('@', 1, 0), "127.0.0.1", 4000);
    ASSERT_TRUE(w.timerChgImgSize->isActive());
    w.miOneChannel->trigger();
    EXPECT_FALSE(w.timerChgImgSize->isActive());
    EXPECT_FALSE(w.timerChangeChannel->isActive());

    // Choosing a camera in the list returns to one channel first.
    w.miFourChannel->trigger();
    deliver(testsupport::CameraPictureDatagrams('@', 2, 0), "127.0.0.1", 4000);
    FakeCamera other("127.0.0.2");
    CameraListItem* row = addRow(w.lvCam, other);
    click(w.lvCam, row);
    EXPECT_FALSE(w.FourChannelView);
    EXPECT_TRUE(w.miOneChannel->isChecked());
    EXPECT_TRUE(w.Image->isVisible());
    EXPECT_FALSE(w.pnlViewPanel->isVisible());
    EXPECT_TRUE(w.tbNormal->isEnabled());
    EXPECT_FALSE(w.timerChgImgSize->isActive());
    EXPECT_FALSE(w.timerChangeChannel->isActive());
    EXPECT_FALSE(w.miViewModelForVormis->isEnabled());
}

}  // namespace

// ------------------------------------------------- the reading threads

namespace {

// Records every caption the window takes: each shown picture names its
// sender's row in the caption, so a caption of the camera left behind
// after the one chosen shows a picture of the wrong camera.
struct Captions {
    explicit Captions(TformServer& w)
    {
        QObject::connect(&w, &QWidget::windowTitleChanged, &w, [this](const QString& t) { seen.push_back(t); });
    }
    // Every caption from the first `caption` on is that one.
    bool onlyFrom(const QString& caption) const
    {
        const auto it = std::find(seen.begin(), seen.end(), caption);
        return it != seen.end() && std::all_of(it, seen.end(), [&](const QString& t) { return t == caption; });
    }
    std::vector<QString> seen;
};

}  // namespace

TEST_F(LivePicture, AfterASwitchNoPictureOfTheCameraLeftIsShownAndItsFragmentsAreNotCollected)
{
    TwoCameras cameras;
    auto& [pictures, otherPictures, first, second] = cameras;
    CameraListItem* row = nullptr;
    TformServer& w = startWithTwo(cameras, row);
    // The rows keep the names given: the cameras' own names are not asked.
    w.TimerGetCameraName->stop();
    w.timerSearchName->stop();
    Captions captions(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.LastFrameId() >= 5; }, 10000));

    // The first camera is streaming, fragments on the way, when the user
    // chooses the second.
    click(w.lvCam, row);
    w.timerMsgTimer();
    w.timerMsgTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherPictures.LastFrameId() >= 5; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowTitle() == "Camera Two"; }, 5000));
    first.clearScript();
    first.clearReceived();

    // Whole pictures of the camera left behind, unasked: they are a
    // stranger's now, and nothing completes them into a picture (a finished
    // picture would be answered with a request).
    for (uint32_t id = 500; id < 505; ++id)
        for (const QByteArray& f :
             testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', 7), {.FrameId = id}))
            toViewingPort(first, Bytes(f.begin(), f.end()));
    syncAfter(first, false);
    const uint32_t before = otherPictures.LastFrameId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherPictures.LastFrameId() >= before + 5; }, 10000));
    EXPECT_TRUE(captions.onlyFrom("Camera Two"));
    EXPECT_TRUE(first.received(Kind::CommandRequest, Cmd::NextPicture).empty());
    EXPECT_EQ(w.windowTitle(), "Camera Two");
}

TEST_F(LivePicture, TheReadingThreadsStopAndStartWithEveryChangeOfTheView)
{
    TwoCameras cameras;
    auto& [pictures, otherPictures, first, second] = cameras;
    CameraListItem* secondRow = nullptr;
    TformServer& w = startWithTwo(cameras, secondRow);
    CameraListItem* rows[2] = {w.lvCam->Row(0), secondRow};
    LivePictureSource* sources[2] = {&pictures, &otherPictures};
    const auto flowing = [&](int camera) {
        const uint32_t from = sources[camera]->LastFrameId();
        return QTest::qWaitFor([&] { return sources[camera]->LastFrameId() >= from + 3; }, 10000);
    };

    for (int round = 0; round < 3; ++round) {
        const int camera = (round + 1) % 2;
        click(w.lvCam, rows[camera]);
        w.timerMsgTimer();
        w.timerMsgTimer();
        ASSERT_TRUE(flowing(camera)) << round;
        w.miFourChannel->trigger();
        ASSERT_TRUE(flowing(camera)) << round;
        w.miOneChannel->trigger();
        w.tbDouble->click();
        ASSERT_TRUE(flowing(camera)) << round;
        w.tbNormal->click();
        w.mmDisconnectClick();
        EXPECT_FALSE(w.LoggedIn);
    }
    // The window goes while a camera streams: its threads end with it.
    click(w.lvCam, rows[0]);
    w.timerMsgTimer();
    w.timerMsgTimer();
    ASSERT_TRUE(flowing(0));
    viewer.reset();
}
