#pragma once

#include <filesystem>

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class DirectoryListBox;
class DriveComboBox;
class PathLabel;
}  // namespace platform

namespace viewer::recording {

// Picks a folder from the mounted volumes and the folder tree, and makes a
// new folder in the shown one. The chosen folder is the tree's folder.
class TdlgSelectDir : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgSelectDir)
public:
    // Starts at `recordFolder` (the main window's record folder).
    TdlgSelectDir(QWidget* owner, const std::filesystem::path& recordFolder);

    void btnNewClick();
    // The folder the tree shows.
    std::filesystem::path Directory() const;

    platform::DriveComboBox* DriveComboBox;
    platform::DirectoryListBox* DirectoryListBox;
    platform::PathLabel* labDir;
    QPushButton* btnNew;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    common::LangFile LangFile_;
};

// Asks for the name of a new folder in the select dialog's folder.
class TdlgCreateFolder : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgCreateFolder)
public:
    explicit TdlgCreateFolder(TdlgSelectDir* owner);

    QLabel* labCurrentFolder;
    QLabel* labDir;
    QLabel* labName;
    QLineEdit* editDir;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
