/*
 * Plays a recorded image file by counting timer ticks. Opening a file builds an index of its
 * pictures and starts playback, and each entry's Delay says how many ticks pass before that
 * picture is read, decoded and drawn. The tick handler then moves to the next entry through
 * Advance, which also moves the slider; the slider's change handler sets CurrentIndex, TicksLeft
 * and the status line, so user drags and playback share one path. ShownIndex_ and ShownJpeg_ keep
 * the last drawn picture for saving, apart from CurrentIndex, which is already one ahead. The
 * timer must be stopped before the file is closed or handed to the splitter.
 */
#include "viewer/recording/TformPlay.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/JpegDecode.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "platform/Widgets.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TFrmFilesplit.h"

namespace viewer::recording {

using common::LangItem;

namespace {

// One tick at normal speed. An entry with Delay 5 waits 5 x 100 ms = 500 ms; at x4 the tick is 25
// ms and the same entry waits 125 ms.
constexpr int kTickMs = 100;
// The splitter may open the file only after the last read of a tick has
// finished.
constexpr int kSplitterWaitMs = 200;

QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint)
{
    auto* button = platform::named(new QToolButton(bar), name);
    button->setText(text);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

}  // namespace

TformPlay::TformPlay(QWidget* owner, std::filesystem::path recordFolder, TFrmFilesplit* splitter)
    : QDialog(owner), RecordFolder_(std::move(recordFolder)), Splitter_(splitter)
{
    setObjectName("formPlay");
    setWindowTitle("Image Player");
    resize(329, 379);

    MainMenu = platform::named(new QMenuBar(this), "MainMenu");
    mmFile = platform::named(MainMenu->addMenu("File"), "mmFile");
    mmOpenFile = platform::named(mmFile->addAction("Open File"), "mmOpenFile");
    mmSplitFile = platform::named(mmFile->addAction("Split File"), "mmSplitFile");
    mmExit = platform::named(mmFile->addAction("Exit"), "mmExit");
    mmHelp = platform::named(MainMenu->addMenu("Help"), "mmHelp");
    mmAbout = platform::named(mmHelp->addAction("About"), "mmAbout");

    auto* tools = platform::named(new QToolBar(this), "ToolBar1");
    tbtnPlay = toolButton(tools, "tbtnPlay", "Play", "Play");
    tbtnPlay->setCheckable(true);
    tbtnStop = toolButton(tools, "tbtnStop", "Pause", "Pause");
    // The object names differ from the actions: tbtnStop pauses in place, while tbtnBackward stops
    // and goes back to the first picture.
    tbtnBackward = toolButton(tools, "tbtnBackward", "Stop", "Stop");
    tbtnForward = toolButton(tools, "tbtnForward", "Forward", "Forward");
    tbtnForward->setVisible(false);
    tbtnJpeg = toolButton(tools, "tbtnJpeg", "JPEG", "Capture as JPEG File");
    for (QToolButton* b : {tbtnPlay, tbtnStop, tbtnBackward, tbtnForward})
        b->setEnabled(false);

    tbPlay = platform::named(new QSlider(Qt::Horizontal, this), "tbPlay");
    tbPlay->setPageStep(1);
    tbPlay->setRange(0, 0);
    tbPlay->setEnabled(false);

    Image = platform::named(new QLabel(this), "Image");
    // The picture is stretched to the label, and the Ignored policy keeps the pixmap's own size
    // from driving the layout. The window size is thus free to be set from the recorded size code.
    Image->setScaledContents(true);
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image->setContextMenuPolicy(Qt::CustomContextMenu);
    pmSpeed = platform::named(new QMenu(this), "pmSpeed");
    x1 = platform::named(pmSpeed->addAction("x1"), "x1");
    x2 = platform::named(pmSpeed->addAction("x2"), "x2");
    x4 = platform::named(pmSpeed->addAction("x4"), "x4");

    sbPlay = platform::named(new QStatusBar(this), "sbPlay");
    sbPlay->setToolTip("Recording Time");
    sbPlay->setSizeGripEnabled(false);

    timerDisplay = platform::named(new QTimer(this), "timerDisplay");
    timerDisplay->setInterval(kTickMs);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(MainMenu);
    column->addWidget(tools);
    column->addWidget(tbPlay);
    column->addWidget(Image, 1);
    column->addWidget(sbPlay);

    // The handlers take no arguments, so Qt drops what the signals carry, such as the checked flag
    // or the slider value. Handlers read the widgets instead.
    const auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, platform::guarded(handler));
    };
    on(mmOpenFile, &QAction::triggered, [this] { mmOpenFileClick(); });
    on(mmSplitFile, &QAction::triggered, [this] { mmSplitFileClick(); });
    on(mmExit, &QAction::triggered, [this] { mmExitClick(); });
    on(mmAbout, &QAction::triggered, [this] { mmAboutClick(); });
    on(tbtnPlay, &QToolButton::clicked, [this] { tbtnPlayClick(); });
    on(tbtnStop, &QToolButton::clicked, [this] { tbtnStopClick(); });
    on(tbtnBackward, &QToolButton::clicked, [this] { tbtnBackwardClick(); });
    on(tbtnJpeg, &QToolButton::clicked, [this] { tbtnJpegClick(); });
    on(tbPlay, &QSlider::valueChanged, [this] { tbPlayChange(); });
    on(timerDisplay, &QTimer::timeout, [this] { timerDisplayTimer(); });
    on(x1, &QAction::triggered, [this] { x1Click(1); });
    on(x2, &QAction::triggered, [this] { x1Click(2); });
    on(x4, &QAction::triggered, [this] { x1Click(4); });
    connect(Image, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmSpeed->popup(Image->mapToGlobal(at)); });

    common::LoadLanguage(
        LangFile_, {LangItem::caption(this, 60), LangItem::text(mmFile, 61), LangItem::text(mmOpenFile, 62),
                    LangItem::text(mmSplitFile, 561), LangItem::text(mmExit, 63), LangItem::text(mmHelp, 64),
                    LangItem::text(mmAbout, 65), LangItem::hint(tbtnPlay, 66), LangItem::hint(tbtnStop, 67),
                    LangItem::hint(tbtnBackward, 68), LangItem::hint(tbtnForward, 69),
                    LangItem::hint(tbtnJpeg, 70)});
    // A language entry can leave the caption empty; the title is also used as the caption of the
    // message boxes.
    if (windowTitle().isEmpty())
        setWindowTitle("Image Player");
}

