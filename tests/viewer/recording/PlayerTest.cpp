// The recording browser and player: listing, headers, playback, deleting.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include "platform/FolderWidgets.h"
#include "platform/PumpedWait.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/viewer/recording/BrowserFixtures.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordingBrowser.h"
#include "viewer/recording/RecordingKind.h"
#include "viewer/recording/RecordingPlayback.h"
#include "viewer/recording/TFormConvert.h"
#include "viewer/recording/TFormDirSet.h"
#include "viewer/recording/TFormPlayer.h"

using namespace viewer::recording;
using namespace playertests;
using platform::Answer;
using testsupport::ScriptedInteraction;

namespace {

// The tests compare the whole message, so this must match the form's wording letter for letter.
// The same text is expected for a file a recorder still holds and for one that was left
// unfinished.
const QString Refused = "File is recording, please choose other!";

// Joins the three columns with bars so that a failed comparison shows the full row: the row number
// counted from 1, the file name without its extension, then the size or "Recording...". A 10-byte
// c.Dat in third place gives "3|c|0.00MB".
QStringList RowTexts(const TFormPlayer& form)
{
    QStringList rows;
    for (int i = 0; i < form.ListView->topLevelItemCount(); ++i) {
        const auto* item = form.ListView->topLevelItem(i);
        rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
    }
    return rows;
}

// Clears the old selection first, since setSelected adds to what is already selected. Rows count
// from 0 here, one less than the number the row shows. topLevelItem gives null for a row that does
// not exist, so the list must be filled before the call.
void Select(TFormPlayer& form, std::initializer_list<int> rows)
{
    form.ListView->clearSelection();
    for (int row : rows)
        form.ListView->topLevelItem(row)->setSelected(true);
}

class Player : public ShippedLanguage {
protected:
    // Plays what `start` starts and returns the picture indexes shown.
    std::vector<uint32_t> PlayToEnd(TFormPlayer& form, const std::function<void()>& start)
    {
        std::vector<uint32_t> shown;
        // Connected before start() so that a picture shown during that call is counted too. The
        // connection has no receiver object and its lambda writes to a local, so it must be cut by
        // hand before the function returns.
        auto connection = QObject::connect(&form.Playback(), &RecordingPlayback::picture,
                                           [&](const QImage& image, uint32_t index) {
                                               EXPECT_EQ(image.size(), QSize(320, 240));
                                               // When the signal reaches this slot the bar must
                                               // already stand at the picture's index, counted from
                                               // 0. The last of three pictures therefore leaves it
                                               // at 2, although its maximum is 3.
                                               EXPECT_EQ(form.fcProgressBar->value(), int(index));
                                               shown.push_back(index);
                                           });
        start();
        // Pictures arrive through the event loop, so the test has to pump it until the form stops
        // playing. If the wait gives up, the expectation fails but the pictures seen so far are
        // still returned.
        EXPECT_TRUE(platform::pumpUntil([&] { return !form.Playing(); }, 20000));
        QObject::disconnect(connection);
        return shown;
    }
};

}  // namespace

TEST_F(Player, ListsRecordingsWithNamesSizesAndHeldFiles)
{
    WriteAll(rec / "2024-03-05-14-07-09.DAT", Bytes(1572864, 0));  // 1.5 MB
    WriteAll(rec / "b.dat", {});
    WriteAll(rec / "c.Dat", Bytes(10));
    WriteAll(rec / "notes.txt", Bytes(5));
    WriteAll(rec / "noext", Bytes(5));
    // A folder and a symbolic link with .dat names are there to be left out. Neither appears in
    // the lists below, while the link's target b.dat does.
    fs::create_directories(rec / "sub.dat");
    fs::create_symlink(rec / "b.dat", rec / "link.dat");
    HoldingRecorder recorder(rec, "held");

    // The extension counts in any mix of cases, as .DAT and .Dat show, and a file that is still
    // held is listed like the others.
    EXPECT_EQ(RecordingFolderFiles(rec, RecordingFilter::ImageFiles),
              (std::vector<fs::path>{rec / "2024-03-05-14-07-09.DAT", rec / "b.dat", rec / "c.Dat", rec / "held.dat"}));
    // The four files above plus noext and notes.txt.
    EXPECT_EQ(RecordingFolderFiles(rec, RecordingFilter::AllFiles).size(), 6u);

    TFormPlayer form(nullptr, rec);
    form.show();
    // 1572864 bytes are 1.5 times 1048576, hence 1.50MB, while 10 bytes round down to 0.00MB. A
    // held file shows its state in place of a size.
    EXPECT_EQ(RowTexts(form), (QStringList{"1|2024-03-05-14-07-09|1.50MB", "2|b|0.00MB", "3|c|0.00MB",
                                           "4|held|Recording..."}));
    EXPECT_EQ(form.FormDirSet->FileListBox->count(), 4);

    // Index 1 selects all files. Refreshing the list of the folder form must also refill the
    // player's rows, as no method of the player is called in between.
    form.FormDirSet->FilterComboBox1->setCurrentIndex(1);
    form.FormDirSet->RefreshFileList();
    EXPECT_TRUE(RowTexts(form).contains("5|noext|0.00MB"));
    EXPECT_TRUE(RowTexts(form).contains("6|notes|0.00MB"));
}

