// The security page's controls that depend on one another: trigger sources,
// e-mail versus trigger IP, motion detection upon trigger, frame interval,
// SMTP login and guard schedule. A box the dialog sets in code runs its
// handler as a click does, so these rules chain through one another.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>

#include "platform/Interaction.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SecurityPageParts.h"
#include "viewer/setup/SetupClock.h"
#include "viewer/setup/SetupWidgets.h"
#include "viewer/setup/TfrmKestro3Setup.h"

namespace viewer::setup {

void TfrmKestro3Setup::SetMailControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{editMailServer, editTo, editFrom, editMailCC, editMailSubject,
                                                      editAttachNum, editMailServerLoginName,
                                                      editMailServerLoginPassword, rgImageFormat,
                                                      cbEnableAuthentication})
        w->setEnabled(on);
}

void TfrmKestro3Setup::SetFrameControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxFrame, RadioButtonFullSpeed, RadioButtonSpeedPer})
        w->setEnabled(on);
}

void TfrmKestro3Setup::SetUponFieldsEnabled(bool on)
{
    for (QLabel* l : LabelcboxMotionDetectUpon)
        l->setEnabled(on);
    EditMotionDetectUponTime1->setEnabled(on);
    EditMotionDetectUponTime2->setEnabled(on);
}

void TfrmKestro3Setup::SetIntervalEnabled(bool on)
{
    EditIntervalPer->setEnabled(on);
    QPalette palette = EditIntervalPer->palette();
    palette.setColor(QPalette::Base, on ? QPalette().color(QPalette::Base) : QColor(0xC0, 0xC0, 0xC0));
    EditIntervalPer->setPalette(palette);
}

void TfrmKestro3Setup::cboxMotionDetectClick(int senderTag)
{
    if (rbDaily->isChecked() && TriggerSourceHint) {
        TriggerSourceHint = false;
        ShowHint(this, GetLangString(345), GetLangString(368));
    }
    if (AnyTriggerSource()) {
        // Another trigger source ends motion detection upon trigger. Its own
        // rules run first, so the states set below are the ones that stay.
        if (!m_inUponClick)
            cboxMotionDetectUpon->setChecked(false);
        cboxTriggerIn->setEnabled(true);
        cboxeMail->setEnabled(true);
        if (senderTag == 0)
            rgSensitivity->setEnabled(true);
        const bool mail = cboxeMail->isChecked();
        SetTriggerIpEnabled(!mail);
        SetMailControlsEnabled(mail);
        SetFrameControlsEnabled(mail);
        if (!mail)
            SetUponFieldsEnabled(false);
        return;
    }
    if (cboxMotionDetectUpon->isChecked())
        return;
    DisableAlarmControls();
}

void TfrmKestro3Setup::DisableAlarmControls()
{
    cboxeMail->setEnabled(false);
    SetMailControlsEnabled(false);
    rgSensitivity->setEnabled(false);
    SetTriggerIpEnabled(false);
    SetFrameControlsEnabled(false);
    SetUponFieldsEnabled(false);
}

void TfrmKestro3Setup::cboxeMailClick()
{
    const bool mail = cboxeMail->isChecked();
    SetTriggerIpEnabled(!mail);
    SetMailControlsEnabled(mail);
    GroupBoxFrame->setEnabled(mail);
    cboxMotionDetectClick(0);
}

void TfrmKestro3Setup::cboxMotionDetectUponClick()
{
    if (!cboxMotionDetectUpon->isChecked()) {
        if (cboxMotionDetect->isChecked())
            return;
        DisableAlarmControls();
        cboxTriggerIn->setEnabled(true);
        return;
    }
    // Upon trigger excludes plain motion detection and device #1. They go
    // first: the rules their unchecking runs must not undo what follows.
    const bool wasInUpon = m_inUponClick;
    m_inUponClick = true;
    cboxMotionDetect->setChecked(false);
    cboxTriggerIn->setChecked(false);
    cboxTriggerIn->setEnabled(false);
    m_inUponClick = wasInUpon;

    const bool mail = cboxeMail->isChecked();
    if (mail)
        GroupBoxFrame->setEnabled(true);
    RadioButtonFullSpeed->setEnabled(true);
    RadioButtonSpeedPer->setEnabled(true);
    EditIntervalPer->setEnabled(true);
    rgSensitivity->setEnabled(true);
    SetUponFieldsEnabled(true);
    cboxeMail->setEnabled(true);
    SetTriggerIpEnabled(!mail);
    SetMailControlsEnabled(mail);
}

void TfrmKestro3Setup::cbEnableAuthenticationClick()
{
    const bool on = cbEnableAuthentication->isChecked();
    editMailServerLoginName->setEnabled(on);
    editMailServerLoginPassword->setEnabled(on);
}

void TfrmKestro3Setup::RadioButtonFullSpeedClick()
{
    SetIntervalEnabled(!RadioButtonFullSpeed->isChecked());
}

void TfrmKestro3Setup::RadioButtonSpeedPerClick()
{
    SetIntervalEnabled(RadioButtonSpeedPer->isChecked());
}

}  // namespace viewer::setup
