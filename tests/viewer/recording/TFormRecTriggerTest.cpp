/*
 * Runs the alarm recording window against a fake camera on a loopback address and reads back the
 * file it leaves. The fixture creates the file, hands it to the window and passes alarm packets
 * from the shared listener on to it, as the main window would. Each test then changes what the
 * camera serves or what the services allow, waits in the event loop, and compares the window's
 * state, the camera's received requests and the file. Most waiting is done in shortened seconds,
 * set through a static of the window that the fixture puts back afterwards.
 */
#include <algorithm>
#include <memory>

#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "common/JpegHeaders.h"
#include "tests/support/AlarmCamera.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/recording/AlarmRecordingReadBack.h"
#include "tests/viewer/recording/RecordingFixtures.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/TFormRecTrigger.h"

using testsupport::AlarmCamera;
using testsupport::AlarmCameraSettings;
using testsupport::Bytes;
using viewer::recording::TFormRecTrigger;

namespace {

// Reads the time text at `at` and checks its form and that it lies between
// `from` and `to` (texts of this form sort as the times do).
std::string TimeWithin(const Bytes& file, size_t at, const std::string& from, const std::string& to)
{
    // The form is 4 digits and five groups of a dash and 2 digits, 4 + 5 * 3 = 19 characters. The
    // caller must have made sure that the file reaches that far.
    const std::string text(file.begin() + long(at), file.begin() + long(at) + 19);
    static const QRegularExpression form("^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}$");
    EXPECT_TRUE(form.match(QString::fromLatin1(text.c_str())).hasMatch()) << text;
    EXPECT_LE(from, text);
    EXPECT_LE(text, to);
    return text;
}

// The picture as the window must record it: the built-in header, then the
// payload of every fragment the camera sent, the last one's pad bytes with it.
Bytes AsRecorded(char sizeCode, int seed, uint8_t channel)
{
    const auto& header = common::BuiltInJpegHeader();
    Bytes picture(header.begin(), header.end());
    const auto picked = testsupport::EncodeCameraPicture(sizeCode, seed);
    // The first 12 bytes of a fragment come before its payload and are not recorded.
    for (const Bytes& fragment : testsupport::AlarmFragments(picked.Payload(), sizeCode, channel))
        picture.insert(picture.end(), fragment.begin() + 12, fragment.end());
    return picture;
}

// The finished file byte for byte: the header, each record with the picture
// the camera served, the end record, nothing after it. Times and the
// duration come from the clock, so they are read from the file and checked
// against the test's own clock; every other byte is compared.
void ExpectWholeRecords(const std::filesystem::path& path, AlarmCamera& camera, char sizeCode,
                        const std::string& from, const std::string& to, recordingtests::ExpectedHeader header,
                        int64_t secondsAtMost)
{
    const Bytes file = recordingtests::FileBytes(path);
    // The smallest finished file is the 168-byte header and the 64-byte end record. The check also
    // keeps the fixed offsets read below inside the file.
    ASSERT_GE(file.size(), 168u + 64u);
    // `header` is a copy, so the clock values can be filled in from the file and the whole 168
    // bytes compared at once.
    header.StartTime = TimeWithin(file, 65, from, to);
    header.EndTime = TimeWithin(file, 85, header.StartTime, to);
    // Lowest byte first: 2, 1, 0, 0 gives 2 + 256 = 258.
    header.Duration = uint32_t(file[105] | file[106] << 8 | file[107] << 16 | file[108] << 24);
    EXPECT_LE(int64_t(header.Duration), secondsAtMost);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 168), recordingtests::HeaderBytes(header));

    // Pictures the window dropped half-way leave gaps in what was served.
    std::vector<Bytes> served;
    // Rebuilds what the camera served, on the footing that its pictures use the seeds 0, 1, 2 and
    // so on in the order served.
    for (size_t seed = 0; seed < camera.picturesServed(); ++seed)
        served.push_back(AsRecorded(sizeCode, int(seed), header.Channel));
    // Moves only forward, past each match, so recorded pictures must come in the order served and
    // none can match twice. With 0 to 4 served, a file holding 0, 2, 3 passes and one holding 0,
    // 3, 2 fails.
    auto unmatched = served.begin();
    size_t offset = 168;
    for (uint32_t index = 0; index < header.Count; ++index) {
        ASSERT_LE(offset + 64, file.size()) << "record " << index;
        // The length comes from the file, but a wrong one still shows: the picture cut out with it
        // would match none that was served.
        const uint32_t length =
            uint32_t(file[offset + 12] | file[offset + 13] << 8 | file[offset + 14] << 16 | file[offset + 15] << 24);
        // Must come before the ranges below are built, since a damaged length would take them past
        // the end of the file.
        ASSERT_LE(offset + 64 + length, file.size()) << "record " << index;
        const std::string time = TimeWithin(file, offset + 17, header.StartTime, header.EndTime);
        // The expected record also holds the offset of the next one. For the first record, at 168,
        // with a picture of 5000 bytes, that is 168 + 64 + 5000 = 5232, the value `offset` takes
        // at the end of this round.
        EXPECT_EQ(Bytes(file.begin() + long(offset), file.begin() + long(offset) + 64),
                  recordingtests::PictureRecordBytes(header.Channel, index, uint32_t(offset), length,
                                                     uint8_t(sizeCode), time))
            << "record " << index;
        const Bytes picture(file.begin() + long(offset) + 64, file.begin() + long(offset) + 64 + length);
        unmatched = std::find(unmatched, served.end(), picture);
        ASSERT_NE(unmatched, served.end()) << "picture " << index << " is none the camera served, in order";
        ++unmatched;
        offset += 64 + length;
    }
    // Takes everything up to the end of the file, so a single byte after the end record fails too.
    EXPECT_EQ(Bytes(file.begin() + long(offset), file.end()),
              recordingtests::EndRecordBytes(header.Channel, header.EndTime));
}