TEST(RecordingBrowser, HeaderLinesShowKindChannelAndNamesAsPlainText)
{
    struct Case {
        uint8_t kind;
        uint8_t channel;
        QString kindLine;
        QString channelLine;
    };
    // Kinds 0 to 2 have a title line. For kind 7 that line is dropped altogether, not left blank,
    // so the address moves up to first place. Channels 1 and 4 are shown by number, while 0 and 5
    // both fall outside the known ones.
    const Case cases[] = {
        {0, 1, " [ Kestro3  Image File ] ", "Channel : 1"},
        {1, 4, " [ Ostrel Image File ] ", "Channel : 4"},
        {2, 0, " [ Vormis Image File ] ", "Unknow channel"},
        {7, 5, "", "Unknow channel"},
    };
    for (const Case& c : cases) {
        RecordFileHeader header;
        header.Kind = c.kind;
        header.Channel = c.channel;
        header.CameraAddress = {10, 0, 0, 7};
        header.CameraPort = 2000;
        // The byte E9 is é in Latin-1 but no valid UTF-8 on its own, so the name has to be decoded
        // as Latin-1 to give the expected text. The tag must come out as typed, not as formatting.
        header.CameraName = "<b>x\xe9";
        header.PublisherName = std::string(24, 'P');
        header.PictureCount = 300;
        header.StartTime = "2024-03-05-14-07-09";
        header.EndTime = "2024-03-05-14-08-09";
        header.DurationSeconds = 60;
        QStringList expected;
        if (!c.kindLine.isEmpty())
            expected << c.kindLine;
        expected << "Address : 10.0.0.7 : 2000" << QString::fromUtf8("Camera Name : <b>xé")
                 << "Publisher Name : " + QString(24, 'P') << c.channelLine << "Total Image : 300" << QString(40, '-')
                 << "Start Time : 2024-03-05-14-07-09" << "End Time : 2024-03-05-14-08-09" << "Recording Time : 60";
        EXPECT_EQ(HeaderLines(header), expected) << int(c.kind);
    }
}

