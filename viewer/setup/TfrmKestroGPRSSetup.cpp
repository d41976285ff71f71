/*
 * Builds the two pages of a camera setup dialog and moves its settings to and from the camera in
 * chains, where the reply to one request sends the next. A read asks for the GPRS record first,
 * shows it and goes on to the status. An update gathers all inputs before anything is sent, writes
 * the GPRS record, and goes on to the trigger settings once that write is acknowledged. The
 * pending writes held between those steps also tell the reply handler whether an update is
 * running. Trigger address and info server are remembered as read, so that an update can tell
 * whether they changed.
 */
#include "viewer/setup/TfrmKestroGPRSSetup.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Convert.h"
#include "platform/Application.h"
#include "platform/Keyboard.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/setup/Kestro3Fields.h"
#include "viewer/setup/SecurityPageParts.h"
#include "viewer/setup/SetupClock.h"
#include "viewer/setup/SetupFields.h"
#include "viewer/setup/SetupWidgets.h"

namespace viewer::setup {

using link::Datagram;
using platform::named;
using platform::plainLabel;

namespace {

// The record holds 16 bytes of each; more typed would be cut unseen.
constexpr int kIspLoginLimit = 16;

// The first value is the local port, for which the DHCP dialog passes 2000. The list names the
// reply kinds this dialog takes, with GprsReply where that dialog has MailReply.
SetupDialogBase::Options gprsOptions()
{
    // Closing is always allowed; hosts 1 and 2 have region names.
    return {0, {link::Kind::SetupReply, link::Kind::CommandReply, link::Kind::GprsReply}, false, 2};
}

// 32767 is QLineEdit's own default maximum length, so leaving the limit out sets no tighter bound.
LimitedEdit* edit(QWidget* parent, const QString& name, int limit = 32767)
{
    return named(new LimitedEdit(parent, limit), name);
}

}  // namespace

TfrmKestroGPRSSetup::TfrmKestroGPRSSetup(QWidget* owner, link::MainWindowServices& services)
    : SecurityPageDialog(owner, gprsOptions(), services)
{
    setObjectName("frmKestroGPRSSetup");
    // A virtual call made from the base constructor would not reach this class's page builders, so
    // building starts here. It comes before the texts and handlers, which need the widgets to
    // exist.
    BuildPages();
    // The GPRS settings keep their English captions.
    LoadSharedTexts();
    ConnectSharedHandlers();
    platform::followTheEye(this);
    Open();
}

TfrmKestroGPRSSetup::~TfrmKestroGPRSSetup() = default;

// ---- Building the form ----

void TfrmKestroGPRSSetup::BuildMainPage()
{
    QWidget* p = PageBody(tsMain);
    auto* columns = new QHBoxLayout(p);
    GridRows camera = GridRows::column(p, columns);
    editISPPhoneNo = edit(p, "editISPPhoneNo", 24);
    camera.wide("labISPPhoneNo", "ISP Phone No.", editISPPhoneNo);
    editISPLoginName = edit(p, "editISPLoginName", kIspLoginLimit);
    camera.wide("labISPLoginName", "ISP Login Name:", editISPLoginName);
    editISPLoginPassword = edit(p, "editISPLoginPassword", kIspLoginLimit);
    editISPLoginPassword->setEchoMode(QLineEdit::Password);
    camera.wide("labISPLoginPassword", "ISP Login Password", editISPLoginPassword);

    camera.heading("labCameraSetting", "Camera Settings");
    AddDirectoryRows(camera);
    AddAccessColumn(p, columns);

    // The port is neither shown nor editable here. The hidden box starts at CameraPort, takes the
    // port a network reply carries, and is not copied into the record CheckInputs fills.
    editPort = named(new QLineEdit(QString::number(link::CameraPort), p), "editPort");
    editPort->setReadOnly(true);
    editPort->hide();
}

void TfrmKestroGPRSSetup::BuildSecurityPage()
{
    QWidget* p = PageBody(tsSecurity);
    auto* columns = new QHBoxLayout(p);

    AddAlarmSourceColumn(p, columns);

    // When the guard watches and what the camera does upon a trigger; then
    // its trigger output and its dial-up line.
    GridRows actions = AddGuardColumn(p, columns);
    // Puts a check box on a row of its own with its labelled edit below. The box is created here
    // and handed back through the pointer reference, while the caller creates the edit, since each
    // has its own length limit.
    const auto pair = [&](QCheckBox*& check, const char* checkName, const char* checkCaption, QLineEdit* e,
                          const char* label, const char* caption) {
        check = named(new QCheckBox(checkCaption, p), checkName);
        actions.full(check);
        actions.wide(label, caption, e);
    };
    actions.heading("labUponTrigger", "Upon Trigger");
    editSMSPhoneNo = edit(p, "editSMSPhoneNo", 23);
    pair(cbEnableSMSFunction, "cbEnableSMSFunction", "Enable Send SMS when Triggered", editSMSPhoneNo,
         "labSMSPhoneNo", "SMS Phone No.");
    std::array<LimitedEdit*, 4> trig{};
    AddTriggerIpRow(actions, trig);
    // The row helper fills an array; the parts are unpacked in order into the four members that
    // ShowNetworkSettings and TakeTriggerIp use.
    std::tie(editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD) = std::tuple(trig[0], trig[1], trig[2], trig[3]);
    // From here the same variable stands for a new column, so the rows added below no longer go
    // under the guard settings.
    actions = GridRows::column(p, columns);
    AddTriggerOutputRows(actions);

    actions.gap();
    editCallerID = edit(p, "editCallerID", 23);
    pair(cbEnableCheckCallerID, "cbEnableCheckCallerID", "Enable Check Caller ID", editCallerID, "labCallerID",
         "Caller ID");
    editAutoCloseTime = named(new QLineEdit(p), "editAutoCloseTime");
    FitToDigits(editAutoCloseTime, 3);
    cbEnableAutoDisconnect = named(new QCheckBox("Enable Auto Close Connection", p), "cbEnableAutoDisconnect");
    actions.full(cbEnableAutoDisconnect);
    actions.controls("labAutoCloseTime", "Auto Close Time(Max:255 min.)", {editAutoCloseTime});
}

// ---- Read chain ----

void TfrmKestroGPRSSetup::btnReadClick()
{
    RequestGprsSettings();
    // Replaces the message RequestGprsSettings has just set.
    sbSetup->showMessage(GetLangString(215));
}

void TfrmKestroGPRSSetup::RequestGprsSettings()
{
    sbSetup->showMessage("Get GPRS Settings");
    // Either answer ends this step: the data, or a refusal of the password.
    Await(link::Kind::GprsReply, {link::Gprs::DataCode, link::Gprs::ReadPasswordCode});
    Send(link::BuildGprsRequest(link::Gprs::Read, link::SupervisorPassword));
}

void TfrmKestroGPRSSetup::HandleGprsReply(const Datagram& reply)
{
    sbSetup->showMessage(" ");
    // Byte 3 tells which answer this is; other codes are ignored.
    switch (reply[3]) {
    case link::Gprs::DataCode:
        ShowGprsSettings(link::GprsSettingsRecord::decode(reply));
        RequestStatus();
        break;
    case link::Gprs::ReadPasswordCode:
        // The refused request goes again: the read during a read, the write
        // during an update, so the user's GPRS edits are never read over.
        if (m_services.PasswordPromptVisible())
            break;
        // After a retry the same answers are awaited again. Otherwise a running update is given
        // up: its pending writes are dropped, so a late WrittenCode cannot carry it on, and the
        // message already on the status bar is kept.
        if (PasswordRetry(link::Kind::GprsRequest)) {
            AwaitAgain();
        } else if (m_pending) {
            m_pending.reset();
            EndChain(sbSetup->currentMessage());
        }
        break;
    case link::Gprs::WrittenCode:
        // Without a pending update there are no trigger settings to go on with, so a stray
        // acknowledgement is ignored.
        if (!m_pending)
            break;
        sbSetup->showMessage("GPRS Setup OK!");
        SendTriggerSettings();
        break;
    default:
        break;
    }
}

void TfrmKestroGPRSSetup::ShowGprsSettings(const link::GprsSettingsRecord& g)
{
    // A field missing from the reply leaves its control as it was, while one that is present but
    // empty clears it.
    const auto text = [](QLineEdit* e, const std::optional<QString>& value) {
        if (value)
            e->setText(*value);
    };
    text(editISPPhoneNo, g.ispPhone);
    text(editISPLoginName, g.ispLoginName);
    text(editISPLoginPassword, g.ispLoginPassword);
    text(editCallerID, g.callerId);
    text(editSMSPhoneNo, g.smsPhone);
    if (g.callerIdCheck)
        cbEnableCheckCallerID->setChecked(*g.callerIdCheck);
    if (g.smsOnTrigger)
        cbEnableSMSFunction->setChecked(*g.smsOnTrigger);
    if (g.autoClose)
        cbEnableAutoDisconnect->setChecked(*g.autoClose);
    if (g.autoCloseMinutes)
        editAutoCloseTime->setText(QString::number(*g.autoCloseMinutes));
}

void TfrmKestroGPRSSetup::ShowNetworkSettings(const link::NetworkSettingsRecord& n)
{
    if (n.triggerIp) {
        ReadTriggerIp = *n.triggerIp;
        ShowAddress(ReadTriggerIp, {editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
    }
    ShowPasswords(n);
    if (n.publisherName)
        editPublisherName->setText(*n.publisherName);
    if (n.cameraName)
        editCameraName->setText(*n.cameraName);
    ShowCategory(n.category);
    if (n.port)
        editPort->setText(QString::number(*n.port));
    if (n.infoServer)
        ShowInfoServer(*n.infoServer);
    // Keeps the text as displayed, not the record's value, because ShowInfoServer may show a name
    // in its place and CheckInputs compares displayed text. It runs even when the reply names no
    // server.
    ReadInfoServer = cbInfoServer->currentText();
}

// ---- Update chain ----

bool TfrmKestroGPRSSetup::TakeTriggerIp(link::Address& out)
{
    const QString joined = JoinedAddress({editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
    // Four empty boxes join to just the three dots and mean no trigger address, which is accepted.
    if (joined == "...") {
        out = {};
        return true;
    }
    // Parts are tested one by one so that the refusal can point at the box at fault. The security
    // page is brought up first, as that box may be on the hidden page.
    for (LimitedEdit* e : {editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD}) {
        if (!link::ParseIpv4Part(e->text())) {
            PageControl1->setCurrentWidget(tsSecurity);
            Refuse(e, GetLangString(29));
            return false;
        }
    }
    out = StringToIp(joined);
    return true;
}

// Works on local records and stores them only after the last check, so a refused input leaves the
// pending members untouched.
bool TfrmKestroGPRSSetup::CheckInputs()
{
    PendingWrites u;
    link::Address trigger{};
    if (!TakeTriggerIp(trigger))
        return false;
    uint8_t seconds = 0, lag = 0, minutes = 0;
    if (!TakeByteEdit(editTriggerOutTime, seconds) || !TakeByteEdit(editTimeLag, lag))
        return false;
    // With auto close off, the minutes are neither checked nor put in the record, so leftover text
    // there cannot block an update.
    if (cbEnableAutoDisconnect->isChecked() && !TakeByteEdit(editAutoCloseTime, minutes))
        return false;
    if (!TakeSchedule(u.schedule))
        return false;
    if (!CheckPasswordPairs()) {
        PageControl1->setCurrentWidget(tsMain);
        return false;
    }

    u.publicPassword = editPublicPW->text();
    u.supervisorPassword = editSupervisorPW->text();

    link::GprsSettingsRecord g;
    g.ispPhone = editISPPhoneNo->text();
    g.ispLoginName = editISPLoginName->text();
    g.ispLoginPassword = editISPLoginPassword->text();
    g.callerIdCheck = cbEnableCheckCallerID->isChecked();
    g.callerId = editCallerID->text();
    g.smsOnTrigger = cbEnableSMSFunction->isChecked();
    g.smsPhone = editSMSPhoneNo->text();
    g.autoClose = cbEnableAutoDisconnect->isChecked();
    if (*g.autoClose)
        g.autoCloseMinutes = minutes;

    link::SecuritySettingsRecord& s = u.security;
    s.motionDetection = cboxMotionDetect->isChecked();
    s.triggerInput = cboxTriggerIn->isChecked();
    // The button's caption holds the state of the output: text 337 means off, and any other
    // caption counts as on.
    s.triggerOutputOn = btnManuallyTriggerOut->text() != GetLangString(337);
    s.triggerOutSeconds = seconds;
    if (const auto code = SensitivityCode(rgSensitivity->itemIndex()))
        s.sensitivity = *code;
    s.guardAlways = rbAlways->isChecked();
    u.schedule.timeLag = lag;

    link::NetworkSettingsRecord& n = u.network;
    n.triggerIp = trigger;
    n.publisherName = editPublisherName->text();
    n.cameraName = editCameraName->text();
    n.category = CategoryToSend();
    n.infoServer = InfoServerToSend();
    // Only these two values count as a network change; a new camera name alone leaves this false.
    u.networkChanged = trigger != ReadTriggerIp || cbInfoServer->currentText() != ReadInfoServer;
    // Setting this marks the update as running for HandleGprsReply. The references s and n point
    // into u and must not be used after the move.
    m_pending = std::move(u);
    m_pendingGprs = g;
    return true;
}

void TfrmKestroGPRSSetup::SendFirstWrites()
{
    Datagram d = GprsWriteBase();
    // A copy takes the password, so the pending record stays as CheckInputs left it. The password
    // is the one in force when the write is sent.
    link::GprsSettingsRecord g = m_pendingGprs;
    g.passwordInForce = link::SupervisorPassword;
    g.encode(d);
    link::WriteFraming(d, 0x24, link::Kind::GprsRequest, link::Gprs::Write);
    GrantToCamera(g.ispLoginPassword.value_or(QString()), kIspLoginLimit);
    Await(link::Kind::GprsReply, {link::Gprs::WrittenCode, link::Gprs::ReadPasswordCode});
    Send(d);
    // One budget of ticks runs from here to the network acknowledgement.
    StartWaitTimer();
}

// ---- Enabling rules ----

void TfrmKestroGPRSSetup::cboxMotionDetectClick(int senderTag)
{
    if (rbDaily->isChecked() && TriggerSourceHint) {
        // Cleared before the hint appears, so a click handled while it is open does not bring up
        // another.
        TriggerSourceHint = false;
        ShowHint(this, GetLangString(345), GetLangString(368));
    }
    if (AnyTriggerSource()) {
        SetTriggerIpEnabled(true);
        // Tag 0 is motion detection, the source that sensitivity belongs to. A click on device #1
        // leaves the group as it was.
        if (senderTag == 0)
            rgSensitivity->setEnabled(true);
        return;
    }
    // With no source left, both go off whichever box was clicked.
    rgSensitivity->setEnabled(false);
    SetTriggerIpEnabled(false);
}

}  // namespace viewer::setup
