// The AVI converter: frames, names, rates, and what damage leaves behind.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "common/JpegDecode.h"
#include "platform/CompressorDialog.h"
#include "tests/support/AviProbe.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/WindowFit.h"
#include "tests/viewer/recording/BrowserFixtures.h"
#include "viewer/recording/RecordingConverter.h"
#include "viewer/recording/TFormConvert.h"
#include "viewer/recording/TFormPlayer.h"
#include "viewer/recording/TMyAVI.h"

using namespace viewer::recording;
using namespace playertests;
using platform::Answer;
using testsupport::ScriptedInteraction;

namespace {

using Quadrants = std::array<int, 4>;

// The mean grey of each quadrant of a 640 x 480 frame, away from the edges
// where JPEG and scaling blur.
Quadrants QuadrantsOf(const QByteArray& frame)
{
    // Each sample lies 40 pixels inside its 320 x 240 quadrant. For i = 3 the corner is (320,
    // 240), so the mean is taken from (360, 280) to (600, 440). Adding 0.5 before the cast rounds
    // to the nearest grey instead of down.
    Quadrants q{};
    for (int i = 0; i < 4; ++i) {
        const int x = (i % 2) * 320, y = (i / 2) * 240;
        q[size_t(i)] = int(testsupport::meanGrey(frame, 640, x + 40, y + 40, x + 280, y + 200) + 0.5);
    }
    return q;
}

void ExpectFrames(const fs::path& avi, const std::vector<Quadrants>& expected)
{
    const auto frames = testsupport::decodeGrey(avi, 640, 480);
    // Stops before the loop can index past the end of `expected`. The quadrant greys lie 85 apart,
    // so a tolerance of 12 absorbs compression noise but still catches swapped quadrants.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        const Quadrants got = QuadrantsOf(frames[f]);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_NEAR(got[q], expected[f][q], 12) << "frame " << f << " quadrant " << q;
    }
}

// The frames as the converter made them by painting: each picture's part
// painted, enlarged by repeating pixels, over a 640 x 480 RGB frame that
// starts black and keeps what the pictures before left on it, and the whole
// frame handed to the compressor.
void WritePaintedFrames(const fs::path& avi, const std::vector<Picture>& pictures,
                        const platform::CompressorSettings& compressor)
{
    // Rate and size are set before the file is opened, and the compressor after that but before
    // the first frame. The writer is destroyed on return, before the callers decode the file.
    TMyAVI writer;
    writer.FrameRate = 15;
    writer.Width = 640;
    writer.Height = 480;
    ASSERT_EQ(writer.OpenAVIFile(avi, TMyAVI::CreateMode), 0u);
    ASSERT_EQ(writer.SetCompressor(compressor), 0u);
    // One image serves all pictures, which is how earlier content stays visible around or instead
    // of a later picture. The fill is needed because a new QImage has undefined pixels.
    QImage frame(640, 480, QImage::Format_RGB888);
    frame.fill(Qt::black);
    for (const Picture& picture : pictures) {
        const common::JpegDecodeResult decoded = common::DecodeJpeg(picture.Jpeg);
        ASSERT_TRUE(decoded.ok()) << decoded.Error.toStdString();
        QRect part;
        // The part follows from the size code, not from the decoded size, except that a '@'
        // picture of at most 240 rows counts as one field. Its 240 rows are then stretched to 480,
        // while a taller one maps row for row.
        if (picture.SizeCode == '@')
            part = QRect(0, 0, 640, decoded.Image.height() > 240 ? 480 : 240);
        else if (picture.SizeCode == 'A')
            part = QRect(0, 0, 320, 240);
        else if (picture.SizeCode == 'B')
            part = QRect(0, 0, 160, 120);
        // Other size codes leave `part` invalid, so nothing is painted. The frame is still written
        // below, which keeps one frame per picture: a 'C' after a '@' repeats the '@' frame.
        if (part.isValid()) {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // The part may be larger or smaller than the decoded image. A 160 x 120 image under
            // code 'A' is doubled and covers the top left 320 x 240 only; a 320 x 240 image under
            // 'B' loses all but its top left 160 x 120, which is enlarged four times.
            painter.drawImage(frame.rect(), decoded.Image, part);
        }
        ASSERT_EQ(writer.WriteFrame(frame), 0u);
    }
}