// Defined here because the header only forward-declares FileSource, and the unique_ptr needs the
// complete type to delete it.
TformPlay::~TformPlay() = default;

void TformPlay::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TformPlay::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TformPlay::FormShow()
{
    // Lines up with the owner's left edge, 20 pixels higher: an owner at (100, 200) puts the
    // player at (100, 180). Without an owner the position is left to the window system.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().left(), owner->frameGeometry().top() - 20);
}

QString TformPlay::StatusText() const
{
    return sbPlay->currentMessage();
}

void TformPlay::SetStatus(const QString& text)
{
    sbPlay->showMessage(text);
}

void TformPlay::EnablePlayControls(bool enabled)
{
    tbtnPlay->setEnabled(enabled);
    tbtnStop->setEnabled(enabled);
    tbtnBackward->setEnabled(enabled);
}

void TformPlay::ClosePlayFile()
{
    PlayFile.reset();
}

void TformPlay::mmOpenFileClick()
{
    // Playback ends before the file dialog opens, since a modal dialog still lets timers fire.
    // Cancelling therefore leaves the former file closed and the play controls off.
    timerDisplay->stop();
    tbPlay->setValue(0);
    tbtnPlay->setChecked(false);
    EnablePlayControls(false);
    ClosePlayFile();

    const auto chosen = platform::interaction().openFile(
        this, QString(), QString::fromStdString(RecordFolder_.string()),
        "Image Data File (*.dat);;All Files (*)");
    if (!chosen || !QFileInfo(*chosen).isFile())
        return;

    setWindowTitle(QFileInfo(*chosen).fileName());
    // Forgets the former file's pictures before the new one is tried, so a failed open leaves
    // nothing to play or to save.
    PlayIndex.clear();
    ShownIndex_ = -1;
    ShownJpeg_.clear();
    PlayPath_ = std::filesystem::path(chosen->toStdString());
    std::string error;
    PlayFile = FileSource::Open(PlayPath_, &error);
    SetStatus(GetLangString(71));
    if (!PlayFile) {
        SetStatus(GetLangString(73));
        return;
    }
    tbPlay->setEnabled(true);
    // The type is written with its namespace because the member PlayIndex hides its name inside
    // this class.
    const viewer::recording::PlayIndex index = BuildPlayIndex(*PlayFile);
    DateText = PlayDateText(index.Header);
    PlayIndex = index.Entries;
    // A file without a single picture is treated like one that cannot be opened. The slider range
    // below also needs at least one entry, or its maximum would be -1.
    if (PlayIndex.empty()) {
        ClosePlayFile();
        tbPlay->setEnabled(false);
        SetStatus(GetLangString(73));
        return;
    }
    // Setting the range may move the bar and reach tbPlayChange first.
    tbPlay->setRange(0, int(PlayIndex.size()) - 1);
    tbPlay->setValue(0);
    SetStatus(GetLangString(72));
    // Set by hand as well, because a slider already at 0 sends no change signal and CurrentIndex
    // could still hold the former file's position.
    CurrentIndex = 0;
    EnablePlayControls(true);
    tbtnJpeg->setEnabled(true);
    tbtnPlayClick();
    SetStatus(" ");
}