// Owns the folder, the fake services and the window of one test. The window works with `services`
// by reference, so the destructor deletes it in its body, before the members go.
class RecTrigger : public ::testing::Test {
protected:
    RecTrigger()
    {
        // Seconds of 40 ms: the 25-second silences pass in one.
        TFormRecTrigger::SecondMs = 40;
        // So long, 4000 real seconds at 40 ms each, that the recording time ends a recording only
        // in tests that set a shorter one.
        services.RecordingTime = 100000;
        // The main window's part: alarm-channel traffic goes to the window.
        QObject::connect(&services.alarmListener, &platform::UdpSocket::dataReceived, [this](int, const QString&, int) {
            std::array<uint8_t, 992> buffer{};
            const size_t length = services.alarmListener.readBuffer(buffer.data(), buffer.size());
            // Packets can arrive before a window is opened or after one is deleted, hence the test
            // for null. Without bit 0x40 in the first byte a packet is dropped here.
            if (window && length > 0 && (buffer[0] & 0x40))
                window->HandlePacket(std::span<const uint8_t>(buffer.data(), length));
        });
    }
    ~RecTrigger() override
    {
        delete window;
        // The static outlives the fixture, so later tests in the same process would otherwise run
        // with short seconds.
        TFormRecTrigger::SecondMs = 1000;
    }

    // Creates the file first and moves it into the window, keeping only the path for reading back.
    // It overwrites `window` without deleting an earlier one, so a test that opens several must
    // delete each before the next call.
    TFormRecTrigger& open(AlarmCamera& camera, int slot = 0)
    {
        auto created = viewer::recording::CreateRecordingFile(dir.path(), "alarm", ".dat");
        EXPECT_TRUE(created.File) << created.Error;
        path = created.Path;
        window = new TFormRecTrigger(services, slot, QString::fromStdString(camera.camera().address()),
                                     camera.camera().port(), std::move(created.File), [this] { ++slotDone; });
        window->show();
        return *window;
    }
    // Runs the event loop while waiting, which the window's timers and sockets need. The count
    // rises through the callback that open() gives the window.
    bool waitDone(int ms = 10000)
    {
        return QTest::qWaitFor([&] { return slotDone > 0; }, ms);
    }

