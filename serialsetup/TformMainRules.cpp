// Typed-input checks, the enable rules between controls and the camera clock.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/LimitedEdit.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/UpDownEdit.h"

namespace serialsetup {

namespace {

// Title and label colours that follow the state of a section: blue while it is in use, grey while
// it is switched off.
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// Works on a copy of the widget's palette, so its other colours stay. Setting a role without a
// group sets it for the active, inactive and disabled state alike, so a disabled widget keeps the
// colour chosen here.
void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    w->setPalette(palette);
}

void enable(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* w : widgets)
        w->setEnabled(on);
}

// Overload for the address edits: a std::array does not convert to the initializer_list taken
// above.
template <size_t N>
void enable(const std::array<platform::LimitedEdit*, N>& edits, bool on)
{
    for (QWidget* w : edits)
        w->setEnabled(on);
}

}  // namespace

// Connecting applies no rule by itself: a box that is already checked has its effect on other
// controls only at its next toggle or a direct call of its rule.
void TformMain::ConnectRules()
{
    for (platform::LimitedEdit* e : octetEdits()) {
        e->setProperty(kDigitsOnly, true);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this, e] { editIPChange(e); });
    }
    editCameraPort->setProperty(kDigitsOnly, true);
    editCameraPort->installEventFilter(this);

    // Toggled runs for the program's changes too, and only on a real change.
    const auto onToggle = [this](QAbstractButton* b, void (TformMain::*rule)()) {
        // rule is copied into the inner lambda, because the outer parameters are gone by the time
        // the signal arrives.
        connect(b, &QAbstractButton::toggled, this, [this, rule] { (this->*rule)(); });
    };
    // Moving between two radio buttons toggles both, one off and one on. Only the button that
    // comes on runs its rule, so a switch applies one rule instead of two.
    const auto onChecked = [this](QRadioButton* b, void (TformMain::*rule)()) {
        connect(b, &QAbstractButton::toggled, this, [this, rule](bool on) {
            if (on)
                (this->*rule)();
        });
    };
    onChecked(rb24HoursSecurity, &TformMain::rb24HoursSecurityClick);
    onChecked(rbDailySecurity, &TformMain::rbDailySecurityClick);
    onToggle(cbSendMailAfterTrigger, &TformMain::cbSendMailAfterTriggerClick);
    onToggle(cbUseSMTPAUTH, &TformMain::cbUseSMTPAUTHClick);
    onToggle(cbMD, &TformMain::cbMDClick);
    onToggle(cbTI, &TformMain::cbTIClick);
    for (QCheckBox* box : cbTIEnabled)
        onToggle(box, &TformMain::cbTIEnabledClick);
    onToggle(cbEnablePPPoE, &TformMain::cbEnablePPPoEClick);
    onToggle(cbEnableDHCP, &TformMain::cbEnableDHCPClick);
}

// Runs on each text change of an octet: "25" stays put, "192" moves the focus on, "256" is
// cleared. Text that is no number, the empty text included, keeps the focus in the edit.
void TformMain::editIPChange(QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (!ok) {
        edit->selectAll();
        edit->setFocus();
        return;
    }
    if (value > 255) {
        // Clearing changes the text, so this method runs again, nested, with an empty text and
        // leaves through the branch above.
        edit->clear();
        edit->selectAll();
        edit->setFocus();
        return;
    }
    // "-12" has three characters too; the test for value >= 0 keeps it from counting as a complete
    // octet.
    if (value >= 0 && edit->text().size() == 3) {
        // Posted, so the move happens after the change has finished.
        QMetaObject::invokeMethod(this, [this] { focusNextChild(); }, Qt::QueuedConnection);
    }
}

// The rules for guard times and mail ask this first and switch their controls off when it is
// false. It reads the boxes afresh, so the answer is current inside a toggled handler.
bool TformMain::HasTriggerSource() const
{
    if (cbMD->isChecked() || cbTI->isChecked())
        return true;
    for (const QCheckBox* box : cbTIEnabled)
        if (box->isChecked())
            return true;
    return false;
}

