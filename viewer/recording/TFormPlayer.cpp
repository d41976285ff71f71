/*
 * Drives the browser window, with a folder's files on one side and the chosen recording's header,
 * picture and progress on the other. Rows come from FormDirSet, whose RefreshFileList() calls back
 * into ShowRows(). Line i of the list stands for m_rows[i], and the handlers rely on that to turn
 * a selection into a path. RecordingPlayback reports pictures and the end of play by signals and
 * asks PauseMs for its pause. Showing a header, opening, converting and deleting stop playback
 * first.
 */
#include "viewer/recording/TFormPlayer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/CompressorDialog.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "platform/Widgets.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingPlayback.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TFormConvert.h"
#include "viewer/recording/TFormDirSet.h"

namespace viewer::recording {

using common::LangItem;

namespace {

// One step of the speed slider; its range of 0 to 10 gives pauses of 0 to 200 ms.
constexpr int PauseStepMs = 20;
// How long a click on a row goes on handling events after the header is shown.
constexpr int HeaderPauseMs = 500;
const char* const RecordingRefused = "File is recording, please choose other!";

}  // namespace

TFormPlayer::TFormPlayer(QWidget* owner, const std::filesystem::path& recordFolder)
    : QMainWindow(owner, Qt::Window), m_playback(new RecordingPlayback(this))
{
    setObjectName("FormPlayer");
    setWindowTitle("Image List");

    Panel = platform::named(new QFrame(this), "Panel");
    Panel->setStyleSheet("background-color: black;");
    Image = platform::named(new QLabel(Panel), "Image");
    Image->setFixedSize(318, 238);
    // Scales a picture of any size to the fixed 318 by 238 label, so the layout does not move when
    // the format changes.
    Image->setScaledContents(true);
    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->addWidget(Image);
    fcProgressBar = platform::named(new QProgressBar(this), "fcProgressBar");
    // The share played, drawn in the bar, so that an empty bar still reads
    // as one and not as a field to type in.
    fcProgressBar->setTextVisible(true);
    fcProgressBar->setFormat("%p%");
    fcProgressBar->setAlignment(Qt::AlignCenter);
    // A range to start with; ShowHeader() and PlayPath() replace it with the recording's picture
    // count.
    fcProgressBar->setMaximum(100);
    fcProgressBar->setValue(0);
    TrackBarPlaySpeed = platform::named(new QSlider(Qt::Vertical, this), "TrackBarPlaySpeed");
    TrackBarPlaySpeed->setRange(0, 10);
    TrackBarPlaySpeed->setValue(0);
    Memo = platform::named(new QPlainTextEdit(this), "Memo");
    Memo->setReadOnly(true);
    Memo->setFont(QFont("Arial"));
    ListView = platform::named(new QTreeWidget(this), "ListView");
    ListView->setRootIsDecorated(false);
    // Several rows can be selected for deletion. Playing and converting take a single one, by
    // LastSelectedRow() and FirstSelectedRow().
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setHeaderLabels({"No.", "Date Time", "File Size"});
    ListView->setColumnWidth(0, 30);
    ListView->setColumnWidth(1, 150);
    ListView->setColumnWidth(2, 100);
    // Makes the list emit customContextMenuRequested, which opens PopupMenu1 below.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ButtonUpdate = platform::named(new QPushButton("Refresh", this), "ButtonUpdate");

    auto* central = new QWidget(this);
    auto* left = new QVBoxLayout;
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(Panel);
    pictureRow->addWidget(TrackBarPlaySpeed);
    left->addLayout(pictureRow);
    left->addWidget(fcProgressBar);
    left->addWidget(Memo, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ListView, 1);
    right->addWidget(ButtonUpdate);
    auto* columns = new QHBoxLayout(central);
    columns->addLayout(left);
    columns->addLayout(right, 1);
    setCentralWidget(central);
    resize(694, 495);

    File1 = menuBar()->addMenu("File");
    Open1 = File1->addAction("Open");
    SelectDir1 = File1->addAction("Select Directory");
    Exit1 = File1->addAction("Exit");
    Tools = menuBar()->addMenu("Tools");
    SetupAVIFormate1 = Tools->addAction("Setup AVI Format");
    Help1 = menuBar()->addMenu("Help");
    About1 = Help1->addAction("About");
    PopupMenu1 = new QMenu(this);
    Play1 = PopupMenu1->addAction("Play");
    ConverttoAVI = PopupMenu1->addAction("Convert to AVI");
    PopupMenu1->addSeparator();
    Delete1 = PopupMenu1->addAction("Delete");
    DeleteAll1 = PopupMenu1->addAction("Delete All");
    PopupMenu1->addSeparator();
    Refresh1 = PopupMenu1->addAction("Refresh");

    // Binds a menu action to a member function without arguments; the checked flag that
    // triggered() sends is dropped.
    const auto on = [this](QAction* action, void (TFormPlayer::*handler)()) {
        connect(action, &QAction::triggered, this, platform::guarded([this, handler] { (this->*handler)(); }));
    };
    on(Open1, &TFormPlayer::Open1Click);
    on(SelectDir1, &TFormPlayer::SelectDir1Click);
    on(Exit1, &TFormPlayer::Exit1Click);
    on(SetupAVIFormate1, &TFormPlayer::SetupAVIFormate1Click);
    on(About1, &TFormPlayer::About1Click);
    on(Play1, &TFormPlayer::Play1Click);
    on(ConverttoAVI, &TFormPlayer::ConverttoAVIClick);
    on(Delete1, &TFormPlayer::Delete1Click);
    on(DeleteAll1, &TFormPlayer::DeleteAll1Click);
    on(Refresh1, &TFormPlayer::Refresh1Click);
    connect(ButtonUpdate, &QPushButton::clicked, this, platform::guarded([this] { ButtonUpdateClick(); }));
    // The first click of a double click arrives here too, so playback is stopped and the header is
    // read before the double click's own handler runs.
    connect(ListView, &QTreeWidget::itemClicked, this, platform::guarded([this] { ListViewClick(); }));
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, platform::guarded([this] { ListViewDblClick(); }));
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView->viewport()->mapToGlobal(at)); });

    // The slider is read each time playback asks, so moving it works on a running recording:
    // position 7 gives 140 ms.
    m_playback->PauseMs = [this] { return TrackBarPlaySpeed->value() * PauseStepMs; };
    // repaint() draws the picture at once; a queued update could be merged with the next one and
    // the picture never be seen.
    connect(m_playback, &RecordingPlayback::picture, this, [this](const QImage& image, uint32_t index) {
        Image->setPixmap(QPixmap::fromImage(image));
        Image->repaint();
        fcProgressBar->setValue(int(std::min<uint32_t>(index, INT32_MAX)));
    });
    // An empty text means there is no damage to report. The bar is reset first, so it is already
    // empty behind the message.
    connect(m_playback, &RecordingPlayback::ended, this, [this](const QString& damage) {
        fcProgressBar->setValue(0);
        if (!damage.isEmpty())
            platform::interaction().showMessage(this, damage);
    });

    // The Refresh button and the Refresh menu entry share number 503, so their captions stay
    // alike. The "No." column is not in the list and keeps its built-in heading.
    common::LoadLanguage(
        LangFile_,
        {LangItem::caption(this, 515), LangItem::column(ListView, 1, 511), LangItem::column(ListView, 2, 512),
         LangItem::text(ButtonUpdate, 503), LangItem::text(File1, 85), LangItem::text(Open1, 267),
         LangItem::text(SelectDir1, 508), LangItem::text(Exit1, 86), LangItem::text(Tools, 509),
         LangItem::text(SetupAVIFormate1, 510), LangItem::text(Help1, 87), LangItem::text(About1, 88),
         LangItem::text(Play1, 504), LangItem::text(ConverttoAVI, 505), LangItem::text(Delete1, 506),
         LangItem::text(DeleteAll1, 507), LangItem::text(Refresh1, 503)});
    if (windowTitle().isEmpty())
        setWindowTitle("Image List");

    // Created last, as its constructor already reads the folder for its own preview. The browser's
    // list stays empty until FormShow() asks for a refresh.
    FormDirSet = new TFormDirSet(this, recordFolder);
}