    testsupport::TempDir dir;
    testsupport::TestMainWindowServices services;
    TFormRecTrigger* window = nullptr;
    std::filesystem::path path;
    int slotDone = 0;
};

TEST_F(RecTrigger, RecordsPicturesUntilTheRecordingTimeAndFinishesTheFileOnce)
{
    // A name of 24 characters fills its field to the last byte, leaving no room for a terminator,
    // so reading it back must stop at the field's width.
    AlarmCamera camera("127.0.0.2", {.cameraName = std::string(24, 'N'), .publisherName = "Quay"});
    camera.set({.SizeCode = 'A', .Channel = 0});
    // 15 seconds of 40 ms are 0.6 real seconds.
    services.RecordingTime = 15;
    const std::string before = viewer::recording::TimeText(QDateTime::currentDateTime());
    QElapsedTimer elapsed;
    elapsed.start();
    TFormRecTrigger& w = open(camera);
    // The window holds the file with no sharing while it records.
    EXPECT_TRUE(platform::LockedFile::isHeldOpen(path));
    ASSERT_TRUE(waitDone());
    // Real seconds, rounded down. A duration counted in the shortened seconds would be about 15
    // and exceed this limit.
    const int64_t seconds = elapsed.elapsed() / 1000;
    const std::string after = viewer::recording::TimeText(QDateTime::currentDateTime());
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(services.slotsDone, 1);
    EXPECT_GT(w.PictureCount(), 0u);
    // Once by the timer, once by the close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.stops() == 2; }, 5000));
    for (const auto& stop : camera.camera().received(0x92, 5)) {
        EXPECT_EQ(stop.byte(0), 0x61);
        EXPECT_EQ(stop.byte(31), 1);
        EXPECT_EQ(stop.data.size(), 32u);
    }
    const auto requests = camera.camera().received(0x92, 0);
    ASSERT_FALSE(requests.empty());
    // Picture requests leave from the shared alarm listener, so the answers come back there and
    // reach the window through the fixture. The name queries below use the window's own socket.
    EXPECT_EQ(requests[0].fromPort, services.alarmListener.localPort());
    const auto queries = camera.camera().received(0x92, 7);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries[0].byte(5), 7);
    EXPECT_EQ(queries[0].fromPort, w.NMUDP->localPort());

    const auto back = alarmtests::ReadRecording(path);
    EXPECT_EQ(back.Header.Kind, 2);
    EXPECT_EQ(back.Header.Closed, 1);
    EXPECT_EQ(back.Header.CameraAddress, (std::array<uint8_t, 4>{127, 0, 0, 2}));
    EXPECT_EQ(back.Header.CameraPort, camera.camera().port());
    EXPECT_EQ(back.Header.CameraName, std::string(24, 'N'));
    EXPECT_EQ(back.Header.PublisherName, "Quay");
    // The window is only hidden when done, not deleted, so its count can still be compared with
    // the file's.
    EXPECT_EQ(back.Header.PictureCount, w.PictureCount());
    EXPECT_EQ(back.Records.size(), w.PictureCount());
    EXPECT_EQ(back.Decoded, static_cast<int>(w.PictureCount()));
    EXPECT_TRUE(back.EndRecord) << back.EndReason;
    for (size_t i = 0; i < back.Records.size(); ++i) {
        EXPECT_EQ(back.Records[i].Index, i);
        EXPECT_EQ(back.Records[i].SizeCode, 'A');
        EXPECT_EQ(back.Records[i].Channel, 0);
    }
    ExpectWholeRecords(path, camera, 'A', before, after,
                       {.Kind = 2, .Address = {127, 0, 0, 2}, .Port = uint32_t(camera.camera().port()),
                        .CameraName = std::string(24, 'N'), .PublisherName = "Quay", .Channel = 0,
                        .Count = w.PictureCount(), .Closed = 1},
                       seconds);

    // Channel byte 0 shows as channel 1.
    EXPECT_TRUE(w.EditMessage->text().startsWith("CH: 1 / Count: ")) << w.EditMessage->text().toStdString();
    EXPECT_TRUE(w.Image->toolTip().endsWith("Image Size : 320 x 240\nChannel: 1"));

    // A second close, as the main window's own close may do, changes nothing.
    const auto size = std::filesystem::file_size(path);
    // Tries both ways in, the widget's close and a direct FormClose. Another end record would make
    // the file longer, and another report would raise the counters.
    w.close();
    w.FormClose();
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(services.slotsDone, 1);
    EXPECT_EQ(slotDone, 1);
}