void TformPlay::tbtnPlayClick()
{
    // The click has already toggled the checkable button, so it is put back when there is nothing
    // to play.
    if (PlayIndex.empty() || !PlayFile) {
        tbtnPlay->setChecked(false);
        return;
    }
    if (CurrentIndex < 0 || size_t(CurrentIndex) >= PlayIndex.size())
        CurrentIndex = 0;
    // Play grants the current picture its full delay again, even after a pause in the middle of
    // it. A Delay of 0 becomes 1 and is shown at the first tick.
    TicksLeft = std::max<uint16_t>(1, PlayIndex[size_t(CurrentIndex)].Delay);
    timerDisplay->start();
    // Lets the next large picture centre the window once more. After that the flag stays set, so
    // the user can move the window during playback.
    Centred = false;
}

void TformPlay::timerDisplayTimer()
{
    // TicksLeft is unsigned: taking one from 0 would wrap to 65535. A Delay of 0 stays 0 here and
    // is due at this very tick.
    if (TicksLeft > 0)
        --TicksLeft;
    // Keeps the button down while the timer runs, also when playback was started by code or a
    // second click has just released it.
    tbtnPlay->setChecked(true);
    if (TicksLeft != 0)
        return;
    if (!PlayFile || CurrentIndex < 0 || size_t(CurrentIndex) >= PlayIndex.size()) {
        tbtnStopClick();
        return;
    }
    const TPlayPic& entry = PlayIndex[size_t(CurrentIndex)];
    // The index stores where a picture ends, so its start is derived: EndOffset 5000 with Length
    // 1200 reads from 3800.
    const auto bytes = ReadPictureBytes(*PlayFile, entry.EndOffset - entry.Length, entry.Length);
    QString failure;
    common::JpegDecodeResult decoded;
    if (!bytes)
        failure = "cannot be read";
    else if (decoded = common::DecodeJpeg(*bytes); !decoded.ok())
        failure = decoded.Error;
    if (!failure.isEmpty()) {
        // A picture that cannot be shown is passed over; playback goes on.
        const QString text =
            QStringLiteral("Picture %1 (%2) skipped: %3").arg(CurrentIndex + 1).arg(PlayTimeText(entry), failure);
        // Advance comes first because moving the slider rewrites the status line; in the other
        // order the message would be lost at once.
        Advance();
        SetStatus(text);
        return;
    }
    // The decoded image, its original bytes and its index change together. Keeping the bytes lets
    // a capture write the recorded JPEG without encoding it again.
    PlayJpeg = decoded.Image;
    ShownJpeg_ = *bytes;
    ShownIndex_ = CurrentIndex;

    // A size code without a known window size leaves the window as it is, and the picture is
    // scaled to fit.
    if (const auto size = PlayWindowSizeFor(entry.RecordSizeCode)) {
        resize(size->Width, size->Height);
        if (size->Large && !Centred) {
            if (const QScreen* s = screen()) {
                const QRect area = s->geometry();
                move(area.width() / 2 - size->Width / 2, area.height() / 2 - size->Height / 2);
            }
            Centred = true;
        }
    }
    Image->setPixmap(QPixmap::fromImage(PlayJpeg));
    SetStatus(PlayTimeText(entry));
    Advance();
}

void TformPlay::Advance()
{
    // With 3 entries, index 1 moves on to 2, while index 2 ends playback.
    if (size_t(CurrentIndex) + 1 < PlayIndex.size()) {
        ++CurrentIndex;
        TicksLeft = PlayIndex[size_t(CurrentIndex)].Delay;
        tbPlay->setValue(CurrentIndex);
    } else {
        // At the end the slider returns to 0, and its change handler sets CurrentIndex to 0, so
        // the next Play starts over. ShownIndex_ still names the last picture, which can be saved.
        timerDisplay->stop();
        tbtnPlay->setChecked(false);
        SetStatus("  ");
        tbPlay->setValue(0);
    }
}

void TformPlay::tbPlayChange()
{
    // Runs for user drags and for moves made by code. It only sets the position: the drawn picture
    // stays until the timer next counts down, so a drag while paused changes just the status text.
    CurrentIndex = tbPlay->value();
    if (CurrentIndex >= 0 && size_t(CurrentIndex) < PlayIndex.size()) {
        const TPlayPic& entry = PlayIndex[size_t(CurrentIndex)];
        TicksLeft = entry.Delay;
        SetStatus(PlayTimeText(entry));
    }
}