// The widgets and the folder dialog are Qt children of this window and are deleted with it.
TFormPlayer::~TFormPlayer() = default;

bool TFormPlayer::Playing() const
{
    return m_playback->Playing();
}

// Restoring a minimised window also sends a show event, but a spontaneous one; it must neither
// stop playback nor read the folder again.
void TFormPlayer::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Playback stops before the window is hidden, or it would go on unseen.
void TFormPlayer::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

// The window outlives its closing, so each opening reads the folder again to pick up files added
// or removed meanwhile.
void TFormPlayer::FormShow()
{
    m_playback->Stop();
    FormDirSet->RefreshFileList();
}

void TFormPlayer::FormClose()
{
    m_playback->Stop();
}

// Replaces the rows and rebuilds the list in the same order, numbered from 1. Clearing the list
// drops the selection, so no index from before a refresh may be used after it.
void TFormPlayer::ShowRows(const std::filesystem::path& folder, std::vector<RecordingRow> rows)
{
    m_rowsFolder = folder;
    m_rows = std::move(rows);
    ListView->clear();
    const QString held = LangFile_.GetLangString(550);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const RecordingRow& row = m_rows[i];
        auto* item = new QTreeWidgetItem(ListView);
        item->setText(0, QString::number(i + 1));
        item->setText(1, row.Name);
        // A row without a size is a file held open; it gets the same text that ShowHeader() shows
        // for a locked file.
        item->setText(2, row.Size ? SizeText(*row.Size) : held);
        item->setData(0, Qt::UserRole, qulonglong(i));
        // The folder's other files are listed as what they are: greyed, and
        // named when the pointer rests on them.
        if (row.Kind && *row.Kind != RecordingKind::AlarmRecording) {
            const QString what = *row.Kind == RecordingKind::ImageData ? "Image data file" : "Not a recording";
            for (int column = 0; column < 3; ++column) {
                item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
                item->setToolTip(column, what);
            }
        }
    }
}

