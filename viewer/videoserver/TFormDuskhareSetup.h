#pragma once

#include <array>
#include <memory>

#include <QDialog>

#include "common/LangFile.h"
#include "viewer/videoserver/ServerDialogGroups.h"
#include "viewer/videoserver/ServerDialogParts.h"
#include "viewer/videoserver/TransferEngine.h"
#include "viewer/videoserver/VideoServerControls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace viewer::videoserver {

class RadioGroup;

// The setup dialog of the Duskhare pan/tilt camera, the single-channel
// member of the video-server family. The main window builds it for each
// use and shows it modally; showing it reads every setting, Update writes
// them back through the transfer engine. Letter 'B' cameras carry e-mail,
// letters 'A' and 'C' eight optional trigger devices instead.
class TFormDuskhareSetup : public QDialog, public SetupGroups, private TransferView {
    Q_OBJECT
    Q_DISABLE_COPY(TFormDuskhareSetup)
public:
    explicit TFormDuskhareSetup(QWidget* owner, TransferTimings timings = {});
    ~TFormDuskhareSetup() override;

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    void fcButtonGroup1fcShapeBtnMainSetupClick();
    void fcButtonGroup1fcShapeBtnSecuriySettongClick();
    void fcButtonGroup1fcShapeBtnDeviceSettingClick();
    void fcButtonGroup1fcShapeBtnUponTriggerClick();
    void fcImageBtnReadClick();
    void fcImageBtnDefaultClick();
    void fcImageBtnUpdateClick();
    void fcImageBtnExitClick();
    void timerPCTimeTimer();
    void cboxUsePCTimeClick();
    void fcShapeBtnEditTimmerClick();
    void btnManuallyTriggerOutClick();
    void EditMAC1DblClick(int edit);  // 1 to 3
    void LockClockEdits() override;
    // The transfer engine's handlers under the dialog's names.
    void CheckGetTimerTimer() { engine_->CheckGetTimerTimer(); }
    void udpSetupDataReceived(int byteCount, const QString& fromIp, int port)
    {
        engine_->udpSetupDataReceived(byteCount, fromIp, port);
    }
    void FinishTransfer() { engine_->FinishTransfer(); }

    bool Busy() const { return engine_->Busy(); }
    TransferEngine& Engine() { return *engine_; }
    // The letter variant the dialog was shown with.
    Variant ShownVariant() const { return engine_->Context().variant; }

    // ---- Controls ----
    QWidget* fcButtonGroup1;
    QToolButton* fcButtonGroup1fcShapeBtnMainSetup;
    QToolButton* fcButtonGroup1fcShapeBtnSecuriySettong;
    QToolButton* fcButtonGroup1fcShapeBtnDeviceSetting;
    QToolButton* fcButtonGroup1fcShapeBtnUponTrigger;
    QWidget* Panel6;
    QToolButton* fcImageBtnRead;
    QToolButton* fcImageBtnDefault;
    QToolButton* fcImageBtnUpdate;
    QToolButton* fcImageBtnExit;
    QProgressBar* fcProgressBar1;
    // The pages' parent below the button row.
    QWidget* PagePanel;

    // Security Settings: the one video input.
    QGroupBox* GroupBoxVideo1;
    // While the dialog is open the main window shows each live picture here.
    QLabel* ImageVideo1;
    QLabel* fcLabelMessage1;
    QCheckBox* cboxMotionDetect1;
    RadioGroup* rgSensitivity1;
    RadioGroup* rgImageFormat1;
    QGroupBox* GroupBox1;
    QSlider* TotalImageTrackBar1;
    QSpinBox* TotalImageEdit1;
    QLineEdit* BeforeEdit1;
    QLineEdit* editAttachNum1;
    QLineEdit* EditVideoName1;
    QLabel* LabelVideoName1;
    QTimer* timerPCTime;

    // Device Settings.
    QGroupBox* GroupBoxDevice2;
    QWidget* PanelTriggerDevice;
    QGroupBox* GroupBox2;
    QToolButton* fcImageBtnSendEMail1;
    QToolButton* fcImageBtnUploadIP1;
    QCheckBox* CheckBoxTriggerIP;

    // Upon Trigger Settings: the scan period.
    QGroupBox* GroupBoxTriggerIP;
    QComboBox* ComboBoxImagePeriod1;
    QLabel* Label31;

    // Esc: Exit is the only way out.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TransferView.
    VideoServerControls& Controls() override;
    void ControlsChanged() override;
    void ProgressChanged(int position, int maximum, BarColour colour) override;
    void FocusEdit(const QString& name) override;
    void StartPcClock() override;
    void CloseDialog() override;
    QString LangString(int number) const override;
    QWidget* ParentWidget() override { return this; }

    void Build();
    void BuildMainPage();
    void BuildSecurityPage();
    void BuildDevicePage();
    void BuildUponTriggerPage();
    void LoadLanguage();
    // Builds the engine for the letter the main window reported.
    void MakeEngine();
    ChannelWidgets Channel() const;
    void PullControls();
    void PushControls();
    void ShowOnly(std::initializer_list<QWidget*> groups);
    void CloseByExit();

    common::LangFile LangFile_;
    TransferTimings timings_;
    VideoServerControls model_;
    std::unique_ptr<TransferEngine> engine_;
    std::unique_ptr<CameraClock> clock_;
    MacUnlock macUnlock_;
    CloseRule closeRule_;
    bool updating_ = false;
};

}  // namespace viewer::videoserver