TEST_F(Player, ClickShowsTheHeaderOfTheLastSelectedRowAndPlayShowsEveryPicture)
{
    WriteRecording(rec / "a.dat", APictures(2));
    WriteRecording(rec / "b.dat", APictures(3));
    WriteRecording(rec / "empty.dat", {});
    TFormPlayer form(nullptr, rec);
    form.show();

    // With two rows selected the later one wins: the memo must show the 3 pictures of b.dat, not
    // the 2 of a.dat.
    Select(form, {0, 1});
    form.ListViewClick();
    const QStringList memo = form.Memo->toPlainText().split('\n');
    EXPECT_EQ(memo.value(0), " [ Vormis Image File ] ");
    EXPECT_EQ(memo.value(2), "Camera Name : Gate");
    EXPECT_TRUE(memo.contains("Total Image : 3"));
    EXPECT_EQ(form.fcProgressBar->maximum(), 3);

    form.TrackBarPlaySpeed->setValue(1);
    // Play uses the selection left by the click above, so the indexes are those of b.dat. At the
    // end of a playback the bar goes back to 0.
    EXPECT_EQ(PlayToEnd(form, [&] { form.Play1Click(); }), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(form.fcProgressBar->value(), 0);

    Select(form, {2});
    // A finished recording without pictures must start and end on its own without showing
    // anything; otherwise the wait in PlayToEnd would run out.
    EXPECT_TRUE(PlayToEnd(form, [&] { form.ListViewDblClick(); }).empty());
    EXPECT_EQ(form.fcProgressBar->value(), 0);
}

TEST_F(Player, AClickClosesTheFileBeforeItsPauseSoADeleteDuringThePauseRemovesIt)
{
    WriteRecording(rec / "a.dat", APictures(1));
    TFormPlayer form(nullptr, rec);
    form.show();
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.answer(Answer::Ok);
    Select(form, {0});
    bool deleted = false;
    // A zero timer fires when the event loop next runs. Nothing pumps events between here and the
    // check of the flag except ListViewClick itself, so the delete lands inside that call.
    QTimer::singleShot(0, &form, [&] {
        form.Delete1Click();
        deleted = true;
    });
    form.ListViewClick();
    // If the click did not run the event loop, the delete would still be waiting and the checks
    // below would say nothing about the pause.
    ASSERT_TRUE(deleted);  // handled during the pause
    EXPECT_FALSE(fs::exists(rec / "a.dat"));
    EXPECT_TRUE(form.Rows().empty());
}

TEST_F(Player, ListActionsAndClosingStopAPlaybackAndPlayDoesNotStartASecond)
{
    // Fifty pictures keep the playback going long enough for each action to interrupt it.
    WriteRecording(rec / "a.dat", APictures(50));
    TFormPlayer form(nullptr, rec);
    form.show();
    form.TrackBarPlaySpeed->setValue(10);
    Select(form, {0});

    const std::vector<std::function<void()>> stops = {
        [&] { form.ListViewClick(); },
        [&] { form.ButtonUpdateClick(); },
        [&] { form.close(); },
    };
    for (const auto& stop : stops) {
        form.show();
        Select(form, {0});
        form.ListViewDblClick();
        // The bar stands at 0 both when idle and at the first picture, so waiting for 1 proves
        // that the second picture has been reached.
        ASSERT_TRUE(platform::pumpUntil([&] { return form.fcProgressBar->value() >= 1; }, 10000));
        form.Play1Click();  // ignored while playing
        form.ListViewDblClick();
        EXPECT_TRUE(form.Playing());
        // Nothing is pumped between the action and the checks, so the playback must be over and
        // the bar reset by the time the action returns.
        stop();
        EXPECT_FALSE(form.Playing());
        EXPECT_EQ(form.fcProgressBar->value(), 0);
    }
}

TEST_F(Player, RefusesUnfinishedAndHeldRecordings)
{
    WriteRecording(rec / "open.dat", APictures(2), 2, false);
    HoldingRecorder recorder(rec, "held");
    TFormPlayer form(nullptr, rec);
    form.show();
    // Rows are sorted by name, so row 0 is held.dat and row 1 is open.dat. Each pass has its own
    // script, which lets the check demand exactly one message per file.
    for (int row : {0, 1}) {
        ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.answer(Answer::Ok);
        Select(form, {row});
        form.Play1Click();
        EXPECT_EQ(script.messages(), QStringList{Refused});
        EXPECT_FALSE(form.Playing());
    }
}

TEST_F(Player, OpenPlaysTheChosenFile)
{
    // Written outside the listed folder, so no row stands for it and the path given to the file
    // dialog is the sole way to reach it.
    WriteRecording(dir / "elsewhere.dat", APictures(2));
    TFormPlayer form(nullptr, rec);
    form.show();
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.path(QString::fromStdString((dir / "elsewhere.dat").string()));
    EXPECT_EQ(PlayToEnd(form, [&] { form.Open1Click(); }), (std::vector<uint32_t>{0, 1}));
}

TEST_F(Player, DamagedRecordingsStopPlaybackWithOneMessageNamingTheRecord)
{
    WriteRecording(rec / "good.dat", APictures(3));
    const Bytes good = ReadAll(rec / "good.dat");
    // Header of 168 bytes, first record of 64, then the first picture. All damage is placed from
    // this offset on, so the first picture stays whole and must still be shown.
    const size_t second = 168 + 64 + QuadrantJpeg('A').size();  // the second record
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        size_t pictures;  // shown before the damage
        const char* says;
    };
    // The second case zeroes 100 bytes inside the picture and leaves its record alone, so the
    // fault shows up on decoding and not on reading. The third keeps 30 of the record's 64 bytes.
    // The message counts records from 1, while picture indexes count from 0.
    const Case cases[] = {
        {"past-end", [&](Bytes& b) { b[second + 12] = 0xF0; b[second + 13] = 0xFF; }, 1, "Record 2"},
        {"undecodable", [&](Bytes& b) { std::fill(b.begin() + long(second) + 64 + 600, b.begin() + long(second) + 64 + 700, 0x00); }, 1, "Record 2"},
        {"cut", [&](Bytes& b) { b.resize(second + 30); }, 1, "Record 2"},
    };
    // Built before the damaged files are written and shown after, so the rows found below depend
    // on the list being read again by then.
    TFormPlayer form(nullptr, rec);
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        WriteAll(rec / (std::string(c.name) + ".dat"), bytes);
    }
    form.show();
    for (const Case& c : cases) {
        ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.answer(Answer::Ok);
        // The list is sorted by name, not in the order of the cases, so the row is looked up by
        // file name. Its position in Rows() is also its position in the ListView.
        const auto& rows = form.Rows();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecordingRow& r) {
            return r.Path.filename() == std::string(c.name) + ".dat";
        });
        ASSERT_NE(row, rows.end());
        Select(form, {int(row - rows.begin())});
        EXPECT_EQ(PlayToEnd(form, [&] { form.Play1Click(); }).size(), c.pictures) << c.name;
        ASSERT_EQ(script.messages().size(), 1) << c.name;
        EXPECT_TRUE(script.messages()[0].startsWith(c.says)) << script.messages()[0].toStdString();
        EXPECT_FALSE(form.Playing());
        EXPECT_EQ(form.fcProgressBar->value(), 0);
    }
}