// The list is flat, so a top-level position is also an index into m_rows. With rows 2, 5 and 7
// selected this gives 7, the one whose header is shown and which is played.
std::optional<size_t> TFormPlayer::LastSelectedRow() const
{
    for (int i = ListView->topLevelItemCount() - 1; i >= 0; --i)
        if (ListView->topLevelItem(i)->isSelected())
            return size_t(i);
    return std::nullopt;
}

// The counterpart for conversion: with rows 2, 5 and 7 selected this gives 2.
std::optional<size_t> TFormPlayer::FirstSelectedRow() const
{
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        if (ListView->topLevelItem(i)->isSelected())
            return size_t(i);
    return std::nullopt;
}

// Playback is stopped first because the header about to be read may change the range of the
// progress bar that playback is filling. A click that leaves nothing selected still stops it, but
// keeps the memo's text.
void TFormPlayer::ListViewClick()
{
    m_playback->Stop();
    const auto row = LastSelectedRow();
    if (!row || *row >= m_rows.size())
        return;
    Memo->clear();
    ShowHeader(m_rows[*row].Path);
    // Events are handled during this pause, so a double click or a refresh can run inside it.
    // Nothing after this line may rely on the row found above.
    platform::pumpFor(HeaderPauseMs);
}

void TFormPlayer::ShowHeader(const std::filesystem::path& path)
{
    std::string error;
    const auto source = FileSource::Open(path, &error);
    if (!source) {
        // A file that fails to open is tested for a lock, so that one still being recorded is told
        // apart from one that cannot be read.
        const bool held = platform::LockedFile::isHeldOpen(path);
        Memo->appendPlainText(held ? LangFile_.GetLangString(550) : QString::fromStdString(error));
        return;
    }
    // Each kind of file shows its own fields, never the other kind's; the
    // first line (the kind) stays in view.
    for (const QString& line : DescribeRecording(*source, LangFile_))
        Memo->appendPlainText(line);
    Memo->moveCursor(QTextCursor::Start);
    Memo->ensureCursorVisible();
    // Only an alarm recording with a readable header has a picture count to give; for other files
    // the bar keeps its earlier range.
    if (KindOfRecording(*source) == RecordingKind::AlarmRecording) {
        if (const RecordFileReader reader(*source); reader.HasHeader())
            fcProgressBar->setMaximum(int(std::min<uint32_t>(reader.Header().PictureCount, INT32_MAX)));
    }
}

// Start() either begins playback or names the reason against it, and each reason gets its own
// message. The path need not belong to a listed row, as Open1Click() passes whatever file the user
// picked.
void TFormPlayer::PlayPath(const std::filesystem::path& path)
{
    switch (m_playback->Start(path)) {
    case RecordingPlayback::StartResult::Started:
        // The header is read from the playback only after Started; the count is capped because the
        // bar works in int.
        fcProgressBar->setMaximum(int(std::min<uint32_t>(m_playback->Header().PictureCount, INT32_MAX)));
        return;
    case RecordingPlayback::StartResult::Recording:
        platform::interaction().showMessage(this, RecordingRefused);
        return;
    case RecordingPlayback::StartResult::ImageData:
        platform::interaction().showMessage(this, NotAnAlarmRecording(RecordingKind::ImageData, LangFile_));
        return;
    case RecordingPlayback::StartResult::Other:
        platform::interaction().showMessage(this, NotAnAlarmRecording(RecordingKind::Other, LangFile_));
        return;
    }
}