// Also called by the trigger rules to reapply the state, so it reads the radio button instead of
// assuming that it was just checked.
void TformMain::rb24HoursSecurityClick()
{
    // The array behind the list lives as long as this variable, which lets both branches use it.
    const std::initializer_list<QWidget*> times = {labelSecurityFromTime, labelSecurityToTime,
                                                   editSecurityStartHour, editSecurityStartMinute,
                                                   editSecurityEndHour, editSecurityEndMinute};
    if (!HasTriggerSource()) {
        enable({rb24HoursSecurity, rbDailySecurity, labelActivateGuard}, false);
        enable(times, false);
        return;
    }
    enable({rb24HoursSecurity, rbDailySecurity, labelActivateGuard}, true);
    enable(times, !rb24HoursSecurity->isChecked());
}

void TformMain::rbDailySecurityClick()
{
    enable({labelSecurityFromTime, labelSecurityToTime, editSecurityStartHour, editSecurityStartMinute,
            editSecurityEndHour, editSecurityEndMinute},
           rbDailySecurity->isChecked());
}

// Settles three cases. Without a trigger source all of it is off; with one, a checked box opens
// the mail fields and an unchecked box opens the trigger address instead.
void TformMain::cbSendMailAfterTriggerClick()
{
    const std::initializer_list<QWidget*> mailSet = {
        labelSendMailNum, editSendMailNum, udSendMailNum, rbVGAFormat, rbQVGAFormat, rbSQVGAFormat,
        cbUseSMTPAUTH, labelSMTPServer, editSMTPServer, labelMailFrom, editMailFrom, labelMailTo,
        editMailTo, labelMailCC, editMailCC, labelMailSubject, editMailSubject};
    const std::initializer_list<QWidget*> login = {labelSMTPID, editSMTPID, labelSMTPPW, editSMTPPW};
    const std::initializer_list<QWidget*> triggerIpLabels = {labelTriggerIP, labelTriggerIPDot[0],
                                                             labelTriggerIPDot[1], labelTriggerIPDot[2]};
    // Only the enabled state changes. The check marks stay, so the earlier choice of mail or
    // address applies again once a source is checked.
    if (!HasTriggerSource()) {
        cbSendMailAfterTrigger->setEnabled(false);
        enable(mailSet, false);
        enable(login, false);
        enable(triggerIpLabels, false);
        enable(editTriggerIP, false);
        setTextColour(gbSendMailFmt, kGrey);
        return;
    }
    cbSendMailAfterTrigger->setEnabled(true);
    const bool mail = cbSendMailAfterTrigger->isChecked();
    enable(mailSet, mail);
    setTextColour(gbSendMailFmt, mail ? kBlue : kGrey);
    enable(login, cbUseSMTPAUTH->isChecked());
    enable(triggerIpLabels, !mail);
    enable(editTriggerIP, !mail);
}

void TformMain::cbUseSMTPAUTHClick()
{
    const std::initializer_list<QWidget*> login = {labelSMTPID, editSMTPID, labelSMTPPW, editSMTPPW};
    if (!HasTriggerSource()) {
        enable(login, false);
        return;
    }
    // Gives the box the same state as mailSet does in cbSendMailAfterTriggerClick(), so the order
    // in which the two rules run does not matter for it.
    cbUseSMTPAUTH->setEnabled(cbSendMailAfterTrigger->isChecked());
    enable(login, cbUseSMTPAUTH->isChecked());
}

// The last two calls are needed because this box may be the first source to come on or the last to
// go off. Unchecking it while cbTI is still checked leaves the guard and mail controls available.
void TformMain::cbMDClick()
{
    const bool on = cbMD->isChecked();
    enable({rbMDHigh, rbMDMid, rbMDLow}, on);
    setTextColour(gbSensitivity, on ? kBlue : kGrey);
    rb24HoursSecurityClick();
    cbSendMailAfterTriggerClick();
}