void TformPlay::tbtnStopClick()
{
    timerDisplay->stop();
    tbtnPlay->setChecked(false);
}

void TformPlay::tbtnBackwardClick()
{
    // The index and delay are set directly because the slider sends no signal when it already
    // stands at its minimum.
    CurrentIndex = 0;
    if (!PlayIndex.empty())
        TicksLeft = PlayIndex.front().Delay;
    tbPlay->setValue(tbPlay->minimum());
    tbtnPlay->setChecked(false);
    timerDisplay->stop();
}

void TformPlay::x1Click(int tag)
{
    // The tag divides the tick and must not be 0; the menu passes 1, 2 or 4, giving 100, 50 or 25
    // ms. The entries' delays stay untouched, and a running timer takes the new interval at once.
    timerDisplay->setInterval(kTickMs / tag);
}

void TformPlay::tbtnJpegClick()
{
    // No tick may draw another picture while the save dialog is open, or the bytes written would
    // no longer match the proposed name.
    timerDisplay->stop();
    if (StatusText().isEmpty())
        return;
    // The status line holds only the time during playback; the date comes
    // from the file header so the proposal names the day too.
    if (ShownIndex_ >= 0 && size_t(ShownIndex_) < PlayIndex.size()) {
        // Uses ShownIndex_, since CurrentIndex has normally moved on to the picture that comes
        // next.
        const QString name = SnapshotName(DateText + " " + PlayTimeText(PlayIndex[size_t(ShownIndex_)]));
        const QString proposal = QString::fromStdString((RecordFolder_ / name.toStdString()).string());
        const auto chosen = platform::interaction().saveFile(this, QString(), proposal,
                                                             "JPEG Image File (*.jpg);;All Files (*)");
        if (chosen) {
            // QSaveFile replaces the target only on commit, so a failed or short write leaves an
            // existing file as it was.
            QSaveFile out(*chosen);
            const bool saved = out.open(QIODevice::WriteOnly) &&
                               out.write(reinterpret_cast<const char*>(ShownJpeg_.data()),
                                         qint64(ShownJpeg_.size())) == qint64(ShownJpeg_.size()) &&
                               out.commit();
            if (!saved)
                platform::interaction().messageBox(this, QStringLiteral("Cannot save %1: %2").arg(*chosen, out.errorString()),
                                                   windowTitle(), platform::Buttons::Ok, platform::Icon::Error);
        }
    }
    timerDisplay->start();
}

bool TformPlay::ReopenPlayFile()
{
    // The index is kept, not rebuilt. If its last entry ends at 90000 and the file now has 80000
    // bytes, the file is dropped; a longer file passes.
    PlayFile = FileSource::Open(PlayPath_);
    // The index must still fit the file as it is now.
    if (PlayFile && !PlayIndex.empty() && PlayFile->Size() < PlayIndex.back().EndOffset)
        PlayFile.reset();
    return PlayFile != nullptr;
}

void TformPlay::mmSplitFileClick()
{
    const bool hadFile = PlayFile != nullptr;
    if (hadFile) {
        timerDisplay->stop();
        tbtnPlay->setChecked(false);
        // The timer is already stopped, so no new read starts during this wait, and the file is
        // closed only afterwards.
        platform::pumpFor(kSplitterWaitMs);
        ClosePlayFile();
    }
    // Owns a splitter made here until the method returns, well after the modal call; a splitter
    // given to the constructor is only borrowed.
    std::unique_ptr<TFrmFilesplit> own;
    TFrmFilesplit* splitter = Splitter_;
    if (!splitter) {
        own = std::make_unique<TFrmFilesplit>(this, RecordFolder_);
        splitter = own.get();
    }
    platform::interaction().execModal(splitter);
    if (!hadFile)
        return;
    if (!ReopenPlayFile()) {
        EnablePlayControls(false);
        SetStatus(GetLangString(73));
        return;
    }
    // Goes on at CurrentIndex, which the splitter's run leaves in place.
    tbtnPlayClick();
}

void TformPlay::mmExitClick()
{
    // Goes through closeEvent, so the timer and the file are released there.
    close();
}

void TformPlay::mmAboutClick()
{
    platform::interaction().messageBox(this, GetLangString(74), windowTitle());
}

void TformPlay::FormClose()
{
    // Timer first, so no tick comes due for a closed file.
    timerDisplay->stop();
    ClosePlayFile();
}

}  // namespace viewer::recording
