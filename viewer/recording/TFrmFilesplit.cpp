/*
 * Runs the dialog that cuts a recorded image data file into parts. Opening a file fills its path
 * and size, selecting a folder fills the save path, and the split needs both plus a count before
 * it hands the work to FileSplitter on this same thread. The splitter's progress callback moves
 * the bar and pumps window events, so a busy flag shared by the split, reject and close handlers
 * keeps the window open until the work ends. The result is kept for the caller and shown in a
 * message.
 */
#include "viewer/recording/TFrmFilesplit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/LockedFile.h"
#include "platform/Widgets.h"
#include "viewer/recording/TdlgSelectDir.h"

namespace viewer::recording {

using common::LangItem;

namespace {
// Longest pause between two event pumps that the progress callback aims for; pumping on every
// callback would slow the split.
constexpr int kPumpEveryMs = 30;
}  // namespace

// The English texts set here are in place before the language strings are applied over them at the
// end; Label4 keeps its text, as it is not in that list.
TFrmFilesplit::TFrmFilesplit(QWidget* owner, std::filesystem::path recordFolder)
    : QDialog(owner), RecordFolder_(std::move(recordFolder))
{
    setObjectName("FrmFilesplit");
    setWindowTitle("File Split");
    resize(481, 252);
    setMaximumSize(500, 300);

    Label1 = platform::plainLabel(this, "Label1", " Recorded File :");
    eAvipath = platform::named(new QLineEdit(this), "eAvipath");
    eAvipath->setReadOnly(true);
    BtOpen = platform::named(new QPushButton("Open..", this), "BtOpen");
    Label3 = platform::plainLabel(this, "Label3", "Size: ");
    eSize = platform::named(new QLineEdit(this), "eSize");
    eSize->setReadOnly(true);
    Label4 = platform::plainLabel(this, "Label4", "KB ");
    Label2 = platform::plainLabel(this, "Label2", "Split to how many  files  :");
    eFilecount = platform::named(new QLineEdit("1", this), "eFilecount");
    Label5 = platform::plainLabel(this, "Label5", "Save Directory:");
    eSavepath = platform::named(new QLineEdit(this), "eSavepath");
    BtSelect = platform::named(new QPushButton("Select. ", this), "BtSelect");
    BtSplit = platform::named(new QPushButton("Split", this), "BtSplit");
    BtCancel = platform::named(new QPushButton("Cancel", this), "BtCancel");
    ProgressBar1 = platform::named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setValue(0);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(eAvipath, 0, 1, 1, 2);
    grid->addWidget(BtOpen, 0, 3);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(eSize, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(eFilecount, 2, 1);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(eSavepath, 3, 1, 1, 2);
    grid->addWidget(BtSelect, 3, 3);
    grid->addWidget(ProgressBar1, 4, 0, 1, 4);
    grid->addWidget(BtSplit, 5, 2);
    grid->addWidget(BtCancel, 5, 3);

    connect(BtOpen, &QPushButton::clicked, this, platform::guarded([this] { BtOpenClick(); }));
    connect(BtSelect, &QPushButton::clicked, this, platform::guarded([this] { BtSelectClick(); }));
    connect(BtSplit, &QPushButton::clicked, this, platform::guarded([this] { BtSplitClick(); }));
    connect(BtCancel, &QPushButton::clicked, this, platform::guarded([this] { BtCancelClick(); }));

    common::LoadLanguage(LangFile_, {LangItem::caption(this, 561), LangItem::text(Label1, 562),
                                     LangItem::text(Label3, 563), LangItem::text(Label2, 564),
                                     LangItem::text(Label5, 565), LangItem::text(BtOpen, 566),
                                     LangItem::text(BtSelect, 567), LangItem::text(BtSplit, 568),
                                     LangItem::text(BtCancel, 569)});
    // A language string may leave the caption empty, so the English one is put back.
    if (windowTitle().isEmpty())
        setWindowTitle("File Split");
}

void TFrmFilesplit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs on each show. With both paths empty BtSplitClick returns at once, so a source and a folder
// must be chosen again each time the window is shown; the part count stays as it was typed.
void TFrmFilesplit::FormShow()
{
    eAvipath->clear();
    eSize->clear();
    eSavepath->clear();
    ProgressBar1->setValue(0);
}

// A split in progress keeps the window: it pumps events to stay painted,
// and closing it midway would leave a part cut short.
void TFrmFilesplit::reject()
{
    if (!Busy_)
        QDialog::reject();
}

// The title bar and BtCancelClick arrive here through close(), while Escape goes straight to
// reject(), so both places test Busy_.
void TFrmFilesplit::closeEvent(QCloseEvent* event)
{
    if (Busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmFilesplit::BtOpenClick()
{
    const auto chosen = platform::interaction().openFile(
        this, QString(), QString::fromStdString(RecordFolder_.string()),
        "Image Data File (*.dat);;Dunel Image Collection (*.dic);;Dunel Repeating Image (*.dri)");
    // A cancelled dialog or a path that is no regular file leaves the earlier choice as it was.
    if (!chosen || !QFileInfo(*chosen).isFile())
        return;
    const QFileInfo info(*chosen);
    eAvipath->setText(info.absoluteFilePath());
    SourceName = info.fileName();
    // The extension runs from the last dot and includes it: "cam.1.dat" gives ".dat", and a name
    // without a dot gives an empty one.
    const qsizetype dot = SourceName.lastIndexOf('.');
    SourceExt = dot < 0 ? QString() : SourceName.mid(dot);
    // A file being recorded has no size yet: the field stays empty and the
    // split says why.
    const auto size = platform::LockedFile::sizeIfFree(chosen->toStdString());
    if (!size) {
        SizeKB = 0;
        eSize->clear();
        return;
    }
    SizeKB = FileSplitter::SizeKB(*size);
    // Clearing the omit flag keeps the group separators, so in an English locale 1234.5 shows as
    // "1,234.5".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    eSize->setText(locale.toString(double(SizeKB), 'f', 1));
}

// Each time the dialog starts from the record folder, not from the folder picked before;
// cancelling keeps the save path.
void TFrmFilesplit::BtSelectClick()
{
    TdlgSelectDir dialog(this, RecordFolder_);
    if (platform::interaction().execModal(&dialog) == QDialog::Accepted)
        eSavepath->setText(QString::fromStdString(dialog.Directory().string()));
}

// Checks the input, then runs the whole split before returning. An empty field ends it silently;
// only a count that does not parse gets a message.
void TFrmFilesplit::BtSplitClick()
{
    if (Busy_ || eFilecount->text().isEmpty() || eAvipath->text().isEmpty() || eSavepath->text().isEmpty())
        return;
    bool number = false;
    // Spaces around the number are allowed: " 4 " gives 4, while "2.5", "abc" or spaces alone
    // leave number false.
    const int count = eFilecount->text().trimmed().toInt(&number);
    if (!number) {
        platform::interaction().messageBox(this, GetLangString(570), GetLangString(572));
        return;
    }
    PartCount = count;
    BytesPerPart = FileSplitter::BytesPerPart(SizeKB, PartCount);

    // Flag and buttons change together, so a handler that runs during a pump finds the window
    // either wholly busy or wholly free.
    const auto setBusy = [this](bool busy) {
        Busy_ = busy;
        for (QWidget* control : {BtOpen, BtSelect, BtSplit, BtCancel})
            control->setEnabled(!busy);
    };
    setBusy(true);
    ProgressBar1->setValue(0);
    QElapsedTimer sincePump;
    sincePump.start();
    // Runs inside Split, on this thread. Capturing sincePump by reference holds because the
    // splitter does not outlive this function.
    FileSplitter splitter([this, &sincePump](int64_t position, int64_t maximum) {
        // QProgressBar counts in int, so both values are capped at 2147483647; a plain cast of
        // 3000000000 would turn negative. The range is set first because setValue ignores a value
        // outside it.
        ProgressBar1->setRange(0, int(std::min<int64_t>(maximum, INT32_MAX)));
        ProgressBar1->setValue(int(std::min<int64_t>(position, INT32_MAX)));
        // Paint and answer the window system now and then, but take no
        // clicks or keys until the split is over.
        if (sincePump.elapsed() >= kPumpEveryMs || position == maximum) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePump.restart();
        }
    });
    // Both paths are copied before the split, so events handled while it runs cannot change them.
    const std::string source = eAvipath->text().toStdString();
    const std::string folder = eSavepath->text().toStdString();
    // Busy_ must be cleared before the exception leaves, or reject and closeEvent would refuse to
    // close the window from then on. LastSplit_ then still holds the result of the split before.
    try {
        LastSplit_ = splitter.Split(source, PartCount, folder);
    } catch (...) {
        setBusy(false);
        throw;
    }
    // Freed before the message box opens, so the window is usable again whatever the result was.
    setBusy(false);

    // Success shows a language string, failure the splitter's own error text; both share string
    // 572 with the bad-number message above.
    if (LastSplit_.ok())
        platform::interaction().messageBox(this, GetLangString(571), GetLangString(572));
    else
        platform::interaction().messageBox(this, QString::fromStdString(LastSplit_.Error), GetLangString(572),
                                           platform::Buttons::Ok, platform::Icon::Error);
}

void TFrmFilesplit::BtCancelClick()
{
    close();
}

}  // namespace viewer::recording
