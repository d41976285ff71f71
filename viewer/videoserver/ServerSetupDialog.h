#pragma once

#include <memory>

#include <QDialog>

#include "common/LangFile.h"
#include "viewer/videoserver/ServerDialogGroups.h"
#include "viewer/videoserver/ServerDialogParts.h"
#include "viewer/videoserver/TransferEngine.h"
#include "viewer/videoserver/VideoServerControls.h"

class QLabel;
class QProgressBar;
class QRect;
class QTimer;
class QToolButton;
class QWidget;

namespace viewer::videoserver {

// What the two video-server setup dialogs share beside their groups: the
// side panel with Read, Default, Update, Exit and the progress bar, the
// transfer engine behind them, the camera clock, the MAC unlock and the
// close rule. A dialog builds its pages, says how its controls map to the
// model, and adds its own handlers.
class ServerSetupDialog : public QDialog, public SetupGroups, protected TransferView {
    Q_OBJECT
    Q_DISABLE_COPY(ServerSetupDialog)
public:
    ServerSetupDialog(QWidget* owner, TransferTimings timings);
    ~ServerSetupDialog() override;

    // ---- Handlers ----
    virtual void FormShow() = 0;
    void FormClose();
    void fcImageBtnReadClick();
    virtual void fcImageBtnDefaultClick() = 0;
    void fcImageBtnUpdateClick();
    virtual void fcImageBtnExitClick() = 0;
    void timerPCTimeTimer();
    void cboxUsePCTimeClick();
    void fcShapeBtnEditTimmerClick();
    void EditMAC1DblClick(int edit);  // 1 to 3
    void LockClockEdits() override;
    // The transfer engine's handlers under the dialogs' names.
    void CheckGetTimerTimer() { engine_->CheckGetTimerTimer(); }
    void udpSetupDataReceived(int byteCount, const QString& fromIp, int port)
    {
        engine_->udpSetupDataReceived(byteCount, fromIp, port);
    }
    void FinishTransfer() { engine_->FinishTransfer(); }

    bool Busy() const { return engine_->Busy(); }
    TransferEngine& Engine() { return *engine_; }

    // ---- Controls ----
    QWidget* Panel6 = nullptr;
    QToolButton* fcImageBtnRead = nullptr;
    QToolButton* fcImageBtnDefault = nullptr;
    QToolButton* fcImageBtnUpdate = nullptr;
    QToolButton* fcImageBtnExit = nullptr;
    QProgressBar* fcProgressBar1 = nullptr;
    // The share of the last read or write done, under the bar: a bare bar
    // says nothing of what it measures.
    QLabel* fcProgressText = nullptr;
    QTimer* timerPCTime = nullptr;

    // Esc: Exit is the only way out.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The engine for `context`; kept when one of that variant exists.
    void MakeEngine(const FormContext& context);
    // The side panel: the four buttons, wired to the handlers, and the
    // progress bar below (`barFirst` false) or above them.
    void BuildSidePanel(const QRect& bounds, bool barFirst);
    // After the groups are built: the clock display, its handlers and the
    // MAC edits' double-clicks. `macFirstWritable` is the first MAC part
    // (0-based) the unlock opens.
    void BindSharedParts(size_t macFirstWritable);
    void CloseByExit();
    // The manual output caption(s) from the model's state.
    virtual void ShowOutputCaptions();

    // Between the widgets and the model.
    virtual void PullControls() = 0;
    virtual void PushControls() = 0;

    // TransferView.
    VideoServerControls& Controls() override;
    void ControlsChanged() override;
    void ProgressChanged(int position, int maximum, BarColour colour) override;
    void FocusEdit(const QString& name) override;
    void StartPcClock() override;
    void CloseDialog() override;
    QString LangString(int number) const override;
    QWidget* ParentWidget() override { return this; }

    common::LangFile LangFile_;
    TransferTimings timings_;
    VideoServerControls model_;
    std::unique_ptr<TransferEngine> engine_;
    std::unique_ptr<CameraClock> clock_;
    MacUnlock macUnlock_;
    CloseRule closeRule_;
    bool updating_ = false;

private:
    size_t macFirstWritable_ = 2;
};

}  // namespace viewer::videoserver