struct Codec {
    const char* Name;
    uint32_t Handler;
};
const Codec Codecs[] = {
    {"uncompressed", platform::HandlerUncompressed},
    {"DivX", platform::fourCC('D', 'I', 'V', 'X')},
    {"Motion JPEG (full-range luma)", platform::fourCC('M', 'J', 'P', 'G')},
    {"FFV1 (lossless)", platform::fourCC('F', 'F', 'V', '1')},
};

// Converts `pictures` through the converter and by painting; the decoded
// frames of both, in the stream's own pixel format.
std::pair<QByteArray, QByteArray> ConvertedAndPainted(const fs::path& folder, const std::vector<Picture>& pictures,
                                                      uint32_t handler)
{
    WriteRecording(folder / "x.dat", pictures);
    // Both writers get the same settings, so a difference between the decoded results comes from
    // how the frames were drawn and not from the compressor's options.
    platform::CompressorSettings settings;
    settings.handler = handler;
    RecordingConverter converter(folder / "x.dat");
    EXPECT_EQ(converter.Open(), RecordingConverter::Status::Ready);
    EXPECT_EQ(converter.Convert(15, settings).Frames, int(pictures.size()));
    WritePaintedFrames(folder / "painted.avi", pictures, settings);
    std::pair<QByteArray, QByteArray> frames{testsupport::decodeRaw(folder / "x.avi"),
                                             testsupport::decodeRaw(folder / "painted.avi")};
    // Clears the name, because WriteRecording creates its file exclusively and a later call in the
    // same folder uses x.dat again.
    fs::remove(folder / "x.dat");
    return frames;
}

// Expected greys in the order of QuadrantsOf. A mirrored Whole would read {170, 255, 0, 85} and an
// upside-down one {85, 0, 255, 170}, so neither can pass for it.
constexpr Quadrants Black{0, 0, 0, 0};
constexpr Quadrants Whole{255, 170, 85, 0};

class Converter : public ShippedLanguage {
protected:
    // Converts row `row` of a browser on `rec` at `fps` through the forms.
    void ConvertRow(TFormPlayer& form, ScriptedInteraction& script, int row, const QString& fps = "15")
    {
        // The converter takes the first selected row, so a selection left from an earlier call
        // could send the wrong recording.
        form.ListView->clearSelection();
        form.ListView->topLevelItem(row)->setSelected(true);
        // The handler has to be queued before the click below, since the modal dialog holds up
        // ConverttoAVIClick until it is closed. `fps` is captured by value, so the handler does
        // not depend on this call's argument.
        script.modal([fps](QDialog* dialog) {
            auto* convert = qobject_cast<TFormConvert*>(dialog);
            ASSERT_NE(convert, nullptr);
            EXPECT_EQ(convert->ComboBoxFPS->count(), 15);
            EXPECT_EQ(convert->ComboBoxFPS->currentText(), "15");
            convert->ComboBoxFPS->setCurrentText(fps);
            convert->ButtonOk->click();
        });
        form.ConverttoAVIClick();
    }
};

}  // namespace

TEST(RecordingConverter, NamesTheAviAfterTheSourceAndRefusesToOverwriteIt)
{
    // Just the last extension is replaced, whatever its case; a name without one gets .avi
    // appended, and the inner dot of a.b.dat survives.
    const std::pair<fs::path, fs::path> names[] = {
        {"/rec/X.DAT", "/rec/X.avi"},
        {"/rec/abcd", "/rec/abcd.avi"},
        {"/rec/a.b.dat", "/rec/a.b.avi"},
    };
    for (const auto& [source, avi] : names)
        EXPECT_EQ(RecordingConverter::AviPathFor(source), avi);

    testsupport::TempDir dir;
    // A recording that already bears the .avi name would be its own target. The size check at the
    // end shows that Open left it whole: 168 bytes, then 64 plus the JPEG for the one picture,
    // then 64 more from Finish.
    WriteRecording(dir / "X.avi", APictures(1));
    RecordingConverter converter(dir / "X.avi");
    EXPECT_EQ(converter.Open(), RecordingConverter::Status::SameFile);
    EXPECT_EQ(ReadAll(dir / "X.avi").size(), 168 + 64 + QuadrantJpeg('A').size() + 64);
}

