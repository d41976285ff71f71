#pragma once

#include <array>
#include <memory>

#include <QDialog>

#include "viewer/videoserver/ServerSetupDialog.h"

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
class TFormDuskhareSetup : public ServerSetupDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TFormDuskhareSetup)
public:
    explicit TFormDuskhareSetup(QWidget* owner, TransferTimings timings = {});
    ~TFormDuskhareSetup() override;

    // ---- Handlers ----
    void FormShow() override;
    void fcButtonGroup1fcShapeBtnMainSetupClick();
    void fcButtonGroup1fcShapeBtnSecuriySettongClick();
    void fcButtonGroup1fcShapeBtnDeviceSettingClick();
    void fcButtonGroup1fcShapeBtnUponTriggerClick();
    void fcImageBtnDefaultClick() override;
    void fcImageBtnExitClick() override;
    void btnManuallyTriggerOutClick();

    // The letter variant the dialog was shown with.
    Variant ShownVariant() const { return engine_->Context().variant; }

    // ---- Controls ----
    QWidget* fcButtonGroup1;
    QToolButton* fcButtonGroup1fcShapeBtnMainSetup;
    QToolButton* fcButtonGroup1fcShapeBtnSecuriySettong;
    QToolButton* fcButtonGroup1fcShapeBtnDeviceSetting;
    QToolButton* fcButtonGroup1fcShapeBtnUponTrigger;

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

private:
    void Build();
    void BuildMainPage();
    void BuildSecurityPage();
    void BuildDevicePage();
    void BuildUponTriggerPage();
    void LoadLanguage();
    ChannelWidgets Channel() const;
    void PullControls() override;
    void PushControls() override;
    void ShowOnly(std::initializer_list<QWidget*> groups);
};

}  // namespace viewer::videoserver