TEST_F(RecTrigger, TheCamerasEndReplyClosesWithoutAStopOfItsOwn)
{
    AlarmCamera camera("127.0.0.2");
    // With no pictures served, the file can only hold the header and the end record.
    camera.set({.ServePictures = false});
    open(camera);
    camera.sendEnd(services.alarmListener.localPort());
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(camera.camera().waitForRequests(1, 0x92, 5, 5000));
    // Leaves time for a second stop to arrive, which the count below would then show.
    QTest::qWait(100);
    EXPECT_EQ(camera.stops(), 1u);
    const auto back = alarmtests::ReadRecording(path);
    EXPECT_EQ(back.Header.Closed, 1);
    EXPECT_EQ(back.Header.PictureCount, 0u);
    EXPECT_TRUE(back.EndRecord);
    // 168 bytes of header and 64 of end record, with no picture between them.
    EXPECT_EQ(std::filesystem::file_size(path), 232u);
}

TEST_F(RecTrigger, TwoSilentStretchesEndTheRecordingAfterATimeOut)
{
    AlarmCamera camera("127.0.0.2");
    camera.set({.ServePictures = false});
    TFormRecTrigger& w = open(camera);
    // The first silent stretch only shows the message. The recording is still open at that point,
    // and only the next stretch ends it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.EditMessage->text() == "Time Out!"; }, 10000));
    EXPECT_EQ(slotDone, 0);
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.stops() == 2; }, 5000));
    // It kept asking for pictures all along.
    EXPECT_GT(camera.camera().received(0x92, 0).size(), 10u);
    EXPECT_EQ(alarmtests::ReadRecording(path).Header.PictureCount, 0u);
}

TEST_F(RecTrigger, APictureWithoutKnownSizeIsNeitherShownNorRecorded)
{
    AlarmCamera camera("127.0.0.2");
    camera.set({.SizeCode = '2'});
    TFormRecTrigger& w = open(camera);
    // Three served pictures give the window several chances to take a bad one before the good ones
    // start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.picturesServed() >= 3; }, 10000));
    EXPECT_FALSE(w.EditMessage->text().isEmpty());
    // Good pictures record again once they come.
    camera.set({.SizeCode = 'B', .Channel = 3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PictureCount() >= 2; }, 10000));
    // Bad pictures again, of another channel: the file keeps the channel
    // of the last picture recorded.
    camera.set({.SizeCode = '1', .Channel = 5});
    // Taken after the change of settings, so the three pictures awaited next are counted from
    // there.
    const size_t served = camera.picturesServed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.picturesServed() >= served + 3; }, 10000));
    w.close();
    const auto back = alarmtests::ReadRecording(path);
    // Pictures without a known size raise neither count, so window and file agree even though the
    // camera served more.
    EXPECT_EQ(back.Header.PictureCount, w.PictureCount());
    EXPECT_EQ(back.Decoded, static_cast<int>(w.PictureCount()));
    EXPECT_EQ(back.Header.Channel, 3);
    for (const auto& record : back.Records)
        EXPECT_EQ(record.Channel, 3);
    // Channel 3 shows as 4. The later pictures of channel 5 would have shown as 6, so they did not
    // touch the tip either.
    EXPECT_TRUE(w.Image->toolTip().endsWith("Channel: 4"));
}