TEST_F(Converter, WritesOneStretchedKeyFramePerRecordAtTheChosenRate)
{
    const Bytes a = QuadrantJpeg('A');
    // Codes 0 and 'C' are not drawn. The first picture has nothing before it and so gives a black
    // frame, while the last repeats the '@' frame; five records still make five frames.
    WriteRecording(rec / "k2.dat", {{0, a}, {'B', QuadrantJpeg('B')}, {'A', a}, {'@', QuadrantJpeg('@')}, {'C', a}});
    WriteRecording(rec / "k1.dat", {{'A', a}, {'@', QuadrantJpeg('@')}}, 1);
    WriteAll(rec / "k1.avi", Bytes(100000, 0x55));  // replaced
    TFormPlayer form(nullptr, rec);
    form.show();

    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // Modal handlers are used in the order they are queued, and the compressor dialog comes before
    // the convert form. Rejecting it still counts as a choice, so the second ConvertRow queues a
    // handler for the convert form alone.
    script.modal([](QDialog* dialog) { dialog->reject(); });  // the compressor choice, once
    ConvertRow(form, script, 1);
    EXPECT_TRUE(form.CompressorChosen);
    // Row 0 is k1.dat although it was written second. Its rate of 1 differs from the preselected
    // 15, so the 1/1 found below must come from the combo box.
    ConvertRow(form, script, 0, "1");
    EXPECT_TRUE(script.messages().isEmpty());

    const auto k2 = testsupport::probeAvi(rec / "k2.avi");
    ASSERT_TRUE(k2.ok) << k2.error.toStdString();
    EXPECT_EQ(k2.frameRate, "15/1");
    EXPECT_EQ(k2.width, 640);
    EXPECT_EQ(k2.height, 480);
    EXPECT_EQ(k2.frames, 5);
    // With as many key packets as packets, each frame can be decoded without the ones before it.
    EXPECT_EQ(k2.keyPackets, k2.packets);
    ExpectFrames(rec / "k2.avi", {Black, Whole, Whole, Whole, Whole});

    const auto k1 = testsupport::probeAvi(rec / "k1.avi");
    ASSERT_TRUE(k1.ok) << k1.error.toStdString();
    EXPECT_EQ(k1.frameRate, "1/1");
    ExpectFrames(rec / "k1.avi", {Whole, Whole});
}

TEST_F(Converter, EveryClosePathStopsTheConversionAndLeavesAPlayableAviOfThePicturesSoFar)
{
    WriteRecording(rec / "a.dat", APictures(6));
    const std::pair<const char*, std::function<void(TFormConvert*)>> paths[] = {
        {"Cancel", [](TFormConvert* form) { form->ButtonCancel->click(); }},
        {"Escape", [](TFormConvert* form) { QTest::keyClick(form, Qt::Key_Escape); }},
        {"window close", [](TFormConvert* form) { form->close(); }},
    };
    TFormPlayer form(nullptr, rec);
    // Skips the compressor dialog, so the single modal handler queued per round meets the convert
    // form.
    form.CompressorChosen = true;
    form.show();
    form.ListView->topLevelItem(0)->setSelected(true);
    for (const auto& path : paths) {
        SCOPED_TRACE(path.first);
        const auto& closeForm = path.second;
        // Otherwise the AVI of the previous round could satisfy the checks even if this round
        // wrote nothing.
        fs::remove(rec / "a.avi");
        ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.modal([&closeForm](QDialog* dialog) {
            auto* convert = qobject_cast<TFormConvert*>(dialog);
            // The user closes the form while the first frame is written.
            QTimer::singleShot(0, convert, [convert, &closeForm] { closeForm(convert); });
            // The click runs the whole conversion before it returns. The timer set above fires
            // when the conversion lets events through, so the close request arrives in the middle
            // of it; one frame out of six shows that it stopped there.
            convert->ButtonOk->click();
            EXPECT_FALSE(convert->isVisible());
        });
        form.ConverttoAVIClick();
        EXPECT_TRUE(script.messages().isEmpty());
        const auto probe = testsupport::probeAvi(rec / "a.avi");
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        EXPECT_EQ(probe.frames, 1);
        ExpectFrames(rec / "a.avi", {Whole});
    }
}

