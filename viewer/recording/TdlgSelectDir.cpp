/*
 * Lets the user pick a folder from a drive box and a directory tree, and make a new one below the
 * current folder through a small prompt. The tree holds the selection: the drive box and the path
 * label are tied to it, New moves it, and Directory() reads it back. The prompt only collects a
 * name; checking it and creating the folder is left to the dialog that opened it.
 */
#include "viewer/recording/TdlgSelectDir.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/FolderWidgets.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"

namespace viewer::recording {

using common::LangItem;

namespace {

// Shared by both dialogs. The leading stretch pushes the two buttons to the right edge.
QHBoxLayout* okCancelRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The record folder, or the nearest folder above it that exists, so the
// tree never opens on nothing.
QString startFolder(const std::filesystem::path& recordFolder)
{
    // Made absolute first, so that climbing from a relative path also ends at a root.
    QDir dir(QDir::cleanPath(QFileInfo(QString::fromStdString(recordFolder.string())).absoluteFilePath()));
    // With only /data present, /data/rec/cam1 becomes /data/rec and then /data. The root test ends
    // the loop even if the root itself does not exist.
    while (!dir.exists() && !dir.isRoot())
        dir.setPath(QFileInfo(dir.absolutePath()).path());
    return dir.absolutePath();
}

}  // namespace

TdlgSelectDir::TdlgSelectDir(QWidget* owner, const std::filesystem::path& recordFolder)
    : QDialog(owner)
{
    setObjectName("dlgSelectDir");
    setWindowTitle("Select Directory");
    DriveComboBox = platform::named(new platform::DriveComboBox(this), "DriveComboBox");
    DirectoryListBox = platform::named(new platform::DirectoryListBox(this), "DirectoryListBox");
    labDir = platform::named(new platform::PathLabel(this), "labDir");
    btnNew = platform::named(new QPushButton("New", this), "btnNew");
    btnOk = platform::named(new QPushButton("OK", this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = platform::named(new QPushButton("Cancel", this), "btnCancel");

    auto* column = new QVBoxLayout(this);
    column->addWidget(DriveComboBox);
    column->addWidget(labDir);
    column->addWidget(DirectoryListBox, 1);
    auto* buttons = okCancelRow(btnOk, btnCancel);
    // Index 0 lies before the stretch, so New stands at the left, apart from OK and Cancel.
    buttons->insertWidget(0, btnNew);
    column->addLayout(buttons);
    resize(220, 285);

    DirectoryListBox->setDirLabel(labDir);
    DirectoryListBox->setDirectory(startFolder(recordFolder));
    DriveComboBox->setDirList(DirectoryListBox);

    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    common::LoadLanguage(LangFile_, {LangItem::caption(this, 11), LangItem::text(btnNew, 362),
                                     LangItem::text(btnOk, 360), LangItem::text(btnCancel, 361)});
}

// Every early return leaves the tree's selection untouched; only a folder that exists at the end
// gets selected.
void TdlgSelectDir::btnNewClick()
{
    TdlgCreateFolder prompt(this);
    if (platform::interaction().execModal(&prompt) != QDialog::Accepted)
        return;
    // One level only: a name with a separator or an empty one makes nothing,
    // and the tree stays where it was.
    const QString name = prompt.editDir->text();
    if (name.isEmpty() || name.contains('/'))
        return;
    QDir current(DirectoryListBox->directory());
    const QString path = current.filePath(name);
    // A folder that already has this name is simply selected. mkdir fails when, for example, a
    // plain file has the name or the right to write is missing.
    if (!QFileInfo(path).isDir() && !current.mkdir(name))
        return;
    // The new folder came after the tree was last filled, so the refresh goes before the
    // selection.
    DirectoryListBox->refresh();
    DirectoryListBox->setDirectory(path);
}

// Gives the tree's current folder however the dialog was closed, so callers check for Accepted
// first.
std::filesystem::path TdlgSelectDir::Directory() const
{
    return std::filesystem::path(DirectoryListBox->directory().toStdString());
}

// The owner must not be null: its path label is read here once, which is enough as the prompt runs
// modally over it.
TdlgCreateFolder::TdlgCreateFolder(TdlgSelectDir* owner) : QDialog(owner)
{
    setObjectName("dlgCreateFolder");
    setWindowTitle("Create Folder");
    labCurrentFolder = platform::plainLabel(this, "labCurrentFolder", "Current folder");
    labDir = platform::plainLabel(this, "labDir", owner->labDir->text());
    labName = platform::plainLabel(this, "labName", "Name:");
    editDir = platform::named(new QLineEdit(this), "editDir");
    btnOk = platform::named(new QPushButton("OK", this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = platform::named(new QPushButton("Cancel", this), "btnCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(labCurrentFolder, 0, 0, 1, 2);
    grid->addWidget(labDir, 1, 0, 1, 2);
    grid->addWidget(labName, 2, 0);
    grid->addWidget(editDir, 2, 1);
    grid->addLayout(okCancelRow(btnOk, btnCancel), 3, 0, 1, 2);
    resize(236, 137);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    common::LoadLanguage(LangFile_, {LangItem::caption(this, 1), LangItem::text(labCurrentFolder, 2),
                                     LangItem::text(labName, 3), LangItem::text(btnOk, 360),
                                     LangItem::text(btnCancel, 361)});
}

}  // namespace viewer::recording
