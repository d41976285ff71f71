#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QMainWindow>

#include "common/LangFile.h"
#include "platform/AviCodecs.h"
#include "viewer/recording/RecordingBrowser.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace viewer::recording {

class RecordingPlayback;
class TFormDirSet;

// The recording browser: lists the alarm recordings of a folder, shows the
// header of the chosen one, plays its pictures, deletes files and hands one
// to the AVI converter. Lives as long as the program; closing only hides it.
class TFormPlayer : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY(TFormPlayer)
public:
    // The folder form starts at `recordFolder`.
    TFormPlayer(QWidget* owner, const std::filesystem::path& recordFolder);
    ~TFormPlayer() override;

    void FormShow();
    void FormClose();
    void ListViewClick();
    void ListViewDblClick();
    void Play1Click();
    void Open1Click();
    void SelectDir1Click();
    void Exit1Click();
    void SetupAVIFormate1Click();
    void About1Click();
    void ConverttoAVIClick();
    void Delete1Click();
    void DeleteAll1Click();
    void Refresh1Click();
    void ButtonUpdateClick();
    void ChooseCompressor();

    // Takes over the rows of a refresh of `folder`.
    void ShowRows(const std::filesystem::path& folder, std::vector<RecordingRow> rows);
    const std::vector<RecordingRow>& Rows() const { return m_rows; }
    bool Playing() const;
    RecordingPlayback& Playback() { return *m_playback; }

    // The compressor settings every conversion takes; they survive hiding.
    platform::CompressorSettings CompressorVars;
    bool CompressorChosen = false;

    QFrame* Panel;
    QLabel* Image;
    QProgressBar* fcProgressBar;
    QSlider* TrackBarPlaySpeed;
    QPlainTextEdit* Memo;
    QTreeWidget* ListView;
    QPushButton* ButtonUpdate;
    QMenu* File1;
    QAction* Open1;
    QAction* SelectDir1;
    QAction* Exit1;
    QMenu* Tools;
    QAction* SetupAVIFormate1;
    QMenu* Help1;
    QAction* About1;
    QMenu* PopupMenu1;
    QAction* Play1;
    QAction* ConverttoAVI;
    QAction* Delete1;
    QAction* DeleteAll1;
    QAction* Refresh1;
    TFormDirSet* FormDirSet;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The last (bottom-most) and first selected rows.
    std::optional<size_t> LastSelectedRow() const;
    std::optional<size_t> FirstSelectedRow() const;
    // Reads the header of `path` into the memo. The file is closed when this
    // returns, so nothing handled during the click's pause finds it held.
    void ShowHeader(const std::filesystem::path& path);
    void PlayPath(const std::filesystem::path& path);
    void DeleteRows(const std::vector<size_t>& rows);

    RecordingPlayback* m_playback;
    std::filesystem::path m_rowsFolder;
    std::vector<RecordingRow> m_rows;
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