TEST_F(Converter, NoSecondConversionWritesTheAviBeingWritten)
{
    WriteRecording(rec / "x.dat", APictures(4));
    // Names that differ in case are separate files on a case-sensitive file system, yet both lead
    // to x.avi. The black frame of this one would betray it in the first conversion's result.
    WriteRecording(rec / "x.DAT", {{0, QuadrantJpeg('A')}});  // black frames, into the same x.avi
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.answer(Answer::Ok);
    TFormConvert first(nullptr, platform::CompressorSettings{});
    first.SourcePath = rec / "x.dat";
    // Runs inside first.ButtonOkClick, once that handles events, so the second form starts while
    // the first holds x.avi. The one scripted answer is for the second form's refusal.
    QTimer::singleShot(0, &first, [&] {
        TFormConvert second(nullptr, platform::CompressorSettings{});
        second.SourcePath = rec / "x.DAT";
        second.ButtonOkClick();
    });
    first.ButtonOkClick();
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages().value(0).startsWith("The AVI file is being written"))
        << script.messages().value(0).toStdString();
    const auto probe = testsupport::probeAvi(rec / "x.avi");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    ExpectFrames(rec / "x.avi", {Whole, Whole, Whole, Whole});

    // Once written, the name is free again.
    TFormConvert again(nullptr, platform::CompressorSettings{});
    again.SourcePath = rec / "x.DAT";
    again.ButtonOkClick();
    // One black frame instead of four whole ones proves that the finished AVI was replaced and
    // that the refusal was not permanent.
    ExpectFrames(rec / "x.avi", {Black});
}

// Another process converting to the same name holds the AVI file: this
// viewer's conversion is refused as one of its own would be, and the other
// process's AVI comes out whole.
TEST_F(Converter, AConversionInAnotherProcessHoldsTheAviUntilItIsFinished)
{
    WriteRecording(rec / "x.dat", APictures(5));
    WriteRecording(rec / "x.DAT", APictures(2));  // into the same x.avi
    QProcess other;
    // With --hold the child reports its first frame and then waits for a line on its input, which
    // keeps x.avi open for as long as the test needs.
    other.start(KESTRO_AVI_CHILD, {"--convert", QString::fromStdString((rec / "x.dat").string()), "--hold"});
    ASSERT_TRUE(other.waitForStarted(10000));
    const auto lineFromOther = [&other] {
        // A single read may bring several lines, so buffered ones are used up before waiting
        // again. A timeout or an ended child yields "(nothing)", which makes the comparison below
        // fail with a readable value.
        while (!other.canReadLine())
            if (!other.waitForReadyRead(30000))
                return QByteArray("(nothing)");
        return other.readLine().trimmed();
    };
    ASSERT_EQ(lineFromOther(), "frame 1");

    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // One name is the child's own source and the other a different recording. Both are refused
    // with the same text, so what counts is the target AVI and not the source.
    for (const char* name : {"x.dat", "x.DAT"}) {
        script.answer(Answer::Ok);
        TFormConvert form(nullptr, platform::CompressorSettings{});
        form.SourcePath = rec / name;
        form.ButtonOkClick();
    }
    const QString refusal = "The AVI file is being written: " + QString::fromStdString((rec / "x.avi").string());
    EXPECT_EQ(script.messages(), QStringList({refusal, refusal}));

    // Releases the child. Its output still holds the lines for the later frames, hence the check
    // of the ending alone.
    other.write("go\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_TRUE(other.readAllStandardOutput().trimmed().endsWith("converted 5"));
    const auto probe = testsupport::probeAvi(rec / "x.avi");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.frames, 5);
    ExpectFrames(rec / "x.avi", {Whole, Whole, Whole, Whole, Whole});

    // And the other way round: while this viewer converts, the other
    // process is refused.
    QProcess second;
    // The timer fires during ButtonOkClick below, and waiting inside it halts this viewer's
    // conversion with x.avi still held. The child therefore runs from start to end against a busy
    // file.
    QTimer::singleShot(0, [&] {
        second.start(KESTRO_AVI_CHILD, {"--convert", QString::fromStdString((rec / "x.DAT").string())});
        second.waitForFinished(60000);
    });
    TFormConvert form(nullptr, platform::CompressorSettings{});
    form.SourcePath = rec / "x.dat";
    form.ButtonOkClick();
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), "busy");
    // x.DAT has two pictures, so five frames show that the refused child did not touch the result.
    EXPECT_EQ(testsupport::probeAvi(rec / "x.avi").frames, 5);
}

