/*
 * Tests the playback of recordings in two layers: the index built from a file's bytes, with the
 * texts derived from it, and the player window on top. Window tests write a fixture file, open it
 * through the menu with a scripted answer to the file prompt, and then call the timer's handler
 * themselves, so that playback advances by counted ticks rather than by elapsed time. The shown
 * picture, the status text, the timer and the buttons are then compared with the records that went
 * in.
 */
#include <QAction>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/recording/PlayerFixtures.h"
#include "tests/viewer/recording/ShippedLanguage.h"
#include "viewer/recording/PlayIndex.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TFrmFilesplit.h"
#include "viewer/recording/TformPlay.h"

using namespace recordingtests;
using namespace viewer::recording;
using testsupport::ScriptedInteraction;

namespace {

// Records differ in their seconds and seed, so a status text such as 13:22:11 tells which record
// it came from. A code other than '@' gets the 'A' kind of picture.
FixtureRecord Picture(uint16_t delay, char code, uint16_t second, int seed)
{
    return {delay, code, 13, 22, second, CameraJpeg(code == '@' ? '@' : 'A', seed), {}};
}

TEST(PlayIndex, IndexesRecordsUntilTheFirstBadLength)
{
    const auto p1 = Filler(100, 1), p2 = Filler(50, 2);
    // The last field replaces the length written to the file, while {} leaves the real one. Here
    // -5 is negative, and 11 is one more than the 10 bytes that follow.
    FixtureRecord negative{3, 'B', 1, 2, 3, Filler(10, 3), -5};
    FixtureRecord pastEnd{3, 'B', 1, 2, 3, Filler(10, 3), 11};
    struct Case {
        const char* name;
        Bytes file;
        // Offsets just past each record, counted from the start of the file: a 12-byte file
        // header, then 13 bytes of record header plus the picture. Pictures of 100, 50 and 0 bytes
        // end at 125, 188 and 201, so an empty picture still makes an entry.
        std::vector<uint64_t> ends;
        bool reason;
    } cases[] = {
        {"three records", ImageFile(2005, {{5, 'A', 1, 2, 3, p1, {}}, {0, '@', 1, 2, 4, p2, {}}, {2, 'A', 1, 2, 5, {}, {}}}),
         {12 + 113, 12 + 113 + 63, 12 + 113 + 63 + 13}, false},
        {"negative length", ImageFile(2005, {{5, 'A', 1, 2, 3, p1, {}}, negative}), {125}, true},
        {"past the end", ImageFile(2005, {{5, 'A', 1, 2, 3, p1, {}}, pastEnd}), {125}, true},
        // The player reads blocks as records too: the year is not looked at.
        {"repeating year", ImageFile(22005, {{5, 'A', 1, 2, 3, p1, {}}}), {125}, false},
        {"header only", ImageFile(2005, {}), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayIndex index = BuildPlayIndex(MemorySource(c.file));
        ASSERT_EQ(index.Entries.size(), c.ends.size());
        for (size_t i = 0; i < c.ends.size(); ++i)
            EXPECT_EQ(index.Entries[i].EndOffset, c.ends[i]);
        EXPECT_EQ(!index.EndReason.empty(), c.reason) << index.EndReason;
    }
    const PlayIndex index = BuildPlayIndex(MemorySource(cases[0].file));
    EXPECT_EQ(index.Entries[0].Delay, 5);
    EXPECT_EQ(index.Entries[1].Delay, 1);  // a 0 plays as one tick
    EXPECT_EQ(index.Entries[1].RecordSizeCode, '@');
    EXPECT_EQ(index.Entries[1].Length, 50u);
    EXPECT_EQ(PlayDateText(index.Header), "2005/3/4");
    EXPECT_EQ(PlayTimeText(index.Entries[0]), "01:02:03");
}

TEST(PlayIndex, SnapshotNames)
{
    EXPECT_EQ(SnapshotName("2005/3/4 13:22:10"), "2005-3-4 13-22-10.jpg");
    // Slashes and colons become dashes, and a missing date or time is replaced by "--", so the
    // name keeps its two parts.
    EXPECT_EQ(SnapshotName("13:22:10"), "-- 13-22-10.jpg");
    EXPECT_EQ(SnapshotName(" "), "-- --.jpg");
}

class Player : public testing::Test {
protected:
    QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }

    void open(TformPlay& player, const std::string& name, const Bytes& bytes)
    {
        WriteFile(dir / "rec" / name, bytes);
        // The answer has to be waiting before the action is triggered, because the file prompt
        // comes up inside trigger().
        script.path(path("rec/" + name));
        player.mmOpenFile->trigger();
    }
    // Ticks until a picture is shown (or `limit` ticks pass); how many.
    int ticksToNextPicture(TformPlay& player, int limit = 50)
    {
        // A timer that has stopped also ends the count, so a player that quits without showing
        // anything does not use up the limit. The result -1 means that it was still running after
        // `limit` ticks with no new picture.
        const int before = player.ShownIndex();
        for (int n = 1; n <= limit; ++n) {
            player.timerDisplayTimer();
            if (player.ShownIndex() != before || !player.timerDisplay->isActive())
                return n;
        }
        return -1;
    }

    // The order of these members matters: dir refers into folder and scope points at script, so
    // each is built after, and destroyed before, what it uses.
    ShippedLanguageFolder folder;
    const testsupport::TempDir& dir = folder.dir;
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope{&script};
};

TEST_F(Player, PlaysAtTheRecordedPaceAndStopsAfterTheLast)
{
    TformPlay player(nullptr, dir / "rec");
    EXPECT_EQ(player.windowTitle(), player.GetLangString(60));
    open(player, "2005-03-04.dat",
         ImageFile(2005, {Picture(5, 'A', 10, 1), Picture(0, 'A', 11, 2), Picture(2, 'A', 12, 3)}));
    EXPECT_EQ(player.windowTitle(), "2005-03-04.dat");
    EXPECT_EQ(player.StatusText(), " ");
    EXPECT_EQ(player.tbPlay->maximum(), 2);
    EXPECT_TRUE(player.timerDisplay->isActive());
    EXPECT_EQ(player.timerDisplay->interval(), 100);
    EXPECT_TRUE(player.tbtnStop->isEnabled());

    // A record's delay is waited out before its own picture appears: delays 5, 0 and 2 take 5, 1
    // and 2 ticks, the 0 counting as one.
    EXPECT_EQ(ticksToNextPicture(player), 5);
    EXPECT_EQ(player.ShownIndex(), 0);
    // The bar has moved on; the status shows the next picture's time.
    EXPECT_EQ(player.tbPlay->value(), 1);
    EXPECT_EQ(player.StatusText(), "13:22:11");
    EXPECT_TRUE(player.tbtnPlay->isChecked());
    EXPECT_EQ(ticksToNextPicture(player), 1);
    EXPECT_EQ(ticksToNextPicture(player), 2);
    EXPECT_EQ(player.ShownIndex(), 2);
    // The tick that shows the last picture also stops the timer and puts the bar back to 0; no
    // further tick is needed.
    EXPECT_FALSE(player.timerDisplay->isActive());
    EXPECT_FALSE(player.tbtnPlay->isChecked());
    EXPECT_EQ(player.tbPlay->value(), 0);
    // Moving the bar back to 0 showed the first time after the "  ".
    EXPECT_EQ(player.StatusText(), "13:22:10");

    // Speeds apply at once, also during playback.
    player.tbtnPlay->click();
    player.x4->trigger();
    // Speed changes the timer's interval and not the tick counts: 100 ms becomes 25 at x4 and 50
    // at x2.
    EXPECT_EQ(player.timerDisplay->interval(), 25);
    EXPECT_TRUE(player.timerDisplay->isActive());
    player.x2->trigger();
    EXPECT_EQ(player.timerDisplay->interval(), 50);

    // Pause keeps the place, Stop goes back to the start.
    player.tbPlay->setValue(2);
    player.tbtnStop->click();
    EXPECT_FALSE(player.timerDisplay->isActive());
    EXPECT_EQ(player.CurrentIndex, 2);
    player.tbtnBackward->click();
    EXPECT_EQ(player.CurrentIndex, 0);
    // Going back also reloads the first record's delay, so the next Play waits the full 5 ticks.
    EXPECT_EQ(player.TicksLeft, 5);
}

TEST_F(Player, TheWindowFollowsThePictureSizeAndCentresOnce)
{
    TformPlay player(nullptr, dir / "rec");
    player.show();
    open(player, "sizes.dat",
         ImageFile(2005, {Picture(1, 'A', 1, 1), Picture(1, '@', 2, 2), Picture(1, 'A', 3, 3), Picture(1, '@', 4, 4)}));
    ticksToNextPicture(player);
    // The window takes its size from the picture: between the 'A' and '@' kinds it grows by 320 by
    // 240, and everything around the picture keeps its size.
    EXPECT_EQ(player.size(), QSize(326, 377));
    ticksToNextPicture(player);
    EXPECT_EQ(player.size(), QSize(646, 617));
    EXPECT_TRUE(player.Centred);
    const QPoint centred = player.pos();
    // Stands for a user moving the window. The next two pictures resize it again, and centring on
    // either of them would undo the offset of 7 and 9.
    player.move(centred + QPoint(7, 9));
    ticksToNextPicture(player);
    EXPECT_EQ(player.size(), QSize(326, 377));
    ticksToNextPicture(player);
    EXPECT_EQ(player.pos(), centred + QPoint(7, 9));  // not centred again until Play
}

TEST_F(Player, APictureThatDoesNotDecodeIsSkipped)
{
    TformPlay player(nullptr, dir / "rec");
    FixtureRecord broken = Picture(1, 'A', 11, 2);
    // Half the JPEG data is gone, but the length is not overridden, so the record is still indexed
    // and only the decoding fails.
    broken.Picture.resize(broken.Picture.size() / 2);
    open(player, "broken.dat", ImageFile(2005, {Picture(1, 'A', 10, 1), broken, Picture(1, 'A', 12, 3)}));
    ticksToNextPicture(player);
    // A single tick by hand: ticksToNextPicture would run on past the skipped record, because
    // ShownIndex does not change there.
    player.timerDisplayTimer();
    EXPECT_EQ(player.ShownIndex(), 0);
    EXPECT_EQ(player.CurrentIndex, 2);
    EXPECT_TRUE(player.StatusText().contains("skipped")) << player.StatusText().toStdString();
    EXPECT_TRUE(player.timerDisplay->isActive());
    EXPECT_EQ(ticksToNextPicture(player), 1);
    EXPECT_EQ(player.ShownIndex(), 2);
}

TEST_F(Player, AFileWithoutRecordsOrHeldByARecordingDoesNotPlay)
{
    TformPlay player(nullptr, dir / "rec");
    open(player, "empty.dat", ImageFile(2005, {}));
    EXPECT_EQ(player.StatusText(), player.GetLangString(73));
    EXPECT_FALSE(player.tbtnPlay->isEnabled());
    EXPECT_FALSE(player.timerDisplay->isActive());
    EXPECT_FALSE(player.FileOpen());

    // The lock lasts as long as `held` lives, here to the end of the test. The path is scripted
    // directly because open() would first write to the held file.
    auto held = platform::LockedFile::createExclusive(dir / "rec" / "held.dat");
    ASSERT_NE(held, nullptr);
    script.path(path("rec/held.dat"));
    player.mmOpenFile->trigger();
    EXPECT_EQ(player.StatusText(), player.GetLangString(73));
    EXPECT_FALSE(player.tbtnPlay->isEnabled());
}

TEST_F(Player, SnapshotSavesTheShownPictureUnderItsDateAndTime)
{
    TformPlay player(nullptr, dir / "rec");
    // Nothing open: nothing is asked.
    player.tbtnJpeg->click();
    EXPECT_TRUE(script.prompts().empty());

    const FixtureRecord first = Picture(1, 'A', 10, 1);
    open(player, "snap.dat", ImageFile(2005, {first, Picture(3, 'A', 11, 2)}));
    ticksToNextPicture(player);
    script.path(path("shot.jpg"));
    player.tbtnJpeg->click();
    // The status already shows the time of the next picture, 13:22:11, so the name has to come
    // from the shown record and not from the status text.
    EXPECT_TRUE(script.prompts().back().text.endsWith("2005-3-4 13-22-10.jpg"))
        << script.prompts().back().text.toStdString();
    // Equal bytes mean that the recorded JPEG is saved as it is, without being decoded and
    // compressed again.
    EXPECT_EQ(ReadFile(dir / "shot.jpg"), first.Picture);
    EXPECT_TRUE(player.timerDisplay->isActive());
}

TEST_F(Player, AfterTheSplitterThePlayerReadsItsFileAgain)
{
    TFrmFilesplit splitter(nullptr, dir / "rec");
    TformPlay player(nullptr, dir / "rec", &splitter);
    open(player, "again.dat", ImageFile(2005, {Picture(1, 'A', 10, 1), Picture(1, 'A', 11, 2)}));
    // The callback runs while the splitter is open, inside the trigger() below, and its reject()
    // lets that call return.
    script.modal([&](QDialog* d) {
        EXPECT_EQ(d, &splitter);
        // The player has let go of the file: a writer could take it now.
        EXPECT_FALSE(platform::LockedFile::isHeldOpen(dir / "rec" / "again.dat"));
        d->reject();
    });
    player.mmSplitFile->trigger();
    EXPECT_TRUE(player.FileOpen());
    EXPECT_TRUE(player.timerDisplay->isActive());
    // The file is opened anew, so playback starts again from the first record.
    EXPECT_EQ(ticksToNextPicture(player), 1);
    EXPECT_EQ(player.ShownIndex(), 0);

    // A file that went away meanwhile: the player stops playing.
    script.modal([&](QDialog* d) {
        std::filesystem::remove(dir / "rec" / "again.dat");
        d->reject();
    });
    player.mmSplitFile->trigger();
    EXPECT_FALSE(player.FileOpen());
    EXPECT_FALSE(player.tbtnPlay->isEnabled());
    EXPECT_FALSE(player.timerDisplay->isActive());
}

}  // namespace
