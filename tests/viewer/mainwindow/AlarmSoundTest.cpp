/*
 * Checks the alarm sound of the viewer's own PC, the dialog that sets it, and the default wave
 * file laid out by the build. StartPcAlarm starts the player and a one second timer, and each tick
 * counts down until the sound stops. The play time and sound file are globals which the dialog
 * edits and the next alarm reads. The tests call the timer's handler themselves, so a countdown of
 * many seconds takes no real time.
 */
#include <fstream>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/WavePlayer.h"
#include "platform/Marker.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/TfrmSetHostAlarm.h"

using testsupport::T;
using testsupport::ViewerTestEnvironment;
using namespace viewer::link;
using namespace viewer::mainwindow;

namespace {

// A short silent PCM wave file.
void writeWave(const std::filesystem::path& file)
{
    // The RIFF size is the 36 header bytes that follow it plus 100 data bytes, 136 in all.
    // Changing the amount of data written below means changing both this sum and the data size at
    // the end.
    const uint8_t header[44] = {'R', 'I', 'F', 'F', 36 + 100, 0,   0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                                ' ', 16,  0,   0,   0,        1,   0,   1,   0,   0x22, 0x56, 0, 0, 0x44, 0xAC,
                                0,   0,   2,   0,   16,  0,        'd', 'a', 't', 'a', 100,  0,    0,    0};
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(std::string(100, '\0').data(), 100);
}

// A viewer with a real wave file as its alarm sound. The environment member is declared before the
// viewer, so it is built first and still exists when the destructor takes the viewer down.
class AlarmSound : public ::testing::Test {
protected:
    AlarmSound()
    {
        viewer = std::make_unique<TformServer>();
        // A request to end the program must not end the test process, so it does nothing here.
        viewer->RequestTerminate = [] {};
        wave = env.dir.path() / "chime.wav";
        writeWave(wave);
        AlarmSoundFile = QString::fromStdString(wave.string());
    }
    ~AlarmSound() override
    {
        // The viewer goes before the mutexes. These are globals which outlive the fixture, so they
        // are released here for the next test's viewer.
        viewer.reset();
        InstanceMutex.reset();
        PortMutex.reset();
    }

    // Stands for n seconds. The handler is called directly, without an event loop in between, so
    // the real timer adds no ticks of its own.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            viewer->timerAlarmTimer();
    }
    platform::WavePlayer& player() { return *viewer->AlarmSound; }

    ViewerTestEnvironment env;
    std::unique_ptr<TformServer> viewer;
    std::filesystem::path wave;
};

TEST_F(AlarmSound, TheTimerRunsFromTheStartAndItsFirstTickStopsIt)
{
    EXPECT_TRUE(viewer->timerAlarm->isActive());
    EXPECT_EQ(viewer->timerAlarm->interval(), 1000);
    ticks(1);
    EXPECT_FALSE(viewer->timerAlarm->isActive());
}

TEST_F(AlarmSound, TheSoundLoopsForThePlayTimeAndStopsAtTheLastTick)
{
    // Stops the timer that runs from the start, so that finding it active further down proves
    // StartPcAlarm restarted it.
    ticks(1);
    AlarmPlayTime = 5;
    viewer->StartPcAlarm();
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(player().currentFile(), AlarmSoundFile);
    EXPECT_TRUE(viewer->timerAlarm->isActive());
    // With a play time of 5, four ticks leave the sound running; the fifth stops both the sound
    // and the timer.
    ticks(4);
    EXPECT_TRUE(player().isPlaying());
    ticks(1);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(viewer->timerAlarm->isActive());
}

TEST_F(AlarmSound, AnAlarmDuringTheSoundOnlyRestartsTheCount)
{
    AlarmPlayTime = 3;
    viewer->StartPcAlarm();
    // Two of the three seconds are used up. The second alarm sets the count back to 3, so the
    // sound survives two more ticks and ends on the third, five ticks after it began.
    ticks(2);
    const QString first = AlarmSoundFile;
    // The other file really exists, so the player keeping the first one cannot be put down to a
    // failed load.
    const auto other = env.dir.path() / "other.wav";
    writeWave(other);
    AlarmSoundFile = QString::fromStdString(other.string());
    viewer->StartPcAlarm();
    EXPECT_EQ(player().currentFile(), first);
    ticks(2);
    EXPECT_TRUE(player().isPlaying());
    ticks(1);
    EXPECT_FALSE(player().isPlaying());
}