// The language file with a generated section of CJK texts made current:
// each word of the English texts becomes CJK characters, about two for
// every three letters, so captions grow as wide as a real translation can.
void UseGeneratedCjkLanguage(const fs::path& langFile)
{
    QFile file(QString::fromStdString(langFile.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    // Just this section and the choice of it are written back; the other languages are dropped
    // from the file.
    QString cjk = "[Main]\nCurrent Language=CJK\n[CJK]\n";
    bool english = false;
    for (const QString& line : lines) {
        // Each section header switches the flag, so strings of the same name in other languages
        // are passed over.
        if (line.startsWith('['))
            english = line.trimmed() == "[English]";
        else if (english && line.startsWith("string") && line.contains('=')) {
            const qsizetype eq = line.indexOf('=');
            QString text;
            int letters = 0;
            // A word is turned into CJK when the character after it is reached. The added blank
            // ends the last word, which would otherwise be lost, and is trimmed off again when the
            // line is stored.
            for (const QChar c : line.mid(eq + 1).trimmed() + ' ') {
                if (c.isLetter()) {
                    ++letters;
                    continue;
                }
                // Two thirds of the letter count, rounded up: 6 letters give 14 / 3 = 4 characters
                // and 1 letter gives 1. With 0 letters, as between two separators, nothing is
                // added. The characters are spread over 200 code points from U+4E2D on, all of
                // them CJK ideographs.
                for (int i = 0; i < (letters * 2 + 2) / 3; ++i)
                    text += QChar(0x4E2D + (i * 37 + letters) % 200);
                letters = 0;
                text += c;
            }
            cjk += line.left(eq + 1) + text.trimmed() + '\n';
        }
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(cjk.toUtf8());
}

// Column captions that their sections cut.
QStringList CutHeaders(const QTreeWidget* list)
{
    QStringList cut;
    const QHeaderView* header = list->header();
    // The style's header margin applies on both sides of a caption, hence twice.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        const QString text = list->headerItem()->text(i);
        if (header->sectionSize(i) < header->fontMetrics().horizontalAdvance(text) + margin)
            cut << text;
    }
    return cut;
}

// The browser and the converter fit a 1366 x 768 screen with their frames
// and show every caption whole, in English and in a CJK language; the
// converter opens in the middle of the screen, wherever the browser is, and
// its empty progress bar is named and shows that nothing is done yet.
TEST_F(Converter, TheBrowserAndTheConverterFitWithEveryCaptionWholeInEveryLanguage)
{
    WriteRecording(rec / "a.dat", APictures(1));
    for (const bool cjk : {false, true}) {
        SCOPED_TRACE(cjk ? "CJK" : "English");
        // English has to come first, since this rewrites the language file without its English
        // section. The form is built afterwards so that it picks up the new texts.
        if (cjk)
            UseGeneratedCjkLanguage(dir / "program" / (platform::programName() + "_Lang.ini"));
        TFormPlayer form(nullptr, rec);
        form.CompressorChosen = true;
        form.show();
        const QRect area = form.screen()->availableGeometry();
        // Puts the browser in a corner. Centred on the screen and centred on the browser would
        // otherwise be hard to tell apart in the checks below.
        form.move(area.topLeft());
        // Joining the texts and comparing with an empty string makes a failure print the captions
        // that do not fit.
        EXPECT_EQ(testsupport::unfitTexts(&form).join('\n').toStdString(), "");
        EXPECT_EQ(CutHeaders(form.ListView).join('\n').toStdString(), "");
        if (cjk) {
            // Guards the CJK round against passing on English captions, which it would if the
            // generated section were ignored.
            EXPECT_NE(form.windowTitle(), "Image List");
        }

        ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.modal([&](QDialog* dialog) {
            auto* convert = qobject_cast<TFormConvert*>(dialog);
            EXPECT_EQ(testsupport::unfitTexts(convert).join('\n').toStdString(), "");
            EXPECT_GE(convert->width(), 296);
            const QPoint centre = convert->geometry().center();
            // One pixel is allowed because the centre of an even-sized rectangle is rounded to
            // whole pixels.
            EXPECT_LE(std::abs(centre.x() - area.center().x()), 1);
            EXPECT_LE(std::abs(centre.y() - area.center().y()), 1);
            EXPECT_EQ(convert->LabelProgress->buddy(), convert->fcProgressBar);
            EXPECT_FALSE(convert->fcProgressBar->accessibleName().isEmpty());
            EXPECT_TRUE(convert->fcProgressBar->isTextVisible());
            EXPECT_EQ(convert->fcProgressBar->text(), "0%");
            dialog->reject();
        });
        form.ListView->topLevelItem(0)->setSelected(true);
        form.ConverttoAVIClick();
    }
}

TEST_F(Converter, AskForASelectionAndTakeTheFirstSelectedRow)
{
    WriteRecording(rec / "a.dat", APictures(1));
    WriteRecording(rec / "b.dat", APictures(2));
    TFormPlayer form(nullptr, rec);
    form.CompressorChosen = true;
    form.show();
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // With no row selected the click leads to a message box instead of the convert form, so an
    // answer is queued and no modal handler.
    script.answer(Answer::Ok);
    form.ConverttoAVIClick();
    EXPECT_EQ(script.messages(), QStringList{"Please Select File!"});

    form.ListView->topLevelItem(0)->setSelected(true);
    form.ListView->topLevelItem(1)->setSelected(true);
    script.modal([](QDialog* dialog) { qobject_cast<TFormConvert*>(dialog)->ButtonOk->click(); });
    form.ConverttoAVIClick();
    EXPECT_TRUE(fs::exists(rec / "a.avi"));
    EXPECT_FALSE(fs::exists(rec / "b.avi"));
}

TEST_F(Converter, RefusesARecordingThatIsNotFinishedOrHeld)
{
    // The last argument leaves out Finish: this file is closed but incomplete, whereas held.dat is
    // open in a living process. Both must give the same message.
    WriteRecording(rec / "open.dat", APictures(2), 2, false);
    // Has to outlive the loop, because its destructor kills the process that holds the file.
    HoldingRecorder recorder(rec, "held");
    for (const char* name : {"open.dat", "held.dat"}) {
        ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.answer(Answer::Ok);
        TFormConvert form(nullptr, platform::CompressorSettings{});
        form.SourcePath = rec / name;
        form.ButtonOkClick();
        EXPECT_EQ(script.messages(), QStringList{"File is recording, please choose other!"});
    }
    EXPECT_FALSE(fs::exists(rec / "open.avi"));
    EXPECT_FALSE(fs::exists(rec / "held.avi"));
}

TEST_F(Converter, DamageStopsTheConversionAndKeepsAPlayableAvi)
{
    WriteRecording(rec / "d.dat", APictures(3));
    Bytes bytes = ReadAll(rec / "d.dat");
    // Offset of the third record: 168 bytes, then two records of 64 bytes plus one JPEG each. With
    // a JPEG of 1000 bytes that would be 168 + 2 * 1064 = 2296.
    const size_t third = 168 + 2 * (64 + QuadrantJpeg('A').size());
    bytes[third + 12] = 0xFF;  // the third picture runs past the end
    bytes[third + 13] = 0xFF;
    WriteAll(rec / "d.dat", bytes);

    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    script.answer(Answer::Ok);
    TFormConvert form(nullptr, platform::CompressorSettings{});
    form.SourcePath = rec / "d.dat";
    form.ButtonOkClick();
    ASSERT_EQ(script.messages().size(), 1);
    // Records are counted from 1 in the message, and the two before the damaged one are the two
    // frames expected below.
    EXPECT_TRUE(script.messages()[0].startsWith("Record 3")) << script.messages()[0].toStdString();
    const auto probe = testsupport::probeAvi(rec / "d.avi");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.frames, 2);
}

TEST_F(Converter, ReportsAnAviThatCannotBeMadeAndLeavesNoEmptyFile)
{
    WriteRecording(rec / "a.dat", APictures(1));
    WriteRecording(rec / "b.dat", APictures(1));
    // A folder under the target name blocks the creation of a.avi, whatever rights the test runs
    // with.
    fs::create_directories(rec / "a.avi");  // cannot be created
    platform::CompressorSettings unknown;
    unknown.handler = platform::fourCC('Z', 'Z', 'Z', 'Z');

    RecordingConverter blocked(rec / "a.dat");
    ASSERT_EQ(blocked.Open(), RecordingConverter::Status::Ready);
    const auto outcome = blocked.Convert(15, platform::CompressorSettings{});
    EXPECT_EQ(outcome.Result, RecordingConverter::Status::AviFailed);
    EXPECT_FALSE(outcome.Error.isEmpty());

    // Here the name is free and the failure comes from the compressor. The check for b.avi makes
    // sure that a refused compressor leaves no file behind.
    RecordingConverter refused(rec / "b.dat");
    ASSERT_EQ(refused.Open(), RecordingConverter::Status::Ready);
    EXPECT_EQ(refused.Convert(15, unknown).Result, RecordingConverter::Status::AviFailed);
    EXPECT_FALSE(fs::exists(rec / "b.avi"));
}

TEST_F(Converter, DivxFramesAreAllKeyFrames)
{
    const uint32_t divx = platform::fourCC('D', 'I', 'V', 'X');
    // Encoders depend on the machine, so a missing one skips the test instead of failing it.
    if (!platform::compressorPresent(divx))
        GTEST_SKIP() << "no DivX encoder here";
    WriteRecording(rec / "a.dat", APictures(4));
    platform::CompressorSettings settings;
    settings.handler = divx;
    RecordingConverter converter(rec / "a.dat");
    ASSERT_EQ(converter.Open(), RecordingConverter::Status::Ready);
    EXPECT_EQ(converter.Convert(10, settings).Frames, 4);
    const auto probe = testsupport::probeAvi(rec / "a.avi");
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.codecTag, "DIVX");
    EXPECT_EQ(probe.frames, 4);
    // MPEG-4 encoders normally store most frames as differences from others; equal counts show
    // that this is turned off here.
    EXPECT_EQ(probe.keyPackets, probe.packets);
    ExpectFrames(rec / "a.avi", {Whole, Whole, Whole, Whole});
}

