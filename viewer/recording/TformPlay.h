#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <QDialog>
#include <QImage>

#include "common/LangFile.h"
#include "viewer/recording/PlayIndex.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;

namespace viewer::recording {

class FileSource;
class TFrmFilesplit;

// Plays an image data file picture by picture at the recorded pace, or two
// or four times faster.
class TformPlay : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TformPlay)
public:
    // Dialogs start in `recordFolder`. `splitter` is the splitter window to
    // show from the menu; the player makes its own when none is given.
    TformPlay(QWidget* owner, std::filesystem::path recordFolder, TFrmFilesplit* splitter = nullptr);
    ~TformPlay() override;

    void FormShow();
    void mmOpenFileClick();
    void tbtnPlayClick();
    void tbtnStopClick();
    void tbtnBackwardClick();
    void tbPlayChange();
    void timerDisplayTimer();
    void x1Click(int tag);
    void tbtnJpegClick();
    void mmSplitFileClick();
    void mmExitClick();
    void mmAboutClick();
    void FormClose();

    QString GetLangString(int number) const { return LangFile_.GetLangString(number); }
    QString StatusText() const;
    bool FileOpen() const { return PlayFile != nullptr; }
    // The index of the picture shown last; -1 before the first.
    int ShownIndex() const { return ShownIndex_; }

    std::vector<TPlayPic> PlayIndex;
    int32_t CurrentIndex = 0;
    uint16_t TicksLeft = 0;
    QString DateText;
    bool Centred = false;
    QImage PlayJpeg;

    QMenuBar* MainMenu;
    QMenu* mmFile;
    QAction* mmOpenFile;
    QAction* mmSplitFile;
    QAction* mmExit;
    QMenu* mmHelp;
    QAction* mmAbout;
    QToolButton* tbtnPlay;
    QToolButton* tbtnStop;
    QToolButton* tbtnBackward;
    QToolButton* tbtnForward;
    QToolButton* tbtnJpeg;
    QSlider* tbPlay;
    QLabel* Image;
    QStatusBar* sbPlay;
    QMenu* pmSpeed;
    QAction* x1;
    QAction* x2;
    QAction* x4;
    QTimer* timerDisplay;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetStatus(const QString& text);
    void EnablePlayControls(bool enabled);
    void ClosePlayFile();
    // Moves on after entry CurrentIndex, as after a shown picture.
    void Advance();
    bool ReopenPlayFile();

    std::filesystem::path RecordFolder_;
    std::filesystem::path PlayPath_;
    std::unique_ptr<FileSource> PlayFile;
    std::vector<uint8_t> ShownJpeg_;
    int ShownIndex_ = -1;
    TFrmFilesplit* Splitter_;
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
