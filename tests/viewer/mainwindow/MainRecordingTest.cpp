/*
 * Drives the viewer's recording flow inside the test process and checks the files it leaves on
 * disk. A local UDP socket plays the camera: pictures are handed to the window as fragments, and
 * the commands the window sends are read back from the socket. Timer handlers are called by hand,
 * so delays and countdowns pass without waiting. Button presses and expired countdowns mostly take
 * effect when the next fragment arrives, so the tests deliver another picture before they look at
 * the result. Some state is global to the viewer, and the fixture puts it back after each test.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "platform/LockedFile.h"

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "platform/AviCodecs.h"
#include "platform/FolderWidgets.h"
#include "tests/support/AviProbe.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/MainRecording.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TdlgSelectDir.h"
#include "viewer/recording/TfrmWarnDivX.h"

using viewer::mainwindow::MainRecordingFile;
using viewer::mainwindow::TformServer;
namespace rec = viewer::recording;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so the paths are sorted to give the same result on each
// run. A missing folder makes the iterator throw.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every picture of an image data file, decoded; fails on a damaged record.
std::vector<rec::ImageDataRecordHeader> readBack(const fs::path& file)
{
    std::vector<rec::ImageDataRecordHeader> out;
    auto source = rec::FileSource::Open(file);
    EXPECT_TRUE(source);
    // EXPECT_TRUE lets the function run on, so it has to leave here before the empty source is
    // dereferenced.
    if (!source)
        return out;
    rec::ImageDataReader reader(*source, rec::ImageDataLayout::Records);
    EXPECT_TRUE(reader.HasHeader());
    while (auto record = reader.Next()) {
        const auto jpeg = reader.ReadPicture(*record);
        EXPECT_TRUE(jpeg);
        if (jpeg) {
            EXPECT_TRUE(common::DecodeJpeg(QByteArray(reinterpret_cast<const char*>(jpeg->data()),
                                                      qsizetype(jpeg->size())))
                            .ok());
        }
        out.push_back(record->Header);
    }
    // The loop ends whenever Next gives no record, so the empty reason is what tells a full read
    // from one that broke off.
    EXPECT_EQ(reader.EndReason(), "");
    return out;
}

TEST(MainRecordingRules, PeriodsDelaysAndCountdownsStayInRange)
{
    const std::vector<std::pair<char, int>> periods{{'@', 250}, {'0', 140}, {'A', 140}, {'1', 120},
                                                    {'B', 120}, {'2', 100}, {'?', 140}, {0, 140}};
    // The codes '?' and 0 expect 140, the same period as '0' and 'A'. The 250 ms of '@' are the 4
    // frames per second that the AVI test finds in its file.
    for (const auto& [code, ms] : periods)
        EXPECT_EQ(viewer::mainwindow::AviFramePeriod(code), ms) << code;
    EXPECT_EQ(viewer::mainwindow::RecordDelay(7), 7);
    EXPECT_EQ(viewer::mainwindow::RecordDelay(70000), 65535);  // not wrapped to 4464
    // A delay is held within 0 to 65535, so a negative one becomes 0 instead of a large unsigned
    // number.
    EXPECT_EQ(viewer::mainwindow::RecordDelay(-3), 0);
    // The countdown is ten times the recording time. For INT32_MAX the result is 214748364 * 10 =
    // 2147483640, the largest multiple of ten that a signed 32-bit value can hold.
    EXPECT_EQ(viewer::mainwindow::RecordCountdownFor(30), 300);
    EXPECT_EQ(viewer::mainwindow::RecordCountdownFor(INT32_MAX), 2147483640);
}

TEST(MainRecordingFileTest, TwoRecordingsOfOneSecondGetTwoFilesAndAMissingFolderFails)
{
    testsupport::TempDir dir;
    // Both files are opened with the same moment, folder and size code, so a name made from these
    // alone would clash.
    const QDateTime now = QDateTime::currentDateTime();
    MainRecordingFile first, second;
    ASSERT_TRUE(first.Open(dir.path(), now, false, 'A'));
    ASSERT_TRUE(second.Open(dir.path(), now, false, 'A'));
    EXPECT_NE(first.Path(), second.Path());
    const auto picture = testsupport::EncodeCameraPicture('A');
    EXPECT_TRUE(first.StorePicture(3, 'A', QTime(13, 4, 5), picture.Jpeg));
    first.Close();
    // A second Close has to be harmless: the file is read back after it and must still hold its
    // one record.
    first.Close();
    const auto records = readBack(first.Path());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Delay, 3);
    EXPECT_EQ(records[0].SizeCode, 'A');
    EXPECT_EQ(records[0].Minute, 4);

    MainRecordingFile missing;
    EXPECT_FALSE(missing.Open(dir.path() / "gone", now, false, 'A'));
    EXPECT_TRUE(missing.Failed());
    EXPECT_TRUE(missing.IsOpen());  // the flow runs on and closes it normally
    // After a failed Open the calls stay allowed, but a picture is refused and not counted as
    // stored.
    EXPECT_FALSE(missing.StorePicture(0, 'A', QTime(1, 2, 3), picture.Jpeg));
    EXPECT_EQ(missing.Stored(), 0u);
}

// Fixture with a window whose camera is a socket of the test. Tests call startOffline first, then
// deliverPicture to move the flow on, and received to see what the window sent to the camera.
class MainRecording : public testsupport::ViewerWithCameras {
protected:
    // The wait after a stop is cut to 50 ms so that the tests stay quick. StopWaitMs is static, so
    // the value holds for any window until it is set again.
    MainRecording()
    {
        TformServer::StopWaitMs = 50;
        viewer::mainwindow::dlgMotionWarn = &warning;
    }
    // The global pointer refers to a member of this fixture, so it is cleared here, before that
    // member is destroyed. CameraModel is reset because an alarm of the 0xA5 model changes it, and
    // a later test would start with that value.
    ~MainRecording() override
    {
        TformServer::StopWaitMs = 5000;
        viewer::mainwindow::dlgMotionWarn = nullptr;
        viewer::link::CameraModel = 0;
    }
    viewer::mainwindow::TdlgMotionWarn warning;
    // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow; a
    // fatal failure in SetUp also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(env.programDir())); }

    // Settings that a test wants to be read at the start have to be written before this call. Port
    // 0 lets the system pick a free port, which then becomes ConnectedPort so that commands for
    // the camera arrive at the socket. EXPECT_TRUE is used because ASSERT_TRUE cannot return from
    // a function with a result.
    TformServer& startOffline()
    {
        EXPECT_TRUE(camera.bind(QHostAddress::LocalHost, 0));
        TformServer& w = start();
        w.ProgramFolder = env.programDir();
        w.RecordFolder = records;
        fs::create_directories(records);
        w.ConnectedHost = "127.0.0.1";
        w.ConnectedPort = camera.localPort();
        return w;
    }
    // Bypasses the network and calls the fragment handler directly, so the effects are there when
    // it returns. The sender fields are filled in first because no datagram was received that
    // could supply them. An alarmByte of 0 is an ordinary picture, 1 an alarm, and 0xA5 an alarm
    // that also sets the camera model.
    void deliverPicture(uint8_t alarmByte, uint32_t id, char sizeCode = 'A')
    {
        const auto fragments = testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture(sizeCode, int(id)),
                                                               {.FrameId = id, .AlarmByte = alarmByte});
        for (const QByteArray& f : fragments) {
            viewer->SenderHost = "127.0.0.1";
            viewer->SenderPort = camera.localPort();
            viewer->HandleImageFragment(
                {reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size())});
        }
    }
    // Waits 20 ms with the event loop running, then empties the socket. A call whose result is
    // dropped therefore discards the earlier commands, so that the next call returns just the
    // newer ones.
    std::vector<QByteArray> received()
    {
        std::vector<QByteArray> out;
        QTest::qWait(20);
        while (camera.hasPendingDatagrams()) {
            QByteArray d(int(camera.pendingDatagramSize()), 0);
            camera.readDatagram(d.data(), d.size());
            out.push_back(d);
        }
        return out;
    }
    // The casts matter where char is signed: the byte 0x92 would then read as -110 and never equal
    // 0x92.
    static bool isStop(const QByteArray& d)
    {
        return d.size() == 32 && uint8_t(d[0]) == 0x21 && uint8_t(d[1]) == 0x92 && d[2] == 3 && d[31] == 1;
    }

    fs::path records = env.dir.path() / "records";
    QUdpSocket camera;
};

TEST_F(MainRecording, RecordDownStoresEveryWholePictureAndReleaseClosesOnTheNextFragment)
{
    TformServer& w = startOffline();
    w.tbRecord->setEnabled(true);
    w.tbRecord->click();
    EXPECT_TRUE(w.ManualRecordRequested);
    deliverPicture(0, 1);
    EXPECT_TRUE(w.IsRecording);
    EXPECT_EQ(w.StatusText(), w.GetLangString(157));
    // Four ticks pass between the two pictures, and the second record carries them as its Delay of
    // 4.
    for (int i = 0; i < 4; ++i)
        w.timerRecordTimer();
    deliverPicture(0, 2);
    w.tbRecord->click();
    EXPECT_TRUE(w.ManualStopRequested);
    EXPECT_TRUE(w.IsRecording);  // until the next fragment
    deliverPicture(0, 3);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_FALSE(w.tbRecord->isChecked());

    const auto files = filesIn(records);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".dat");
    const auto stored = readBack(files[0]);
    // Pictures 1 and 2 are stored; picture 3 arrives after the release and does nothing but close
    // the file.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].Delay, 4);
    // No alarm is running, so ending a manual recording must not send the camera a stop command.
    for (const QByteArray& d : received())
        EXPECT_FALSE(isStop(d));
}

TEST_F(MainRecording, ChangingThePageEndsAManualRecordingForGood)
{
    TformServer& w = startOffline();
    w.tbRecord->setEnabled(true);
    w.tbRecord->click();
    deliverPicture(0, 1);
    ASSERT_TRUE(w.IsRecording);
    // Unlike a released button, a page change ends the recording at once, without waiting for a
    // fragment.
    w.PageControl1->setCurrentWidget(w.tsSearchResult);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_FALSE(w.ManualRecordRequested);
    EXPECT_FALSE(w.tbRecord->isChecked());
    EXPECT_FALSE(w.tbRecord->isEnabled());
    // The next picture starts nothing of its own accord.
    deliverPicture(0, 2);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_EQ(filesIn(records).size(), 1u);
}

TEST_F(MainRecording, CameraAlarmRecordsForTheTimeThenSendsTheStopToTheAlarmCamera)
{
    TformServer& w = startOffline();
    // A time of 10 gives a countdown of 100, so the 101 ticks below are needed to bring it under
    // zero; 100 ticks would leave it at 0.
    w.RecordingTime = 10;
    viewer::link::SupervisorPassword = viewer::link::PasswordFromText("secret12");
    // The password was given for the camera whose alarm this is.
    viewer::link::CameraPasswords::Grant(w.ConnectedCamera(), viewer::link::SupervisorPassword);
    // Without this flag a picture with an alarm byte is treated as an ordinary one and starts
    // nothing.
    w.AlarmListenerActive = true;
    deliverPicture(1, 1);
    EXPECT_TRUE(w.IsRecording);
    EXPECT_TRUE(w.AlarmMode);
    EXPECT_FALSE(w.mmFunction->isEnabled());
    EXPECT_FALSE(w.mmSettings->isEnabled());
    EXPECT_FALSE(warning.isVisible());  // shown only for the 0xA5 model
    EXPECT_EQ(warning.labCamName->text(), w.GetLangString(153) + "127.0.0.1");
    deliverPicture(1, 2);
    for (int i = 0; i <= 100; ++i)
        w.timerRecordTimer();
    EXPECT_LT(w.RecordCountdown, 0);
    // Throws away what was sent so far, so that a stop command found below must come from the next
    // picture.
    received();
    deliverPicture(1, 3);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_FALSE(w.AlarmMode);
    EXPECT_FALSE(w.AlarmListenerActive);
    EXPECT_TRUE(w.mmFunction->isEnabled());
    EXPECT_EQ(w.StatusText(), " ");
    const auto sent = received();
    const auto stop = std::find_if(sent.begin(), sent.end(), isStop);
    ASSERT_NE(stop, sent.end());
    // The password takes the eight bytes from offset 7 of the 32-byte command.
    EXPECT_EQ(stop->mid(7, 8), QByteArray("secret12"));
    const auto files = filesIn(records);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readBack(files[0]).size(), 2u);  // the stopping picture is not stored
}

TEST_F(MainRecording, TheDiskFloorStopsTheRecordingWithItsPicturesWholeAndStartsNoOther)
{
    // Written before the window is created, since the floor is checked right after the start: 3 MB
    // become 3 << 20 = 3145728 bytes.
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) + "\nMin Free Space MB=3\n");
    TformServer& w = startOffline();
    EXPECT_EQ(w.RecordingDiskFloor, uint64_t{3} << 20);
    w.AlarmListenerActive = true;
    deliverPicture(1, 1);
    deliverPicture(1, 2);
    ASSERT_TRUE(w.IsRecording);
    // The disk fills: its free space falls below the floor.
    w.RecordingDiskFloor = uint64_t{1} << 62;
    // Picture 3 is the first to meet the raised floor, and picture 4 arrives after the file was
    // closed. Neither is stored, so two records remain.
    deliverPicture(1, 3);
    deliverPicture(1, 4);
    EXPECT_TRUE(w.StatusText().startsWith("Recording stopped: less than")) << w.StatusText().toStdString();
    auto files = filesIn(records);
    ASSERT_EQ(files.size(), 1u);
    // Closed as it stood: the pictures before the floor read back whole,
    // while the camera's alarm is still followed.
    EXPECT_FALSE(platform::LockedFile::isHeldOpen(files[0]));
    EXPECT_EQ(readBack(files[0]).size(), 2u);
    EXPECT_TRUE(w.AlarmMode);

    // The next alarm recording starts no file at all.
    w.RecordCountdown = -1;
    // The negative countdown lets this picture end the alarm, which had gone on without a file.
    deliverPicture(1, 5);
    ASSERT_FALSE(w.AlarmMode);
    w.timerWaitTriggerTimer();
    // The end of an alarm clears this flag, so it has to be set again for picture 6 to count as an
    // alarm.
    w.AlarmListenerActive = true;
    deliverPicture(1, 6);
    EXPECT_TRUE(w.AlarmMode);
    EXPECT_TRUE(w.StatusText().startsWith("Recording stopped: less than")) << w.StatusText().toStdString();
    // The floor is still raised, so the second alarm runs without a file and the folder keeps the
    // one from the first.
    EXPECT_EQ(filesIn(records).size(), 1u);
}

TEST_F(MainRecording, AlarmPicturesBeforeAlarmListenerTrafficAreOrdinary)
{
    TformServer& w = startOffline();
    deliverPicture(1, 1);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_FALSE(w.AlarmMode);
    EXPECT_TRUE(filesIn(records).empty());
}

TEST_F(MainRecording, AnUnwritableFolderRunsTheFlowButShowsTheFailure)
{
    TformServer& w = startOffline();
    w.RecordFolder = records / "missing";
    w.AlarmListenerActive = true;
    deliverPicture(1, 1);
    // The file cannot be opened, yet the alarm flow goes on; otherwise the camera would not get
    // its stop command at the end.
    EXPECT_TRUE(w.IsRecording);
    EXPECT_NE(w.StatusText(), w.GetLangString(157));
    EXPECT_FALSE(w.StatusText().trimmed().isEmpty());
    w.RecordCountdown = -1;
    deliverPicture(1, 2);
    EXPECT_FALSE(w.IsRecording);
    bool stopSent = false;
    // Other commands may have been sent as well, so the loop looks for a stop anywhere among them.
    for (const QByteArray& d : received())
        stopSent = stopSent || isStop(d);
    EXPECT_TRUE(stopSent);
}

TEST_F(MainRecording, RecordingTimeAsksAgainUntilAValueOfTenOrMore)
{
    TformServer& w = startOffline();
    w.RecordingTime = 45;
    // An input of nullopt stands for a cancelled dialog, which has to leave the old value alone.
    env.script.input(std::nullopt);
    w.mmSetRecTimeClick();
    EXPECT_EQ(w.RecordingTime, 45);
    // Two entries are refused: "abc" is no number and 3 is below ten. The third, 12, is accepted
    // and ends the asking.
    env.script.input(QString("abc")).answer(platform::Answer::Ok).input(QString("3")).input(QString("12"));
    w.mmSetRecTimeClick();
    EXPECT_EQ(w.RecordingTime, 12);
}

TEST_F(MainRecording, TheFormatMenusActAsAPairAndAnOpenRecordingKeepsItsFormat)
{
    TformServer& w = startOffline();
    ASSERT_TRUE(platform::compressorPresent(platform::fourCC('d', 'i', 'v', 'x')));
    w.mmAVIClick();
    EXPECT_TRUE(w.UseAviFormat);
    EXPECT_TRUE(w.mmAVI->isChecked());
    EXPECT_FALSE(w.mmKestroFormat->isChecked());
    // The flag is set by hand, without a file, because the menu handler is expected to refuse a
    // change on this state alone.
    w.IsRecording = true;
    w.mmKestroFormatClick();
    EXPECT_TRUE(w.UseAviFormat);
    EXPECT_TRUE(w.mmAVI->isChecked());
    w.IsRecording = false;
    w.mmKestroFormatClick();
    EXPECT_FALSE(w.UseAviFormat);
    EXPECT_TRUE(w.mmKestroFormat->isChecked());
}

TEST_F(MainRecording, SnapshotReplacesTheChosenFileAndLeavesNoTemporary)
{
    TformServer& w = startOffline();
    w.tbJpegClick();  // not logged in: nothing
    EXPECT_FALSE(fs::exists(env.programDir() / "tmp.jpg"));
    w.LoggedIn = true;
    // Logged in, but no picture yet: nothing to save, and the user is told.
    env.script.answer(platform::Answer::Ok);
    w.tbJpegClick();
    // The count of one also shows that the first click, made while not logged in, gave no message.
    EXPECT_EQ(env.script.messages().size(), 1);
    EXPECT_FALSE(fs::exists(env.programDir() / "tmp.jpg"));
    w.FrameBitmap = testsupport::TestPattern(QSize(64, 48));
    const fs::path target = env.dir.path() / "shot.jpg";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the snapshot replaces it.
    std::ofstream(target) << "old";
    env.script.path(QString::fromStdString(target.string()));
    w.tbJpegClick();
    std::ifstream in(target, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The text "old" is no JPEG, so a successful decode shows that the content was replaced.
    EXPECT_TRUE(common::DecodeJpeg(QByteArray::fromStdString(bytes)).ok());
    EXPECT_FALSE(fs::exists(env.programDir() / "tmp.jpg"));
}

TEST_F(MainRecording, ReleasingRecordDuringAnAlarmStopsAtOnceAndWaitsFiveSecondsDroppingTraffic)
{
    // Undoes the short wait of the fixture: the events at 200 and 1000 ms below have to fall
    // inside the wait, and 50 ms would be over before them.
    TformServer::StopWaitMs = 5000;
    TformServer& w = startOffline();
    w.AlarmListenerActive = true;
    deliverPicture(1, 1);
    ASSERT_TRUE(w.IsRecording);
    received();
    w.tbRecord->setEnabled(true);
    w.tbRecord->setChecked(true);  // set by the program: no click
    EXPECT_FALSE(w.ManualRecordRequested);

    // Inside the wait: a picture sent to the viewer is dropped, and the
    // window refuses to close.
    bool closed = true;
    const auto other = testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', 9),
                                                       {.FrameId = 9, .AlarmByte = 1});
    // These fragments go through the real socket, not through deliverPicture, because the test is
    // about traffic that arrives while the window waits.
    QTimer::singleShot(200, [&] {
        for (const QByteArray& f : other)
            camera.writeDatagram(f, QHostAddress::LocalHost, w.udpServer->localPort());
    });
    QTimer::singleShot(1000, [&] { closed = w.close(); });
    // The button is checked, so this click releases it. The call returns after the wait has ended,
    // and both timers above fire within it because the wait keeps the event loop running.
    w.tbRecord->click();
    // The variable started as true, so false proves both that the timer fired during the wait and
    // that close was refused.
    EXPECT_FALSE(closed);
    EXPECT_FALSE(w.IsRecording);
    EXPECT_FALSE(w.WaitingForStop);
    EXPECT_FALSE(w.tbRecord->isEnabled());
    EXPECT_TRUE(w.AlarmStopPause);
    EXPECT_TRUE(w.mmFunction->isEnabled());
    bool stopSent = false;
    for (const QByteArray& d : received())
        stopSent = stopSent || isStop(d);
    EXPECT_TRUE(stopSent);
    const auto files = filesIn(records);
    ASSERT_EQ(files.size(), 1u);
    // Just the picture from before the release is stored; picture 9, sent during the wait, left no
    // record.
    EXPECT_EQ(readBack(files[0]).size(), 1u);

    // Calling the handler by hand ends the pause after the stop, which is what makes the record
    // button usable again.
    w.timerWaitTriggerTimer();
    EXPECT_TRUE(w.tbRecord->isEnabled());
    EXPECT_FALSE(w.AlarmStopPause);
}

TEST_F(MainRecording, UseAviWritesEveryShownPictureAsAKeyFrameAtThePeriodOfTheSizeCode)
{
    TformServer& w = startOffline();
    // The menu switches to AVI when this compressor is present; without it a warning dialog would
    // open instead.
    ASSERT_TRUE(platform::compressorPresent(platform::fourCC('d', 'i', 'v', 'x')));
    w.mmAVIClick();
    w.tbRecord->setEnabled(true);
    w.tbRecord->click();
    // Size code '@' has a period of 250 ms, and 1000 / 250 gives the rate of 4/1 expected below.
    for (uint32_t id = 1; id <= 3; ++id)
        deliverPicture(0, id, '@');
    w.tbRecord->click();
    // This picture closes the file after the release and is not written, which leaves three
    // frames.
    deliverPicture(0, 4, '@');
    ASSERT_FALSE(w.IsRecording);
    const auto files = filesIn(records);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".AVI");
    const testsupport::AviProbe probe = testsupport::probeAvi(files[0]);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.codecTag.toUpper(), "DIVX");
    EXPECT_EQ(probe.frameRate, "4/1");
    EXPECT_EQ(probe.frames, 3);
    EXPECT_EQ(probe.keyPackets, probe.packets);
}

TEST_F(MainRecording, AModelA5AlarmKeepsTheWarningShownWithTheTriggerAndSetsRecordDown)
{
    TformServer& w = startOffline();
    w.AlarmListenerActive = true;
    // The inputs count from 0 but are shown from 1, so index 2 appears as #3 in the warning.
    w.TriggerInputs[2] = true;
    deliverPicture(0xA5, 1);
    EXPECT_EQ(viewer::link::CameraModel, 0xA5);
    EXPECT_TRUE(w.IsRecording);
    EXPECT_TRUE(w.tbRecord->isChecked());
    EXPECT_FALSE(w.ManualRecordRequested);  // set by the program, not a press
    EXPECT_TRUE(warning.isVisible());
    EXPECT_EQ(warning.labTriggerNo->text(), w.GetLangString(189) + " #3" + w.GetLangString(190));
    // Set by hand so that the check below can see the end of the alarm clear it.
    w.ReplyOnAlarmListener = true;
    w.RecordCountdown = -1;
    deliverPicture(1, 2);  // counts as 0xA5 while the alarm runs
    EXPECT_FALSE(w.IsRecording);
    EXPECT_FALSE(w.ReplyOnAlarmListener);
    EXPECT_FALSE(warning.isVisible());
    EXPECT_FALSE(w.tbRecord->isChecked());
}

TEST_F(MainRecording, TheRecordFolderComesFromTheFolderDialogOnlyWhenItIsConfirmed)
{
    TformServer& w = startOffline();
    const fs::path chosen = records / "chosen";
    fs::create_directories(chosen);
    // The handler is queued before the menu action is triggered, because trigger does not return
    // until the modal dialog is closed. Both runs select the same folder, so the button pressed is
    // the one difference between them.
    auto pick = [&](bool ok) {
        env.script.modal([&, ok](QDialog* d) {
            auto* select = qobject_cast<viewer::recording::TdlgSelectDir*>(d);
            ASSERT_NE(select, nullptr);
            select->DirectoryListBox->setDirectory(QString::fromStdString(chosen.string()));
            (ok ? select->btnOk : select->btnCancel)->click();
        });
        w.mmSetDirectory->trigger();
    };
    pick(false);
    EXPECT_EQ(w.RecordFolder, records);
    pick(true);
    EXPECT_EQ(w.RecordFolder, chosen);
}

TEST_F(MainRecording, WithoutTheDivXCodecTheWarningShowsAndTheFormatStays)
{
    TformServer& w = startOffline();
    // The variable hides the codec for the whole process, not just for this window.
    setenv("KESTRO_AVI_HIDDEN_CODECS", "divx", 1);
    auto closeWarning = [](QDialog* d) {
        ASSERT_NE(qobject_cast<viewer::recording::TfrmWarnDivX*>(d), nullptr);
        d->accept();
    };
    env.script.modal(closeWarning);
    w.mmAVIClick();
    EXPECT_FALSE(w.UseAviFormat);
    EXPECT_TRUE(w.mmKestroFormat->isChecked());

    // An AVI recording whose compressor cannot be set says so and stores
    // nothing; the flow still ends it.
    w.UseAviFormat = true;
    w.tbRecord->setEnabled(true);
    w.tbRecord->click();
    deliverPicture(0, 1);
    EXPECT_TRUE(w.IsRecording);
    // Text 157 is the status of a recording that runs normally, so another text means that the
    // failure is shown.
    EXPECT_NE(w.StatusText(), w.GetLangString(157));
    EXPECT_TRUE(w.StatusText().contains("DivX"));
    env.script.modal(closeWarning);
    w.mmAVIClick();  // an open recording keeps its format
    EXPECT_TRUE(w.UseAviFormat);
    // Has to be undone, because other tests in this process require the codec to be present.
    unsetenv("KESTRO_AVI_HIDDEN_CODECS");
    w.tbRecord->click();
    // The flow needs one more fragment after the release, even though the recording stored
    // nothing.
    deliverPicture(0, 2);
    EXPECT_FALSE(w.IsRecording);
}

}  // namespace
