/*
 * Lets the user pick a folder and a file type, previews the matching file names and hands the
 * result to the browser as rows. The controls hold the current choice, and Folder() and Filter()
 * read it from them on each call. The browser also calls RefreshFileList() while this dialog is
 * hidden, so the controls double as the browser's current folder. showEvent() saves both settings
 * and reject() restores them, while OK keeps them.
 */
#include "viewer/recording/TFormDirSet.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/FolderWidgets.h"
#include "platform/Widgets.h"
#include "viewer/recording/TFormPlayer.h"

namespace viewer::recording {

using common::LangItem;

TFormDirSet::TFormDirSet(TFormPlayer* player, const std::filesystem::path& recordFolder)
    : QDialog(player), m_player(player)
{
    setObjectName("FormDirSet");
    setWindowTitle("File Directory");
    FileListBox = platform::named(new QListWidget(this), "FileListBox");
    FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DirectoryListBox = platform::named(new platform::DirectoryListBox(this), "DirectoryListBox");
    DriveComboBox1 = platform::named(new platform::DriveComboBox(this), "DriveComboBox1");
    FilterComboBox1 = platform::named(new QComboBox(this), "FilterComboBox1");
    // Filter() goes by position, so "All files" has to stay at index 1.
    FilterComboBox1->addItem("Image File");
    FilterComboBox1->addItem("All files (*.*)");
    LabelPath = platform::named(new platform::PathLabel(this), "LabelPath");
    ButtonOK = platform::named(new QPushButton("OK", this), "ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = platform::named(new QPushButton("Cancel", this), "ButtonCancel");

    auto* grid = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(FileListBox, 1);
    left->addWidget(FilterComboBox1);
    auto* right = new QVBoxLayout;
    right->addWidget(LabelPath);
    right->addWidget(DirectoryListBox, 1);
    right->addWidget(DriveComboBox1);
    grid->addLayout(left, 1);
    grid->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid, 1);
    column->addLayout(buttons);
    resize(391, 336);

    DirectoryListBox->setDirLabel(LabelPath);
    DirectoryListBox->setDirectory(QString::fromStdString(recordFolder.string()));
    DriveComboBox1->setDirList(DirectoryListBox);
    // The signals are connected only below, so the first preview is filled by hand, once the
    // folder is set.
    FillFileList();

    connect(DirectoryListBox, &platform::DirectoryListBox::directoryChanged, this, [this] { FillFileList(); });
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, [this] { FillFileList(); });
    connect(ButtonOK, &QPushButton::clicked, this, platform::guarded([this] { ButtonOKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, platform::guarded([this] { ButtonCancelClick(); }));
    common::LoadLanguage(LangFile_, {LangItem::caption(this, 513), LangItem::text(ButtonOK, 360),
                                     LangItem::text(ButtonCancel, 361)});
    if (windowTitle().isEmpty())
        setWindowTitle("File Directory");
}

std::filesystem::path TFormDirSet::Folder() const
{
    return DirectoryListBox->directory().toStdString();
}

// Any index other than 1, even -1 for no selection, counts as image files.
RecordingFilter TFormDirSet::Filter() const
{
    return FilterComboBox1->currentIndex() == 1 ? RecordingFilter::AllFiles : RecordingFilter::ImageFiles;
}

// Fills the preview only; the browser's list changes in RefreshFileList().
void TFormDirSet::FillFileList()
{
    FileListBox->clear();
    for (const auto& path : RecordingFolderFiles(Folder(), Filter()))
        FileListBox->addItem(QString::fromStdString(path.filename().string()));
}

// Preview and rows are read with the same folder and filter. The folder goes along with the rows
// because the browser keeps it for its open dialog and its delete question.
void TFormDirSet::RefreshFileList()
{
    FillFileList();
    m_player->ShowRows(Folder(), ListRecordings(Folder(), Filter()));
}

void TFormDirSet::showEvent(QShowEvent* event)
{
    // Saved on showing, so that reject() can undo whatever is changed while the dialog is open.
    m_shownFolder = DirectoryListBox->directory();
    m_shownFilter = FilterComboBox1->currentIndex();
    QDialog::showEvent(event);
}

// The browser's list is rebuilt before the dialog closes. accept() does not pass through reject(),
// so the new folder and filter stay in the controls.
void TFormDirSet::ButtonOKClick()
{
    RefreshFileList();
    accept();
}

void TFormDirSet::ButtonCancelClick()
{
    reject();
}

// Cancel, Escape and the window's close all come through here.
void TFormDirSet::reject()
{
    // The browser's list still shows the folder it was refreshed from, so
    // the controls go back there too.
    if (!m_shownFolder.isEmpty())
        DirectoryListBox->setDirectory(m_shownFolder);
    // If the index changes, currentIndexChanged refills the preview with the restored file type.
    FilterComboBox1->setCurrentIndex(m_shownFilter);
    QDialog::reject();
}

}  // namespace viewer::recording
