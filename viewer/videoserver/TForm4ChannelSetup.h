#pragma once

#include <array>
#include <memory>

#include <QDialog>
#include <QPointer>

#include "viewer/videoserver/ServerSetupDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace viewer::videoserver {

class OutlookBar;
class RadioGroup;
class UpDown;

// The setup dialog of the four-channel video server. The main window
// builds it for each use and shows it modally; showing it reads every
// setting, Update writes them back through the transfer engine.
class TForm4ChannelSetup : public ServerSetupDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TForm4ChannelSetup)
public:
    explicit TForm4ChannelSetup(QWidget* owner, TransferTimings timings = {});
    ~TForm4ChannelSetup() override;

    // ---- Handlers ----
    void FormShow() override;
    // Opening an outlook page runs its first item.
    void fcOutlookBar1Change(int page);
    // The nine items: page 0 items 0-1, page 1 items 0-4, page 2 items 0-2.
    void OutlookItemClick(int page, int item);
    void fcOutlookBar1OutlookList1Items0Click();  // Camera Settings
    void fcOutlookBar1OutlookList1Items1Click();  // Password && Time
    void OpenVideoPage(int channel);              // Video 1 to 4 (0 to 3)
    void fcOutlookBar1OutlookList2Items4Click();  // Image Period
    void fcOutlookBar1OutlookList3Items0Click();  // Trigger IP
    void fcOutlookBar1OutlookList3Items1Click();  // e-Mail Settings
    void fcOutlookBar1OutlookList3Items2Click();  // Other Settings
    // Device (0), Trigger (1) or Image (2) sub-group of a channel.
    void ShowVideoSubGroup(int channel, int which);
    void cboxTriggerIn2Click(int device);  // 0 to 7 for cboxTriggerIn2 to 9
    void fcImageBtnDefaultClick() override;
    void fcImageBtnExitClick() override;
    void editDNSAKeyPress();
    // 0 the single output or output 1, 1 to 3 outputs 2B to 4B.
    void btnManuallyTriggerOutClick(int output);
    void RequestTriggerOutputs();
    int ChannelCode() const { return model_.channelCode; }

    // ---- Controls ----
    OutlookBar* fcOutlookBar1;
    QWidget* Panel1;

    // Camera Settings (the shared groups carry the rest).
    QGroupBox* Gbdewlltime;
    QLineEdit* eDwelltime;
    UpDown* udDwelltime;
    QLabel* LabelVormver;

    // Video 1 to 4, index 0 to 3.
    struct VideoPage : ChannelWidgets {
        QToolButton* fcShapeBtnDevice;
        QToolButton* fcShapeBtnTrigger;
        QToolButton* fcShapeBtnUpon;
        QGroupBox* GroupBoxDevice;
        QGroupBox* GroupBoxUpon;
        QGroupBox* GroupBoxTriggerTime;
        int subGroup = 0;
    };
    std::array<VideoPage, 4> Video;
    // While the dialog is open the main window puts each live picture into
    // the box of the channel whose selector button is down.
    QLabel* ImageVideo1;
    QLabel* ImageVideo2;
    QLabel* ImageVideo3;
    QLabel* ImageVideo4;

    // Image Period.
    QGroupBox* GroupBoxImagePeriod;
    std::array<QComboBox*, 4> ComboBoxImagePeriod;

    // Trigger IP.
    QGroupBox* GroupBoxTriggerIP;
    QLabel* Labelemailset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void BuildCameraPage();
    void BuildPasswordPage();
    void BuildVideoPage(int n);
    void BuildOtherPages();
    void LoadLanguage();
    void PullControls() override;
    void PushControls() override;
    void ShowOnly(std::initializer_list<QWidget*> groups);
    void ShowOutputCaptions() override;
    std::array<ImageCountControls, 4> AllCounts() const;
};

}  // namespace viewer::videoserver