void TformMain::cbTIClick()
{
    rb24HoursSecurityClick();
    cbSendMailAfterTriggerClick();
}

// One handler serves all the boxes and is not told which one changed, so it refreshes each row.
// Index i must mean the same input in all four arrays.
void TformMain::cbTIEnabledClick()
{
    for (size_t i = 0; i < cbTIEnabled.size(); ++i)
        enable({rbTIOpen[i], rbTIClose[i], labelTINormal[i]}, cbTIEnabled[i]->isChecked());
    rb24HoursSecurityClick();
    cbSendMailAfterTriggerClick();
}

// After this call either the PPPoE login or the address edits can be typed in, not both. The
// labels are only recoloured, not disabled.
void TformMain::cbEnablePPPoEClick()
{
    const bool pppoe = cbEnablePPPoE->isChecked();
    for (QLabel* l : {labelPPPoEID, labelPPPoEPW})
        setTextColour(l, pppoe ? kBlue : kGrey);
    enable({editPPPoEID, editPPPoEPW}, pppoe);
    for (QLabel* l : {labelCameraIP, labelSubnetMask, labelGatewayIP})
        setTextColour(l, pppoe ? kGrey : kBlue);
    enable(editCameraIP, !pppoe);
    enable(editSubmaskIP, !pppoe);
    enable(editGateWayIP, !pppoe);
}

void TformMain::cbEnableDHCPClick()
{
    const bool dhcp = cbEnableDHCP->isChecked();
    for (QLabel* l : {labelCameraIP, labelSubnetMask, labelGatewayIP})
        setTextColour(l, dhcp ? kGrey : kBlue);
    enable(editCameraIP, !dhcp);
    enable(editSubmaskIP, !dhcp);
    enable(editGateWayIP, !dhcp);
}

// Pads with zeros to four digits for the year and two for the rest, so 7 March shows as "03" and
// "07". The widths are minimums: a longer number is not cut.
void TformMain::ShowClockFields(int year, int month, int day, int hour, int minute, int second)
{
    editYear->setText(QStringLiteral("%1").arg(year, 4, 10, QChar(u'0')));
    const std::pair<QLineEdit*, int> twoDigits[] = {
        {editMonth, month}, {editDate, day}, {editHour, hour}, {editMinute, minute}, {editSecond, second}};
    for (const auto& [edit, value] : twoDigits)
        edit->setText(QStringLiteral("%1").arg(value, 2, 10, QChar(u'0')));
}

void TformMain::ShowCameraClock()
{
    const QDate d = CameraClock.date();
    const QTime t = CameraClock.time();
    ShowClockFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// Each call moves the clock on by one second, however much time has really passed, so the clock is
// only as even as the ticks.
void TformMain::Timer1Timer()
{
    CameraClock.addSecond();
    ShowCameraClock();
    // Date changes at midnight carry over to the weekday here. The entries of cbDay must stand in
    // the order that weekdayIndex() counts in.
    cbDay->setCurrentIndex(CameraClock.weekdayIndex());
}

// Takes all six fields whichever arrow was clicked, so numbers typed into the others count as
// well. When the date is impossible, the next Timer1Timer() shows the kept clock again in its
// place.
void TformMain::udYearClick()
{
    const int year = udYear->Position(), month = udMonth->Position(), day = udDate->Position();
    const int hour = udHour->Position(), minute = udMinute->Position(), second = udSecond->Position();
    ShowClockFields(year, month, day, hour, minute, second);
    // An impossible date (31 in a 30-day month) is shown but keeps the clock.
    if (const auto clock = CameraTime::fromFields(year, month, day, hour, minute, second))
        CameraClock = *clock;
}

}  // namespace serialsetup
