#pragma once

// The setting groups both video-server dialogs carry under the same names:
// network, video format, MAC, passwords, camera clock, mail, trigger IP,
// trigger output, time lag, guard schedule and the trigger devices. Each
// dialog places the groups on its own pages; building them, copying them to
// and from the controls' model, their factory values and their shared
// captions live here once.

#include <array>
#include <functional>
#include <vector>

#include <QRect>
#include <QString>
#include <QStringList>

#include "common/LangFile.h"
#include "viewer/videoserver/ServerDialogParts.h"
#include "viewer/videoserver/VideoServerControls.h"

class QCheckBox;
class QColor;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;

namespace platform {
class LimitedEdit;
}

namespace viewer::videoserver {

class RadioGroup;
class UpDown;

// Small builders the dialogs draw their controls with.
namespace build {
platform::LimitedEdit* edit(QWidget* parent, const QString& name, int limit);
QLabel* label(QWidget* parent, const QString& name = {});
QToolButton* button(QWidget* parent, const QString& name, bool checkable = false);
QGroupBox* group(QWidget* parent, const QString& name, const QRect& bounds);
QGridLayout* grid(QWidget* w);
// Four octet edits in a row.
QWidget* octets(QWidget* parent, std::array<QLineEdit*, 4>& edits, const QString& stem, const QString& suffix = {});
// "00", "01", ... as the schedule lists hold them.
QStringList twoDigitItems(int count);
}  // namespace build

// Language items gathered by control, applied in one go.
class CaptionList {
public:
    void title(QGroupBox* group, int number);
    // A label's or button's text, a group box's title.
    void text(QWidget* w, int number);
    // The control of that name under `root`, when it exists.
    void named(QWidget* root, const QString& name, int number);
    void item(RadioGroup* group, int index, int number);
    // A field that a group's title names, not a label of its own.
    void accessibleName(QWidget* field, int number);
    void apply(const common::LangFile& lang) const;

private:
    std::vector<common::LangItem> items_;
};

// One video input's controls.
struct ChannelWidgets {
    QGroupBox* GroupBoxVideo = nullptr;
    QLabel* ImageVideo = nullptr;
    QLabel* fcLabelMessage = nullptr;
    QCheckBox* cboxMotionDetect = nullptr;
    RadioGroup* rgSensitivity = nullptr;
    QToolButton* fcImageBtnSendEMail = nullptr;
    QToolButton* fcImageBtnUploadIP = nullptr;
    QLineEdit* EditVideoName = nullptr;
    QLabel* LabelVideoName = nullptr;
    QSlider* TotalImageTrackBar = nullptr;
    QSpinBox* TotalImageEdit = nullptr;
    QLineEdit* BeforeEdit = nullptr;
    QLineEdit* editAttachNum = nullptr;
    RadioGroup* rgImageFormat = nullptr;

    ImageCountControls Counts() const { return {TotalImageTrackBar, TotalImageEdit, BeforeEdit, editAttachNum}; }
    // The live picture on black with the "No Signal" label over it.
    void BuildPicture(QWidget* parent, const QString& n, const QRect& bounds);
    // The sensitivity group's three items, unnamed until the captions.
    void BuildSensitivity(QWidget* parent, const QString& n);
    // The e-mail / trigger-IP pair, in one group with at most one down.
    void BuildUponButtons(QWidget* parent, const QString& n);
    // The image counts (before, after, the track bar, the total from 1 to
    // `totalMax`) and the image format, from `row` of `grid` on.
    void BuildImageCounts(QWidget* parent, QGridLayout* grid, int row, const QString& n, int totalMax,
                          bool formatsSideBySide = false);
    void Pull(ChannelControls& ch, QComboBox* period) const;
    void Push(const ChannelControls& ch, QComboBox* period, bool noSignal);
    // Motion off, sensitivity medium, format (320x240), the first period.
    void Default(QComboBox* period);
    void Captions(CaptionList& captions);
};

// The colour of a progress bar's filled part.
void SetProgressColour(QProgressBar* bar, const QColor& colour);
// The progress bar of a transfer: blue while reading, red while updating
// and during the restart wait.
void ShowTransferProgress(QProgressBar* bar, int position, int maximum, bool red);

class SetupGroups {
public:
    // Network.
    QGroupBox* GroupBoxCameraSet = nullptr;
    std::array<QLineEdit*, 4> editIP{}, editSubnet{}, editGateway{}, editDNS{};
    // The port the user set; the main window puts it into the chosen list
    // entry after the dialog closes.
    QLineEdit* editPort = nullptr;
    QComboBox* cbInfoServer = nullptr;
    QComboBox* cbCategory = nullptr;
    QLineEdit* editPublisherName = nullptr;
    QLineEdit* editCameraName = nullptr;
    QGroupBox* GroupBoxVideoFormate = nullptr;
    QToolButton* fcShapeBtnNTSC = nullptr;
    QToolButton* fcShapeBtnPAL = nullptr;
    QGroupBox* GroupBoxMACAdddr = nullptr;
    std::array<QLineEdit*, 6> EditMAC{};
    QLabel* LabelMACSet = nullptr;

