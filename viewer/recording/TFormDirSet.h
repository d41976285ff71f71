#pragma once

#include <filesystem>
#include <vector>

#include <QDialog>

#include "common/LangFile.h"
#include "viewer/recording/RecordingBrowser.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace platform {
class DirectoryListBox;
class DriveComboBox;
class PathLabel;
}  // namespace platform

namespace viewer::recording {

class TFormPlayer;

// The recording browser's folder: drive, folder tree and file type, and the
// files they select. OK takes the folder over into the browser's list;
// Cancel puts the controls back where they were when the form was shown.
class TFormDirSet : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TFormDirSet)
public:
    TFormDirSet(TFormPlayer* player, const std::filesystem::path& recordFolder);

    // Reads the folder again and rebuilds the browser's list from it.
    void RefreshFileList();
    void ButtonOKClick();
    void ButtonCancelClick();

    std::filesystem::path Folder() const;
    RecordingFilter Filter() const;

    QListWidget* FileListBox;
    platform::DirectoryListBox* DirectoryListBox;
    platform::DriveComboBox* DriveComboBox1;
    QComboBox* FilterComboBox1;
    platform::PathLabel* LabelPath;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FillFileList();

    TFormPlayer* m_player;
    QString m_shownFolder;
    int m_shownFilter = 0;
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