TEST_F(AlarmSound, NoSoundWhenOffOrDuringAManualRecording)
{
    // A play time of 0 means no sound, yet the timer is still started and its first tick stops it.
    AlarmPlayTime = 0;
    viewer->StartPcAlarm();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_TRUE(viewer->timerAlarm->isActive());
    ticks(1);
    EXPECT_FALSE(viewer->timerAlarm->isActive());

    AlarmPlayTime = 4;
    // A manual recording silences the alarm but not its bookkeeping: the countdown is still set to
    // 4 and the timer runs.
    viewer->ManualRecordRequested = true;
    viewer->StartPcAlarm();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(viewer->AlarmSoundCountdown, 4);
    EXPECT_TRUE(viewer->timerAlarm->isActive());
}

TEST_F(AlarmSound, AMissingWaveFileBeeps)
{
    AlarmPlayTime = 10;
    // This file was not created, so the player has to fall back to a single beep.
    AlarmSoundFile = QString::fromStdString((env.dir.path() / "gone.wav").string());
    viewer->StartPcAlarm();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(player().beeps(), 1);
}

TEST_F(AlarmSound, ClosePcAlarmStopsTheSoundAtTheNextTick)
{
    AlarmPlayTime = TfrmSetHostAlarm::RepeatPlayTime;
    viewer->StartPcAlarm();
    // The repeat value outlasts a hundred ticks, so it takes the button to end the sound.
    ticks(100);
    EXPECT_TRUE(player().isPlaying());
    // The click does not silence the player itself; that is left to the next tick, which is why
    // the sound is checked on both sides of it.
    viewer->ToolButton4->click();
    EXPECT_TRUE(player().isPlaying());
    ticks(1);
    EXPECT_FALSE(player().isPlaying());
}

// ---------------------------------------------------------------- dialog

class HostAlarmDialog : public AlarmSound {};

TEST_F(HostAlarmDialog, ShowsTheStoredPlayTime)
{
    struct Case {
        int playTime;
        bool disable, repeat, disableEnabled, repeatEnabled, timeEnabled;
        QString text;
    };
    // The check boxes exclude each other: a checked one disables the other box and the seconds
    // field. With a plain number such as 30 both boxes are clear and everything can be edited.
    const Case cases[] = {
        {0, true, false, true, false, false, "0"},
        {TfrmSetHostAlarm::RepeatPlayTime, false, true, false, true, false, "60"},
        {30, false, false, true, true, true, "30"},
    };
    for (const Case& c : cases) {
        AlarmPlayTime = c.playTime;
        TfrmSetHostAlarm dialog(viewer.get(), player());
        EXPECT_EQ(dialog.cbDisable->isChecked(), c.disable) << c.playTime;
        EXPECT_EQ(dialog.cbRepeat->isChecked(), c.repeat) << c.playTime;
        EXPECT_EQ(dialog.cbDisable->isEnabled(), c.disableEnabled) << c.playTime;
        EXPECT_EQ(dialog.cbRepeat->isEnabled(), c.repeatEnabled) << c.playTime;
        EXPECT_EQ(dialog.editWavTime->isEnabled(), c.timeEnabled) << c.playTime;
        EXPECT_EQ(dialog.editWavTime->text(), c.text) << c.playTime;
        EXPECT_EQ(dialog.editWavFile->text(), AlarmSoundFile);
        // Text put into the seconds field is stored at once, so filling the field while the dialog
        // opens must not count as typing, or just looking at the setting would change it.
        EXPECT_EQ(AlarmPlayTime, c.playTime);
        EXPECT_EQ(dialog.windowTitle(), T(225));
    }
}

TEST_F(HostAlarmDialog, TypedSecondsAreStoredAtOnceAndBadOnesEmptyTheEdit)
{
    AlarmPlayTime = 30;
    TfrmSetHostAlarm dialog(viewer.get(), player());
    dialog.editWavTime->setText("45");
    EXPECT_EQ(AlarmPlayTime, 45);
    // "4x" is refused as a whole and not read as 4. Emptying the field leaves the last good value,
    // 45, in force.
    for (const char* bad : {"-5", "abc", "4x"}) {
        dialog.editWavTime->setText(bad);
        EXPECT_EQ(dialog.editWavTime->text(), "") << bad;
        EXPECT_EQ(AlarmPlayTime, 45) << bad;
    }
    // Cancel does not take the typed value back.
    dialog.editWavTime->setText("12");
    dialog.btnCancel->click();
    EXPECT_EQ(AlarmPlayTime, 12);
}