    // Passwords and clock.
    QGroupBox* GroupBoxPasswordSet = nullptr;
    QLineEdit* editPublicPW = nullptr;
    QLineEdit* editConfirmPublicPW = nullptr;
    QLineEdit* editSupervisorPW = nullptr;
    QLineEdit* editConfirmSupervisorPW = nullptr;
    QGroupBox* GroupBoxCurrentTime = nullptr;
    QLineEdit* editCamYear = nullptr;
    QLineEdit* editCamMonth = nullptr;
    QLineEdit* editCamDate = nullptr;
    QLineEdit* editCamHour = nullptr;
    QLineEdit* editCamMin = nullptr;
    QLineEdit* editCamSec = nullptr;
    QComboBox* cbWeek = nullptr;
    QCheckBox* cboxUsePCTime = nullptr;
    QToolButton* fcShapeBtnEditTimmer = nullptr;

    // Trigger IP with its two hidden backups.
    std::array<QLineEdit*, 4> editTriggerIP{}, editTriggerIPBack0{}, editTriggerIPBack1{};

    // Mail.
    QGroupBox* GroupBoxMailSet = nullptr;
    QLineEdit* editMailServer = nullptr;
    QLineEdit* editMailServerLoginName = nullptr;
    QLineEdit* editMailServerLoginPassword = nullptr;
    QLineEdit* editFrom = nullptr;
    QLineEdit* editTo = nullptr;
    QLineEdit* editMailCC = nullptr;
    QLineEdit* editMailSubject = nullptr;
    QCheckBox* cbEnableAuthentication = nullptr;

    // Devices: #1 is the camera's own input, the optional #1 to #8 are
    // cboxTriggerIn2 to 9 with rgTrigger2 to 9.
    QCheckBox* cboxTriggerIn = nullptr;
    RadioGroup* RadioGroupNormalClose = nullptr;
    std::array<QCheckBox*, 8> cboxTriggerInOpt{};
    std::array<RadioGroup*, 8> rgTrigger{};

    // Output, time lag, guard schedule.
    QGroupBox* GroupBoxTriggerOut = nullptr;
    QLineEdit* editTriggerOutTime = nullptr;
    UpDown* udTriggerOutTime = nullptr;
    // The single output (or output 1), then 2B to 4B where they exist.
    std::array<QToolButton*, 4> btnManuallyTriggerOut{};
    QGroupBox* GroupBoxTimeLag = nullptr;
    QLineEdit* editTimeLag = nullptr;
    UpDown* udTimeLag = nullptr;
    QGroupBox* GroupBoxActivateSecurity = nullptr;
    QRadioButton* rbAlways = nullptr;
    QRadioButton* rbDaily = nullptr;
    QComboBox* cbStartHour = nullptr;
    QComboBox* cbStartMin = nullptr;
    QComboBox* cbEndHour = nullptr;
    QComboBox* cbEndMin = nullptr;

protected:
    // Each returns the group's grid where a dialog adds rows of its own;
    // `row` is the first free one.
    QGridLayout* BuildCameraSet(QWidget* parent, const QRect& bounds, int labelWidth, int& row);
    void BuildVideoFormat(QWidget* parent, const QRect& bounds, bool sideBySide);
    QGridLayout* BuildMac(QWidget* parent, const QRect& bounds);
    void BuildPassword(QWidget* parent, const QRect& bounds);
    void BuildClock(QWidget* parent, const QRect& bounds);
    void BuildMail(QWidget* parent, const QRect& bounds);
    // The trigger IP and its hidden backups in rows 0 to 2 of `group`.
    QGridLayout* BuildTriggerIp(QGroupBox* group);
    void BuildTriggerOut(QWidget* parent, const QRect& bounds, int outputs, const std::function<void(int)>& pressed);
    void BuildTimeLag(QWidget* parent, const QRect& bounds);
    void BuildActivateSecurity(QWidget* parent, const QRect& bounds);
    // Device #1 with its polarity group, always disabled.
    void AddTriggerIn(QWidget* parent, QGridLayout* grid, int row, int column = 0);
    // Optional device k (0 to 7); ticking it enables its polarity group.
    void AddDevice(QWidget* parent, QGridLayout* grid, int row, int column, int k);

    void PullGroups(VideoServerControls& c) const;
    void PushGroups(const VideoServerControls& c);
    // The factory values both dialogs put: network, names, passwords (their
    // confirmations keep their text), video format, the MAC while unlocked
    // (the prefix, or with `wholeMac` the whole factory address), device #1,
    // the output seconds and "Always".
    void DefaultGroups(bool wholeMac);
    // The captions whose numbers the dialogs share.
    void GroupCaptions(CaptionList& captions);
};

}  // namespace viewer::videoserver