void TFormPlayer::ListViewDblClick()
{
    if (Playing())
        return;
    if (const auto row = LastSelectedRow(); row && *row < m_rows.size())
        PlayPath(m_rows[*row].Path);
}

// Follows the double click's path, so it plays the bottom-most selected row and does nothing while
// a recording is playing.
void TFormPlayer::Play1Click()
{
    ListViewDblClick();
}

// Playback stops before the file dialog opens and stays stopped if the user cancels. The chosen
// file is played without being added to the list.
void TFormPlayer::Open1Click()
{
    m_playback->Stop();
    const auto file = platform::interaction().openFile(this, Open1->text(),
                                                       QString::fromStdString(m_rowsFolder.string()), QString());
    if (file)
        PlayPath(file->toStdString());
}

// The dialog's result is not needed: its OK button has already rebuilt the list, and cancelling
// leaves the list alone.
void TFormPlayer::SelectDir1Click()
{
    platform::interaction().execModal(FormDirSet);
}

// Goes through closeEvent(), so playback stops just as with the window's own close button.
void TFormPlayer::Exit1Click()
{
    close();
}

void TFormPlayer::SetupAVIFormate1Click()
{
    ChooseCompressor();
}

void TFormPlayer::ChooseCompressor()
{
    platform::chooseCompressor(this, CompressorVars);
    // Lets waiting events, such as repainting what the dialog covered, run before the caller
    // continues.
    QCoreApplication::processEvents();
    CompressorChosen = true;  // a cancelled choice keeps the uncompressed default
}

void TFormPlayer::About1Click()
{
    platform::interaction().showMessage(this, "Image Player Ver:1.0.0.0");
}

// The compressor is asked for only before the first conversion, unless it was already set from the
// Tools menu; later conversions reuse the settings.
void TFormPlayer::ConverttoAVIClick()
{
    if (Playing())
        return;
    if (!CompressorChosen)
        ChooseCompressor();
    // Choosing a compressor handles events, so playback may have begun since the check above. For
    // the same reason the row is looked up only now.
    m_playback->Stop();
    const auto row = FirstSelectedRow();
    if (!row || *row >= m_rows.size()) {
        platform::interaction().showMessage(this, "Please Select File!");
        return;
    }
    // The form takes the settings at construction, but the path is set separately and must be in
    // place before the form is run.
    TFormConvert form(this, CompressorVars);
    form.SourcePath = m_rows[*row].Path;
    platform::interaction().execModal(&form);
}

// The indexes refer to m_rows, which must stay unchanged until the loop is done; the refresh
// therefore comes last. Playback is stopped first so that it does not hold a file that is to be
// removed.
void TFormPlayer::DeleteRows(const std::vector<size_t>& rows)
{
    m_playback->Stop();
    for (size_t row : rows) {
        // A row listed as held is skipped; the others are tested for a lock
        // again right before removal, as a recording may have begun since.
        if (row < m_rows.size() && m_rows[row].Size)
            DeleteRecording(m_rows[row].Path);
    }
    FormDirSet->RefreshFileList();
}

// The selection is read after the question is answered, so what is selected at that moment is
// deleted. An empty selection deletes nothing and only refreshes the list.
void TFormPlayer::Delete1Click()
{
    if (platform::interaction().messageBox(this, LangFile_.GetLangString(546), LangFile_.GetLangString(368),
                                           platform::Buttons::OkCancel) != platform::Answer::Ok)
        return;
    std::vector<size_t> rows;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        if (ListView->topLevelItem(i)->isSelected())
            rows.push_back(size_t(i));
    DeleteRows(rows);
}

// Takes every listed row whatever is selected, so the question names the folder and the count,
// such as "12 files".
void TFormPlayer::DeleteAll1Click()
{
    const QString question = LangFile_.GetLangString(547) + "\n\n" + QString::fromStdString(m_rowsFolder.string()) +
                             "\n" + QString("%1 files").arg(m_rows.size());
    if (platform::interaction().messageBox(this, question, LangFile_.GetLangString(368),
                                           platform::Buttons::OkCancel) != platform::Answer::Ok)
        return;
    // Builds the indexes 0 to size - 1 for DeleteRows(), which still skips the rows listed as
    // held.
    std::vector<size_t> rows(m_rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    DeleteRows(rows);
}

// Reads the folder again without stopping playback, unlike ButtonUpdateClick().
void TFormPlayer::Refresh1Click()
{
    FormDirSet->RefreshFileList();
}

void TFormPlayer::ButtonUpdateClick()
{
    m_playback->Stop();
    FormDirSet->RefreshFileList();
}

}  // namespace viewer::recording