TEST(RecordingBrowser, TellsTheKindOfAFileByTheStartOfItsHeader)
{
    const auto alarm = [](uint8_t kind) {
        RecordFileHeader header;
        header.Kind = kind;
        header.CameraAddress = {1, 0, 0, 0};  // as a month, 1
        header.CameraPort = 0;
        const auto bytes = header.Encode();
        return Bytes(bytes.begin(), bytes.end());
    };
    // Everything after the 12-byte header is filled with 0x41, so the decision has to come from
    // the header. A size of 12 leaves the header alone.
    const auto imageData = [](int32_t year, int32_t month, int32_t day, size_t size = 168) {
        const auto bytes = ImageDataFileHeader{year, month, day}.Encode();
        Bytes file(bytes.begin(), bytes.end());
        file.resize(size, 0x41);
        return file;
    };
    // Year 2048 is 0x0800 and is stored as 00 08 00 00, so it starts with a zero just as an alarm
    // recording does, and the first byte cannot settle the kind. Year 22005 still passes and 30005
    // does not, so the upper limit lies between them. Months above 12 and a day of 0 are turned
    // down.
    const std::pair<Bytes, RecordingKind> cases[] = {
        {alarm(0), RecordingKind::AlarmRecording},
        {alarm(2), RecordingKind::AlarmRecording},
        {alarm(7), RecordingKind::AlarmRecording},
        {Bytes{0, 2, 1}, RecordingKind::AlarmRecording},  // cut: the reader says so
        {imageData(2048, 3, 4), RecordingKind::ImageData},  // a year with a zero low byte
        {imageData(12005, 12, 31), RecordingKind::ImageData},
        {imageData(22005, 1, 1), RecordingKind::ImageData},
        {imageData(2005, 3, 4, 12), RecordingKind::ImageData},  // no pictures yet
        {imageData(0, 3, 4), RecordingKind::Other},
        {imageData(2005, 13, 4), RecordingKind::Other},
        {imageData(2005, 3, 0), RecordingKind::Other},
        {imageData(30005, 3, 4), RecordingKind::Other},
        {Bytes(168, 0xFF), RecordingKind::Other},
        {Bytes{}, RecordingKind::Other},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(KindOfRecording(cases[i].first), cases[i].second) << "case " << i;
}

// The record folder holds the main window's image data files beside the
// alarm recordings, both named *.dat. Each is listed as what it is and shows
// only its own fields; only alarm recordings play or convert here.
TEST_F(Player, AFolderOfBothKindsShowsEachFileAsWhatItIs)
{
    // A child process writes one finished recording of each kind with 3 pictures. It must exit
    // before the form lists the folder, or the files could still be held.
    for (const char* kind : {"alarm", "imagedata"}) {
        QProcess child;
        child.start(KESTRO_RECORDING_CHILD, {kind, QString::fromStdString(rec.string()), "--name", kind,
                                             "--pictures", "3", "--interval-ms", "0", "--finish"});
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }
    // Thirteen bytes, one more than an image data header, so this file is turned down for what it
    // contains and not for being too short.
    WriteAll(rec / "notes.dat", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n', 'x'});
    const Bytes dataFile = ReadAll(rec / "imagedata.dat");
    // The child sets the date, so the expected memo line takes it from the file. Using today's
    // date could fail around midnight.
    const auto date = ImageDataFileHeader::Decode(std::span(dataFile).first<ImageDataFileHeader::Size>());

    TFormPlayer form(nullptr, rec);
    form.show();
    ASSERT_EQ(form.Rows().size(), 3u);
    EXPECT_EQ(RowTexts(form)[0].section('|', 1, 1), "alarm");
    EXPECT_EQ(form.ListView->topLevelItem(0)->toolTip(1), "");
    EXPECT_EQ(form.ListView->topLevelItem(1)->toolTip(1), "Image data file");
    EXPECT_EQ(form.ListView->topLevelItem(2)->toolTip(1), "Not a recording");
    EXPECT_NE(form.ListView->topLevelItem(1)->foreground(1), form.ListView->topLevelItem(0)->foreground(1));

    const QString dataRefusal =
        "This is an image data file of the viewer's own recordings, not an alarm recording. "
        "\"Function > Play Stored Images ...\" plays it.";
    const QString otherRefusal = "This file is neither an alarm recording nor an image data file.";
    const auto memoAfterClick = [&](int row) {
        Select(form, {row});
        form.ListViewClick();
        return form.Memo->toPlainText().split('\n');
    };
    const QStringList alarmLines = memoAfterClick(0);
    EXPECT_EQ(alarmLines.value(0), " [ Vormis Image File ] ");
    EXPECT_TRUE(alarmLines.value(1).startsWith("Address : 127.0.0.1 : ")) << alarmLines.value(1).toStdString();
    EXPECT_TRUE(alarmLines.contains("Total Image : 3"));
    // An image data header holds just year, month and day, so the total of 3 has to come from
    // going through the records.
    EXPECT_EQ(memoAfterClick(1), (QStringList{" [ Image Data File ] ",
                                              QString::asprintf("Date : %04d/%02d/%02d", date.Year, date.Month, date.Day),
                                              "Total Image : 3", QString(40, '-'), dataRefusal}));
    EXPECT_EQ(memoAfterClick(2), QStringList{otherRefusal});

    // Play, Open and Convert to AVI refuse the other kinds with what they are.
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // Five messages are expected: Play and Convert for each of two rows, then Open.
    for (int i = 0; i < 5; ++i)
        script.answer(Answer::Ok);
    form.CompressorChosen = true;
    for (const int row : {1, 2}) {
        Select(form, {row});
        form.Play1Click();
        EXPECT_FALSE(form.Playing());
        // Queued before the call because ConverttoAVIClick does not return until its dialog is
        // closed. The refusal comes after Ok is pressed, and no .avi file may be left behind.
        script.modal([](QDialog* dialog) { qobject_cast<TFormConvert*>(dialog)->ButtonOk->click(); });
        form.ConverttoAVIClick();
    }
    script.path(QString::fromStdString((rec / "imagedata.dat").string()));
    form.Open1Click();
    EXPECT_FALSE(form.Playing());
    // The order is Play and Convert for the image data file, the same for notes.dat, then Open.
    // Open takes a path instead of a row, so it has to check the kind as well.
    EXPECT_EQ(script.messages(), (QStringList{dataRefusal, dataRefusal, otherRefusal, otherRefusal, dataRefusal}));
    EXPECT_FALSE(fs::exists(rec / "imagedata.avi"));
    EXPECT_FALSE(fs::exists(rec / "notes.avi"));

    // The alarm recording still plays.
    int shown = 0;
    QObject::connect(&form.Playback(), &RecordingPlayback::picture, [&] { ++shown; });
    Select(form, {0});
    form.Play1Click();
    EXPECT_TRUE(platform::pumpUntil([&] { return !form.Playing(); }, 20000));
    EXPECT_EQ(shown, 3);
}

TEST_F(Player, DeleteRemovesTheSelectedFilesAfterOk)
{
    for (const char* name : {"a.dat", "b.dat", "c.dat"})
        WriteRecording(rec / name, APictures(1));
    TFormPlayer form(nullptr, rec);
    form.show();
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // The first click is cancelled and must change nothing. The second relies on the selection
    // having survived that, as the rows are not selected again.
    script.answer(Answer::Cancel).answer(Answer::Ok);
    Select(form, {0, 2});
    form.Delete1Click();
    EXPECT_EQ(form.Rows().size(), 3u);
    form.Delete1Click();
    EXPECT_EQ(RecordingFolderFiles(rec, RecordingFilter::AllFiles), std::vector<fs::path>{rec / "b.dat"});
    // The remaining row is renumbered from 2 to 1.
    EXPECT_EQ(RowTexts(form), QStringList{"1|b|0.00MB"});
    ASSERT_EQ(script.prompts().size(), 2u);
    EXPECT_EQ(script.prompts()[0].text, "Delete the selected files?");
    EXPECT_EQ(script.prompts()[0].title, "Information");
}

TEST_F(Player, DeleteAllNamesFolderAndCountAndSparesHeldFilesAndWhatLinksPointTo)
{
    WriteRecording(rec / "a.dat", APictures(1));
    WriteAll(rec / "notes.txt", Bytes(3));
    WriteAll(dir / "outside.dat", Bytes(3));
    fs::create_symlink(dir / "outside.dat", rec / "link.dat");
    HoldingRecorder recorder(rec, "held");
    TFormPlayer form(nullptr, rec);
    form.show();
    // With all files listed, notes.txt is part of what Delete All removes.
    form.FormDirSet->FilterComboBox1->setCurrentIndex(1);
    form.FormDirSet->RefreshFileList();

    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.answer(Answer::Ok);
    form.DeleteAll1Click();
    ASSERT_EQ(script.prompts().size(), 1u);
    EXPECT_TRUE(script.prompts()[0].text.contains(QString::fromStdString(rec.string())));
    // The count follows the list: a.dat, held.dat and notes.txt. The held file is counted although
    // it is spared, and the link is not listed, so it is neither counted nor removed.
    EXPECT_TRUE(script.prompts()[0].text.contains("3 files"));
    EXPECT_EQ(RecordingFolderFiles(rec, RecordingFilter::AllFiles), std::vector<fs::path>{rec / "held.dat"});
    EXPECT_TRUE(fs::exists(dir / "outside.dat"));
    EXPECT_TRUE(fs::is_symlink(rec / "link.dat"));
}

TEST_F(Player, RowsKeepTheirFilesWhenTheFolderFormIsCancelledElsewhere)
{
    WriteRecording(rec / "a.dat", APictures(1));
    fs::create_directories(dir / "other");
    // Both folders hold a file of the same name. A row that kept just the name and joined it to
    // whatever folder the form shows would delete the wrong one.
    WriteRecording(dir / "other" / "a.dat", APictures(1));
    TFormPlayer form(nullptr, rec);
    form.show();

    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.modal([&](QDialog* dialog) {
        auto* dirSet = qobject_cast<TFormDirSet*>(dialog);
        ASSERT_TRUE(dirSet->DirectoryListBox->setDirectory(QString::fromStdString((dir / "other").string())));
        dirSet->ButtonCancel->click();
    });
    form.SelectDir1Click();
    // Cancel has to undo the move already made in the directory box, not merely close the form.
    EXPECT_EQ(form.FormDirSet->Folder(), rec);

    script.answer(Answer::Ok);
    Select(form, {0});
    form.Delete1Click();
    EXPECT_FALSE(fs::exists(rec / "a.dat"));
    EXPECT_TRUE(fs::exists(dir / "other" / "a.dat"));

    // The same move ended with OK does take effect, and the rows then carry paths in the new
    // folder.
    script.modal([&](QDialog* dialog) {
        auto* dirSet = qobject_cast<TFormDirSet*>(dialog);
        ASSERT_TRUE(dirSet->DirectoryListBox->setDirectory(QString::fromStdString((dir / "other").string())));
        dirSet->ButtonOK->click();
    });
    form.SelectDir1Click();
    ASSERT_EQ(form.Rows().size(), 1u);
    EXPECT_EQ(form.Rows()[0].Path, dir / "other" / "a.dat");
}

TEST_F(Player, AboutAndCaptions)
{
    // The form is never shown here, so its captions must be set by the constructor.
    TFormPlayer form(nullptr, rec);
    EXPECT_EQ(form.windowTitle(), "Image List");
    EXPECT_EQ(form.FormDirSet->windowTitle(), "File Directory");
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.answer(Answer::Ok);
    form.About1Click();
    EXPECT_EQ(script.messages(), QStringList{"Image Player Ver:1.0.0.0"});
}