TEST_F(RecTrigger, AFailedWriteIsShownAndTheFileEndsAfterTheLastWholePicture)
{
    AlarmCamera camera("127.0.0.2");
    camera.set({.SizeCode = 'A'});
    TFormRecTrigger& w = open(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PictureCount() >= 2; }, 10000));
    // Pictures are written as they are shown, so the file holds these now.
    const uint32_t whole = w.PictureCount();
    // 700 bytes more are too few for the next picture but enough for the 64-byte end record, which
    // close() writes while the limit still holds. A failed ASSERT leaves only the lambda, so the
    // old limit comes back in that case too.
    recordingtests::WithFileSizeLimit(std::filesystem::file_size(path) + 700, [&] {
        // Pictures go on being shown; the edit tells why they are not kept.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.EditMessage->text().startsWith("CH: "); }, 10000));
        // From here the window's count and the file's part: the first goes on with each picture
        // shown, the second must stay at `whole`.
        const uint32_t shown = w.PictureCount();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.PictureCount() > shown + 1; }, 10000));
        EXPECT_FALSE(w.EditMessage->text().startsWith("CH: "));
        w.close();
    });
    ASSERT_TRUE(camera.camera().waitForRequests(1, 0x92, 5, 5000));
    const auto back = alarmtests::ReadRecording(path);
    EXPECT_EQ(back.Header.Closed, 1);
    // Compared with the count from before the limit, not with the window's count, which has grown
    // since.
    EXPECT_EQ(back.Header.PictureCount, whole);
    EXPECT_EQ(back.Decoded, static_cast<int>(whole));
    EXPECT_TRUE(back.EndRecord) << back.EndReason;
}

TEST_F(RecTrigger, BelowTheDiskFloorTheRecordingStopsAndTheFileReadsBackWhole)
{
    AlarmCamera camera("127.0.0.2");
    camera.set({.SizeCode = 'A'});
    TFormRecTrigger& w = open(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PictureCount() >= 2; }, 10000));
    // The disk fills: its free space falls below the floor.
    services.RecordingDiskFloor = uint64_t{1} << 62;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.EditMessage->text().startsWith("Recording stopped: less than"); },
                                10000));
    // Taken once the message stands, when recording has stopped. Any picture kept after that would
    // make the file larger.
    const auto size = std::filesystem::file_size(path);
    // Pictures go on being shown; none of them is kept.
    const uint32_t shown = w.PictureCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PictureCount() > shown + 1; }, 10000));
    EXPECT_EQ(std::filesystem::file_size(path), size);
    w.close();
    const auto back = alarmtests::ReadRecording(path);
    EXPECT_EQ(back.Header.Closed, 1);
    EXPECT_GE(back.Header.PictureCount, 2u);
    // The window counted the pictures shown after the stop as well, so the file must hold fewer.
    EXPECT_LT(back.Header.PictureCount, w.PictureCount());
    EXPECT_EQ(back.Decoded, static_cast<int>(back.Header.PictureCount));
    EXPECT_TRUE(back.EndRecord) << back.EndReason;
}