TEST(RecordingConverter, DrawsTheFramesThatPaintingWholeFramesDrew)
{
    const Bytes a = QuadrantJpeg('A');
    const Bytes b = QuadrantJpeg('B');
    // A field of the quadrant picture: 640 x 240.
    testsupport::YccPicture quadrantField{640, 240, {}, std::vector<uint8_t>(640 * 240, 128),
                                          std::vector<uint8_t>(640 * 240, 128)};
    // Fills the luma plane row by row in the layout of QuadrantGrey, with 120 rows per half
    // because a field has half the height. For y = 130 and x = 400 the index is 1 * 2 + 1 = 3,
    // grey 0. Both chroma planes stay at the neutral 128.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            quadrantField.y.push_back(uint8_t(QuadrantGrey[(y / 120) * 2 + x / 320]));
    const Bytes field = testsupport::EncodeCameraJpeg(quadrantField);
    // The order matters: an undrawn picture shows what came before it, and the two that end the
    // list are drawn over a frame that is already filled.
    const std::vector<Picture> pictures{
        {'0', a},                  // not drawn: black
        {'B', b},                  // enlarged four times
        {'A', a},                  // twice
        {'@', QuadrantJpeg('@')},  // whole
        {'@', field},              // one field, twice as high
        {'C', a},                  // not drawn: the '@' frame again
        {'A', b},                  // smaller than its part: drawn over the top left only
        {'B', a},                  // larger than its part: cut
    };
    testsupport::TempDir dir;
    for (const Codec& codec : Codecs) {
        SCOPED_TRACE(codec.Name);
        if (!platform::compressorPresent(codec.Handler))
            continue;
        const auto [converted, painted] = ConvertedAndPainted(dir.path(), pictures, codec.Handler);
        // Two failed decodings would both be empty and compare as equal.
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_EQ(converted.size(), painted.size());
        EXPECT_TRUE(converted == painted) << "the decoded frames differ";
    }
}