TEST_F(HostAlarmDialog, OkStoresTheFileAndTheCheckBoxesChoice)
{
    AlarmPlayTime = 30;
    {
        TfrmSetHostAlarm dialog(viewer.get(), player());
        dialog.editWavFile->setText("/tmp/bell.wav");
        dialog.cbRepeat->click();
        EXPECT_FALSE(dialog.editWavTime->isEnabled());
        EXPECT_FALSE(dialog.cbDisable->isEnabled());
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(AlarmSoundFile, "/tmp/bell.wav");
        EXPECT_EQ(AlarmPlayTime, TfrmSetHostAlarm::RepeatPlayTime);
    }
    {
        // The new dialog reads back what the block above stored and opens with Repeat checked, so
        // this click clears it and sets the Disable box free.
        TfrmSetHostAlarm dialog(viewer.get(), player());
        dialog.cbRepeat->click();  // off again
        EXPECT_TRUE(dialog.cbDisable->isEnabled());
        dialog.cbDisable->click();
        dialog.btnOk->click();
        EXPECT_EQ(AlarmPlayTime, 0);
    }
    {
        AlarmPlayTime = 30;
        TfrmSetHostAlarm dialog(viewer.get(), player());
        dialog.editWavTime->setText("-1");  // empties itself
        dialog.editWavFile->setText("/tmp/gong.wav");
        env.script.answer(platform::Answer::Ok);
        // With the seconds field empty, OK shows one message, still stores the new file and
        // closes, and the play time stays at 30.
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(AlarmSoundFile, "/tmp/gong.wav");
        EXPECT_EQ(AlarmPlayTime, 30);
        ASSERT_EQ(env.script.prompts().size(), 1u);
    }
}

TEST_F(HostAlarmDialog, TestPlaysAnExistingFileOnceAndBrowseTakesTheChosenFile)
{
    TfrmSetHostAlarm dialog(viewer.get(), player());
    dialog.btnTestSound->click();
    EXPECT_EQ(player().playedToEnd(), 1);
    EXPECT_TRUE(dialog.btnTestSound->isEnabled());
    dialog.editWavFile->setText(QString::fromStdString((env.dir.path() / "gone.wav").string()));
    dialog.btnTestSound->click();
    // The count stays at 1: a missing file is neither played nor beeped for by the test button,
    // unlike a real alarm.
    EXPECT_EQ(player().playedToEnd(), 1);
    EXPECT_EQ(player().beeps(), 0);

    env.script.path(QString::fromStdString(wave.string()));
    dialog.btnBrowse->click();
    EXPECT_EQ(dialog.editWavFile->text(), QString::fromStdString(wave.string()));
    // Nothing plays over a running alarm.
    AlarmPlayTime = 10;
    viewer->StartPcAlarm();
    dialog.btnTestSound->click();
    EXPECT_EQ(player().playedToEnd(), 1);
}

TEST_F(HostAlarmDialog, TheSettingsMenuOpensItModally)
{
    AlarmPlayTime = 30;
    // Runs while trigger() below is blocked inside the dialog, so it must also close the dialog.
    // The assertion in it leaves just this function, not the whole test.
    env.script.modal([](QDialog* d) {
        auto* dialog = qobject_cast<TfrmSetHostAlarm*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->editWavTime->setText("7");
        dialog->btnOkClick();
    });
    viewer->mmPCAlarm->trigger();
    EXPECT_EQ(AlarmPlayTime, 7);
    // A script left over would mean that the menu opened no dialog.
    EXPECT_EQ(env.script.unusedAnswers(), 0u);
}

}  // namespace

namespace {

// The viewer's default alarm sound is laid out by the build where the
// default setting looks for it, and is a wave file of about a second.
TEST(DefaultAlarmSound, ShipsWhereTheDefaultSettingLooks)
{
    // The setting is spelled with a backslash, and the resolved path has to name a file that
    // exists on this platform.
    const auto file = platform::resolveUnder(std::filesystem::path(KESTRO_BINARY_DIR) / "Kestro_AP", "Data\\Alert.wav");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,channels:format=duration", "-of",
                            "default=noprint_wrappers=1", QString::fromStdString(file.string())});
    // This also fails when ffprobe could not be started, so the program must be installed where
    // the tests run.
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(out.contains("codec_name=pcm_s16le")) << out.toStdString();
    // The pattern takes digits and dots alone, so a duration reported as not available fails to
    // match instead of reading as zero.
    const QRegularExpressionMatch duration = QRegularExpression("duration=([0-9.]+)").match(out);
    ASSERT_TRUE(duration.hasMatch()) << out.toStdString();
    EXPECT_GT(duration.captured(1).toDouble(), 0.5);
    EXPECT_LT(duration.captured(1).toDouble(), 3.0);
}

}  // namespace