TEST_F(RecTrigger, ACameraThatAnswersAtOnceIsAskedNoMoreOftenThanTheWindowPaces)
{
    // Paced so slowly that the window's silence watch times out first.
    TFormRecTrigger::MinRequestIntervalMs = 3600 * 1000;
    AlarmCamera camera("127.0.0.2");
    camera.set({.SizeCode = 'B'});
    TFormRecTrigger& w = open(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.EditMessage->text() == "Time Out!"; }, 10000));
    // The first picture came at once; the camera, which answers every
    // request, was asked no more.
    EXPECT_EQ(w.PictureCount(), 1u);
    EXPECT_EQ(camera.camera().received(0x92, 0).size(), 1u);
    // The fixture's destructor resets only SecondMs, so this static has to be put back here.
    TFormRecTrigger::MinRequestIntervalMs = 50;
}

TEST_F(RecTrigger, EachWindowGetsItsNamesWhileAnotherHoldsTheUsualPort)
{
    platform::UdpSocket holder;
    // Takes the port after the viewing port before the window opens, so the window must settle on
    // another one and still get its answers there.
    ASSERT_TRUE(holder.setLocalPort(static_cast<uint16_t>(services.ViewingPort() + 1)));
    AlarmCamera camera("127.0.0.2", {.cameraName = "Harbour", .publisherName = "Quay"});
    camera.set({.ServePictures = false});
    TFormRecTrigger& w = open(camera, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CameraName() == "Harbour" && w.PublisherName() == "Quay"; }, 10000));
    EXPECT_NE(w.NMUDP->localPort(), holder.localPort());
    // Once both came, the query stops.
    QTest::qWait(10 * TFormRecTrigger::SecondMs);
    const size_t queries = camera.camera().received(0x92, 7).size();
    QTest::qWait(5 * TFormRecTrigger::SecondMs);
    EXPECT_EQ(camera.camera().received(0x92, 7).size(), queries);
}

TEST_F(RecTrigger, EachSlotHasItsPlaceBesideTheMainWindow)
{
    services.window.setGeometry(400, 300, 320, 240);
    AlarmCamera camera("127.0.0.2");
    camera.set({.ServePictures = false});
    for (int slot = 0; slot < 4; ++slot) {
        TFormRecTrigger& w = open(camera, slot);
        // Wider than 187 where the font needs it for the status line.
        EXPECT_EQ(w.height(), 182);
        EXPECT_GE(w.width(), 187);
        const QRect m = services.window.frameGeometry();
        // Slots 0 and 1 stand to the right, 2 and 3 to the left, upper before lower. For a main
        // window without a frame at 400, 300 and 320 wide, and a recording window of 187 by 182,
        // right is 721, left 212, upper 333 and lower 516.
        const int right = m.left() + m.width() + 1, left = m.left() - (w.width() + 1);
        const int upper = m.top() + 33, lower = m.top() + w.height() + 34;
        const QPoint places[] = {{right, upper}, {right, lower}, {left, upper}, {left, lower}};
        EXPECT_EQ(w.pos(), places[slot]) << "slot " << slot;
        w.close();
        delete window;
        // Null until the next open(), so a packet that arrives in between is not handed to the
        // deleted window.
        window = nullptr;
    }
}

TEST_F(RecTrigger, RealSecondsEndToEnd)
{
    // Undoes the short seconds of the fixture, and must do so before the window opens and starts
    // its timers.
    TFormRecTrigger::SecondMs = 1000;
    AlarmCamera camera("127.0.0.2");
    services.RecordingTime = 2;
    TFormRecTrigger& w = open(camera);
    ASSERT_TRUE(waitDone(10000));
    const auto back = alarmtests::ReadRecording(path);
    EXPECT_EQ(back.Header.PictureCount, w.PictureCount());
    EXPECT_GT(w.PictureCount(), 0u);
    // Set to 2 seconds, yet 1 is accepted, since times in whole seconds can lose a part at either
    // end.
    EXPECT_GE(back.Header.DurationSeconds, 1u);
    // No settings were given to this camera, so this is the name it uses by default.
    EXPECT_EQ(back.Header.CameraName, "Fake camera");
}

}  // namespace