// A '@' picture is the camera's whole picture or one field of it: either
// fills the frame with all of it, in every kind of file. Uncompressed frames
// read back pixel for pixel against libjpeg-turbo's decoding.
TEST(RecordingConverter, AtPicturesFillTheFrameWithTheWholeDecodedPicture)
{
    testsupport::TempDir dir;
    for (const int height : {480, 240}) {
        const Bytes jpeg = testsupport::EncodeCameraJpeg(testsupport::TestPicture(640, height, 11));
        const common::JpegDecodeResult decoded = common::DecodeJpeg(jpeg);
        ASSERT_TRUE(decoded.ok()) << decoded.Error.toStdString();
        ASSERT_EQ(decoded.Image.size(), QSize(640, height));
        for (const uint8_t kind : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "640 x " << height << ", kind " << int(kind));
            WriteRecording(dir / "x.dat", {{'@', jpeg}}, kind);
            RecordingConverter converter(dir / "x.dat");
            ASSERT_EQ(converter.Open(), RecordingConverter::Status::Ready);
            ASSERT_EQ(converter.Convert(15, platform::CompressorSettings{}).Frames, 1);
            const QByteArray frame = testsupport::decodeRaw(dir / "x.avi");  // bgr24, top row first
            ASSERT_EQ(frame.size(), 640 * 480 * 3);
            // Wrong pixels are counted and checked once, as a check per pixel could print up to
            // 307200 failures.
            int wrong = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    // Maps a frame row to its picture row. At height 240, rows 0 and 1 give 0 and
                    // row 479 gives 479 * 240 / 480 = 239; at height 480 each row maps to itself.
                    const QRgb want = decoded.Image.pixel(x, y * height / 480);
                    const auto* got = reinterpret_cast<const uint8_t*>(frame.constData()) + (y * 640 + x) * 3;
                    wrong += got[0] != qBlue(want) || got[1] != qGreen(want) || got[2] != qRed(want);
                }
            EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";
            // Both names are used again in the next round; without the AVI, a conversion that
            // wrote nothing could not pass on old frames.
            fs::remove(dir / "x.dat");
            fs::remove(dir / "x.avi");
        }
    }
}

