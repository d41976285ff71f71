// The hidden service mode and the factory values it can load.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "platform/Interaction.h"
#include "platform/LimitedEdit.h"
#include "platform/Paths.h"
#include "serialsetup/DefaultsFile.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/UpDownEdit.h"

namespace serialsetup {

namespace {

// Sets one button of a radio group as a user's change would, except that a
// false value may leave the whole group unchecked.
void setRadio(QRadioButton* button, bool checked)
{
    // Checking a button, or clearing one that is already clear, needs no special care: Qt itself
    // unchecks the others in the group.
    if (checked || !button->isChecked()) {
        button->setChecked(checked);
        return;
    }
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so exclusivity is
    // lifted for that one call and put back at once.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

const char kServiceText[] = "Service mode";

}  // namespace

void TformMain::bLoadDefaultClick()
{
    // The loader sends nothing; the port is only made ready for the Update
    // that follows it.
    if (!ApdComPort1.isOpen() && !ApdComPort1.device().isEmpty())
        ApdComPort1.open();
    ApplyFactoryDefaults();
}

// Fills the controls row by row from Default.inf, passing a built-in fallback with each key. It
// changes only what the window shows. The order matters: a failed number check returns early, and
// the rows after it keep their old contents.
void TformMain::ApplyFactoryDefaults()
{
    const DefaultsFile file(platform::programFile("Default.inf"));
    const auto text = [&](QLineEdit* edit, const char* key, const char* def) {
        edit->setText(file.text(key, QString::fromUtf8(def)));
    };
    // The letter completes the key, so the stem "CameraIP" is looked up as "CameraIP_A" to
    // "CameraIP_D".
    const char* const letters[] = {"A", "B", "C", "D"};
    const auto octetRow = [&](const std::array<platform::LimitedEdit*, 4>& edits, const char* stem,
                              const std::array<const char*, 4>& defaults) {
        for (size_t i = 0; i < 4; ++i)
            text(edits[i], (std::string(stem) + "_" + letters[i]).c_str(), defaults[i]);
    };
    // The arrows follow their edit; a number outside their range is clamped
    // and the edit shows the clamped number. A text that is no number stops
    // the loading here, with the rows before it applied.
    const auto arrowsFromEdit = [&](UpDownEdit* arrows, const char* key) {
        // The number is read back from the edit, so the edit's text must be set before this runs.
        // Blanks around the number are trimmed for parsing, but the message quotes the text as
        // shown.
        const QString shown = arrows->edit()->text();
        const auto number = parseFactoryInteger(shown.trimmed().toStdString());
        if (!number) {
            platform::interaction().showMessage(
                this, QStringLiteral("Default.inf: the value \"%1\" of \"%2\" is not a number.")
                          .arg(shown, QString::fromLatin1(key)));
            return false;
        }
        arrows->setPosition(*number);
        return true;
    };

    octetRow(editDNSIP, "DNSIP", {kDefaultDnsOctets[0], kDefaultDnsOctets[1], kDefaultDnsOctets[2],
                                  kDefaultDnsOctets[3]});
    octetRow(editCameraIP, "CameraIP", {"192", "168", "1", "10"});
    octetRow(editSubmaskIP, "SubmaskIP", {"255", "255", "255", "0"});
    octetRow(editGateWayIP, "GateWayIP", {"192", "168", "1", "1"});
    text(editCameraPort, "CameraPort_A", "80");
    // Selects the second entry, or none at all when the list is too short to have one.
    cbInfoServerName->setCurrentIndex(cbInfoServerName->count() > 1 ? 1 : -1);
    cbCategory->setCurrentIndex(cbCategory->count() > 2 ? 2 : -1);
    text(editPublicPW, "Public Password", "");
    text(editSupervisiorPW, "Supervisior Password", "");
    text(editPublishName, "Publish Name", "");
    text(editCameraName, "Camera Name", "");
    text(editSMTPServer, "SMTP Server", "");
    text(editMailFrom, "EMail From", "");
    text(editMailTo, "EMail To", "");
    text(editMailCC, "EMail CC", "");
    text(editMailSubject, "EMail Subject", "");
    cbUseSMTPAUTH->setChecked(file.flag("SMTP Authorized", false));
    text(editSMTPID, "SMTP Authorized ID", "");
    text(editSMTPPW, "SMTP Authorized Password", "");
    cbTI->setChecked(file.flag("Trigger Input #0 Enable", false));
    // Key #0 above belongs to cbTI, so the eight inputs count from 1: index 0 reads "Trigger Input
    // #1 Enable".
    for (int i = 0; i < 8; ++i)
        cbTIEnabled[i]->setChecked(file.flag("Trigger Input #" + std::to_string(i + 1) + " Enable", false));
    // A true status means normally closed, which is also the fallback.
    for (int i = 0; i < 8; ++i) {
        const bool closed = file.flag("Trigger Input #" + std::to_string(i + 1) + " Status", true);
        (closed ? rbTIClose[i] : rbTIOpen[i])->setChecked(true);
    }
    cbMD->setChecked(file.flag("Motion Detection Enable", false));
    // The three flags are applied in turn, so the last true one wins. With High and Mid both true,
    // High is checked first and Mid then replaces it. If all three are false, no button stays
    // checked.
    setRadio(rbMDHigh, file.flag("Motion Detection Sensitivity High", false));
    setRadio(rbMDMid, file.flag("Motion Detection Sensitivity Mid", true));
    setRadio(rbMDLow, file.flag("Motion Detection Sensitivity Low", false));
    text(editSecurityStartHour, "Security Begin Hour", "09");
    text(editSecurityStartMinute, "Security Begin Minute", "00");
    text(editSecurityEndHour, "Security End Hour", "18");
    text(editSecurityEndMinute, "Security End Minute", "00");
    cbSendMailAfterTrigger->setChecked(file.flag("Send eMail After Trigger", false));
    text(editSendMailNum, "Pictures Attached With eMail", "5");
    if (!arrowsFromEdit(udSendMailNum, "Pictures Attached With eMail"))
        return;
    setRadio(rbVGAFormat, file.flag("Attached Image Format 640x480", false));
    setRadio(rbQVGAFormat, file.flag("Attached Image Format 320x240", true));
    setRadio(rbSQVGAFormat, file.flag("Attached Image Format 160x120", false));
    // These three controls were already filled from the "SMTP Authorized" keys. This later pass
    // overwrites them, so its values stand once loading gets this far.
    cbUseSMTPAUTH->setChecked(file.flag("Using SMTP Authorization", false));
    text(editSMTPID, "SMTP Authorization ID", "");
    text(editSMTPPW, "SMTP Authorization PW", "");
    octetRow(editTriggerIP, "TriggerIP", {"0", "0", "0", "0"});
    sbTO->setChecked(file.flag("Manully Trigger Output Enable", false));
    text(editTriggerOutTime, "Trigger Output time", "0");
    if (!arrowsFromEdit(udTriggerOutTime, "Trigger Output time"))
        return;
    text(editSecurityLag, "Security Lag Time", "1");
    if (!arrowsFromEdit(udSecurityLag, "Security Lag Time"))
        return;
    cbSetupCameraTime->setChecked(file.flag("Setup Camera Time Using PC Time", true));
    // The first three MAC bytes are fixed here and not looked up in the file. The last three keep
    // what they show, and these are the ones sbMainDblClick opens for typing.
    editMACAddr[0]->setText(QStringLiteral("02"));
    editMACAddr[1]->setText(QStringLiteral("A7"));
    editMACAddr[2]->setText(QStringLiteral("5C"));
    // The value is a position in cbBaudRate, not a rate: 11 is the twelfth entry, 115200. A file
    // that holds 9600 is out of range and selects nothing (-1).
    const int baud = file.integer("Baud Rate", 11);
    SelectBaudRate(baud >= 0 && baud < cbBaudRate->count() ? baud : -1);
    cbInformPC->setChecked(file.flag("Inform PC Enable", false));
}

void TformMain::sbMainDblClick()
{
    // The count is tested before it is raised, so ten double clicks from zero only count and the
    // eleventh unlocks. Later ones repeat the steps below, which changes nothing more.
    const bool unlock = StatusBarDoubleClicks >= 10;
    ++StatusBarDoubleClicks;
    if (!unlock)
        return;
    // Index 3 is byte D; bytes A to C stay read only.
    for (size_t i = 3; i < editMACAddr.size(); ++i)
        editMACAddr[i]->setReadOnly(false);
    bLoadDefault->show();
    ServiceMode = true;
    SetStatusText(QString::fromLatin1(kServiceText));
}

}  // namespace serialsetup