// Where a picture's colours change from row to row, the painted frames'
// conversion blended each chroma sample with the rows beside the enlarged
// pixel; drawing in one pass takes the pixel's own. Brightness and, without
// chroma subsampling, every colour stay exactly as painted, also beside
// pictures of odd sizes that cover only part of the frame.
TEST(RecordingConverter, DetailedPicturesKeepThePaintedPixelsAndBrightness)
{
    const auto camera = [](char sizeCode, int seed) {
        const QByteArray jpeg = testsupport::EncodeCameraPicture(sizeCode, seed).Jpeg;
        return Picture{uint8_t(sizeCode), Bytes(jpeg.begin(), jpeg.end())};
    };
    const auto odd = [](char sizeCode, int width, int height) {
        return Picture{uint8_t(sizeCode), testsupport::EncodeCameraJpeg(testsupport::TestPicture(width, height, 3))};
    };
    // The odd pictures come last, over a filled frame. The 7 x 5 one under '@' counts as a field
    // and covers 7 x 10 pixels; the 33 x 17 one under 'B' is enlarged four times and covers 132 x
    // 68. Around them the earlier picture has to stay exact.
    const std::vector<Picture> pictures{camera('B', 1), camera('A', 2), camera('@', 3), odd('@', 7, 5),
                                        odd('B', 33, 17)};
    const qsizetype count = qsizetype(pictures.size());
    testsupport::TempDir dir;
    {
        SCOPED_TRACE("uncompressed");
        const auto [converted, painted] = ConvertedAndPainted(dir.path(), pictures, platform::HandlerUncompressed);
        ASSERT_EQ(painted.size(), count * 640 * 480 * 3);
        EXPECT_TRUE(converted == painted) << "the decoded frames differ";
    }
    const uint32_t ffv1 = platform::fourCC('F', 'F', 'V', '1');
    // The uncompressed half has already been checked at this point, so a skip drops just the luma
    // comparison.
    if (!platform::compressorPresent(ffv1))
        GTEST_SKIP() << "no FFV1 encoder here";
    const auto [converted, painted] = ConvertedAndPainted(dir.path(), pictures, ffv1);
    // A 4:2:0 frame holds the full luma plane and two chroma planes of a quarter of its size:
    // 307200 * 3 / 2 = 460800 bytes.
    constexpr qsizetype luma = 640 * 480, frame = luma * 3 / 2;
    ASSERT_EQ(painted.size(), count * frame);
    ASSERT_EQ(converted.size(), painted.size());
    // Compares the luma at the start of each frame and passes over the chroma behind it, which may
    // differ between the two ways of drawing. Frame 2 starts at byte 921600.
    for (qsizetype f = 0; f < count; ++f)
        EXPECT_TRUE(converted.mid(f * frame, luma) == painted.mid(f * frame, luma)) << "frame " << f;
}
