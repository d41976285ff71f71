/*
 * Runs what the camera dialogs with a security page have in common: it builds the shared rows,
 * shows what the camera replies, and sends the settings back as a chain in which one reply starts
 * the next request. A read goes from the status to the network settings by default, and the
 * network reply makes Update available. An update goes from the dialog's own first write to
 * security settings, schedule and clock, and network settings, then to an apply request if the
 * network changed. The writes draw on m_pending, which must be filled before SendTriggerSettings
 * runs and which FinishUpdate empties. Pages must be built before texts are loaded and handlers
 * connected, and Open comes last.
 */
#include "viewer/setup/SecurityPageDialog.h"

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"
#include "common/Convert.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/setup/Kestro3Fields.h"
#include "viewer/setup/SecurityPageParts.h"
#include "viewer/setup/SetupClock.h"
#include "viewer/setup/SetupWidgets.h"

namespace viewer::setup {

namespace {

// Seconds the camera takes to restart after the apply request.
constexpr int kRestartTicks = 8;

}  // namespace

// The timers are created stopped: the clock starts with the first status reply, the countdown with
// an apply request. The pages cannot be built here, because BuildPages calls pure virtual
// functions that the derived class supplies.
SecurityPageDialog::SecurityPageDialog(QWidget* owner, Options options, link::MainWindowServices& services)
    : SetupDialogBase(owner, std::move(options)), m_services(services)
{
    timerWaitReset = new QTimer(this);
    timerWaitReset->setInterval(1000);
    timerPCTime = new QTimer(this);
    timerPCTime->setInterval(1000);
}

SecurityPageDialog::~SecurityPageDialog() = default;

// ---- Building ----

void SecurityPageDialog::BuildPages()
{
    // Creates the tab control and both pages, so it has to run before the two build steps that put
    // rows on them.
    LayOutTwoPages(*this, PageControl1, tsMain, tsSecurity);
    BuildMainPage();
    BuildSecurityPage();
    // The main page has fewer rows than the security page: rather than a
    // band of nothing below them, they stand further apart.
    SpreadRows(tsMain);
    // Measures the finished contents, so it comes after the last change to the rows.
    FitTwoPages(tsMain, tsSecurity);
}

void SecurityPageDialog::AddDirectoryRows(GridRows& rows)
{
    constexpr int kNameLimit = 23;
    QWidget* p = rows.page;
    // This box and the category box exist before the page does; they are only moved onto it, while
    // the two name edits are created here.
    cbInfoServer->setParent(p);
    rows.wide("labInfoServer", "Info. Server:", cbInfoServer);
    cbCategory->setParent(p);
    rows.wide("labCategory", "Category", cbCategory);
    editPublisherName = platform::named(new LimitedEdit(p, kNameLimit), "editPublisherName");
    rows.wide("labPublisherName", "Publisher Name:", editPublisherName);
    editCameraName = platform::named(new LimitedEdit(p, kNameLimit), "editCameraName");
    rows.wide("labCameraName", "Camera Name:", editCameraName);
}

void SecurityPageDialog::AddAccessColumn(QWidget* p, QBoxLayout* columns)
{
    GridRows access = GridRows::column(p, columns);
    AddPasswordRows(access, *this);
    access.gap();
    ClockEdits clock{};
    AddClockRows(access, clock, cboxUsePCTime);
    // AddClockRows fills a struct of its own; the tie copies its pointers to the members, so both
    // sides must list the seven controls in the same order.
    std::tie(editCamYear, editCamMonth, editCamDate, editCamHour, editCamMin, editCamSec, cbWeek) =
        std::tuple(clock.year, clock.month, clock.date, clock.hour, clock.minute, clock.second, clock.week);
}

void SecurityPageDialog::AddTriggerOutputRows(GridRows& rows)
{
    rows.heading("labTriggerOutput", "Trigger Output");
    // The upper limit of 255 is the largest value the one byte for the seconds can carry.
    AddSecondsRow(rows, "labTimeDuration", "Time Duration of Trigger out upon Trigger In or Trigger Out",
                  editTriggerOutTime, "editTriggerOutTime", udTriggerOutTime, "udTriggerOutTime", 255, "labSec");
    btnManuallyTriggerOut =
        platform::named(new QPushButton("Manually Turn On Trigger Device", rows.page), "btnManuallyTriggerOut");
    rows.grid->addWidget(btnManuallyTriggerOut, rows.row++, 0, 1, 2, Qt::AlignLeft);
}

void SecurityPageDialog::Open()
{
    OptionalDeviceHint = false;
    TriggerSourceHint = false;
    // A write before the network read would send what the dialog never
    // learnt.
    btnUpdate->setEnabled(false);
    // Resolves to the derived dialog's read, which begins with that dialog's own record. Open must
    // therefore be called when the derived object and its controls are complete.
    btnReadClick();
}

void SecurityPageDialog::AddAlarmSourceColumn(QWidget* p, QBoxLayout* columns)
{
    GridRows sources = GridRows::column(p, columns);
    sources.heading("labActivateSecurityFunction", "Activate Security Function");
    cboxMotionDetect = platform::named(new QCheckBox("Activate Motion Detect", p), "cboxMotionDetect");
    rgSensitivity = new RadioGroup(p, "rgSensitivity", {"H", "M", "L"}, "Senstivity Level");
    // The row number is left as it is here and advanced with the next widget, so the check box and
    // its sensitivity levels share one row.
    sources.grid->addWidget(cboxMotionDetect, sources.row, 0);
    sources.grid->addWidget(rgSensitivity, sources.row++, 1, Qt::AlignLeft);
    sources.heading("labTriggerInput", "Trigger Input");
    cboxTriggerIn = platform::named(new QCheckBox("Device #1.  (Normal : Close)", p), "cboxTriggerIn");
    sources.full(cboxTriggerIn);
    AddOptionalDeviceRows(sources, cboxOptionalDevice, rgTrigger);
}

// Adds the time lag and the guard window, then returns the rows with their row counter advanced,
// so the dialog's next row lands below these instead of on top of them.
GridRows SecurityPageDialog::AddGuardColumn(QWidget* p, QBoxLayout* columns)
{
    // Beside the eight devices rather than under them: the page is then no
    // taller than its longest column of devices or mail settings.
    GridRows guard = GridRows::column(p, columns);
    AddSecondsRow(guard, "labTimeLag", "Time Lag to Start Guard(Trigger In or motion detect:)", editTimeLag,
                  "editTimeLag", udTimeLag, "udTimeLag", 32767, "labSec2");
    GuardBoxes boxes{};
    AddGuardRows(guard, rbAlways, rbDaily, boxes);
    // AddGuardRows fills the boxes as start hour, start minute, end hour, end minute. ShowGuard
    // and TakeGuard use the same order, so a swap here would exchange times without any error.
    std::tie(cbStartHour, cbStartMin, cbEndHour, cbEndMin) = std::tuple(boxes[0], boxes[1], boxes[2], boxes[3]);
    return guard;
}

void SecurityPageDialog::LoadSharedTexts()
{
    using common::LangItem;
    // Labels have no members of their own and are found by object name. A label renamed where it
    // is built must be renamed here too.
    const auto label = [this](const char* name) { return findChild<QLabel*>(name); };
    common::LoadLanguage(Lang(), {
        LangItem::caption(this, 311), LangItem::tab(PageControl1, 0, 329), LangItem::tab(PageControl1, 1, 330),
        LangItem::text(label("labCameraSetting"), 333), LangItem::text(label("labPasswordSetting"), 334),
        LangItem::text(label("labInfoServer"), 287), LangItem::text(label("labCameraName"), 293),
        LangItem::text(label("labPublisherName"), 294), LangItem::text(label("labCategory"), 295),
        LangItem::text(label("labPublicPassword"), 289), LangItem::text(label("labConfirmPublicPassword"), 290),
        LangItem::text(label("labSupervisorPassword"), 291),
        LangItem::text(label("labConfirmSupervisorPassword"), 292), LangItem::text(label("labCurrentTime"), 243),
        LangItem::comboItem(cbWeek, 0, 270), LangItem::comboItem(cbWeek, 1, 271), LangItem::comboItem(cbWeek, 2, 272),
        LangItem::comboItem(cbWeek, 3, 273), LangItem::comboItem(cbWeek, 4, 274), LangItem::comboItem(cbWeek, 5, 275),
        LangItem::comboItem(cbWeek, 6, 276), LangItem::text(cboxUsePCTime, 238),
        LangItem::text(label("labActivateSecurityFunction"), 322), LangItem::text(cboxMotionDetect, 234),
        LangItem::text(rgSensitivity->item(0), 308), LangItem::text(rgSensitivity->item(1), 309),
        LangItem::text(rgSensitivity->item(2), 310), LangItem::text(label("labTriggerInput"), 245),
        LangItem::text(cboxTriggerIn, 235), LangItem::text(label("labSecurityInput"), 335),
        LangItem::text(label("labUponTrigger"), 336), LangItem::text(label("labTriggerOutput"), 323),
        LangItem::text(label("labTimeDuration"), 301), LangItem::text(label("labSec"), 300),
        LangItem::text(btnManuallyTriggerOut, 236), LangItem::text(label("labTriggerIP"), 288),
        LangItem::text(rbAlways, 339), LangItem::text(rbDaily, 340),
        LangItem::text(label("labTimeToStartGuard"), 241), LangItem::text(label("labTimeToCloseGuard"), 242),
        LangItem::text(label("labTimeLag"), 240), LangItem::text(label("labSec2"), 23),
        LangItem::text(btnRead, 363), LangItem::text(btnUpdate, 364), LangItem::text(btnExit, 365),
    });
    rgSensitivity->setTitle(GetLangString(307));
    LoadOptionalDeviceTexts(*this, cboxOptionalDevice, rgTrigger);
    // The button's caption tells the output's state: one width for both, so
    // the row does not jump when it switches.
    const QFontMetrics fm = btnManuallyTriggerOut->fontMetrics();
    // Starts from the caption just loaded, then widens to the on and off texts. With widths of
    // 150, 120 and 170 pixels the button gets at least 170 + 24 = 194, the 24 leaving room around
    // the text.
    int caption = fm.horizontalAdvance(btnManuallyTriggerOut->text());
    for (int text : {337, 338})
        caption = std::max(caption, fm.horizontalAdvance(GetLangString(text)));
    btnManuallyTriggerOut->setMinimumWidth(caption + 24);
}

// Ties the shared controls to their handlers. Check boxes and radio buttons use toggled, which
// also fires when code changes the state, so showing a status reply runs the same rules as a click
// by the user.
void SecurityPageDialog::ConnectSharedHandlers()
{
    using platform::guarded;
    connect(btnRead, &QPushButton::clicked, this, guarded([this] { btnReadClick(); }));
    connect(btnUpdate, &QPushButton::clicked, this, guarded([this] { btnUpdateClick(); }));
    connect(btnManuallyTriggerOut, &QPushButton::clicked, this, guarded([this] { btnManuallyTriggerOutClick(); }));
    connect(timerWaitReset, &QTimer::timeout, this, [this] { timerWaitResetTimer(); });
    connect(timerPCTime, &QTimer::timeout, this, [this] { timerPCTimeTimer(); });
    CheckOnChange({editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
    connect(udTriggerOutTime, &UpDown::changed, this,
            guarded([this](int pos) { editTriggerOutTime->setText(QString::number(pos)); }));
    connect(udTimeLag, &UpDown::changed, this, guarded([this](int pos) { editTimeLag->setText(QString::number(pos)); }));
    connect(cboxMotionDetect, &QCheckBox::toggled, this, guarded([this] { cboxMotionDetectClick(0); }));
    connect(cboxTriggerIn, &QCheckBox::toggled, this, guarded([this] { cboxMotionDetectClick(1); }));
    // The array counts from 0 and the handler from 1: the box at index 0 reports as optional
    // device 1.
    for (int k = 0; k < 8; ++k)
        connect(cboxOptionalDevice[static_cast<size_t>(k)], &QCheckBox::toggled, this,
                guarded([this, k] { cboxTriggerInClick(k + 1); }));
    // Switching between the two buttons makes both emit toggled, one with false. Testing for true
    // lets just the newly chosen mode act.
    connect(rbAlways, &QRadioButton::toggled, this, guarded([this](bool on) {
        if (on)
            rbAlwaysClick();
    }));
    connect(rbDaily, &QRadioButton::toggled, this, guarded([this](bool on) {
        if (on)
            rbDailyClick();
    }));
}

// Puts a status reply into the controls. A field the reply lacks leaves its control as it stands,
// except for the guard boxes, which go empty, and the clock, which falls back to the PC's time.
void SecurityPageDialog::ShowSecurityStatus(const link::StatusRecord& s)
{
    // The hints belong to this read: whatever this reply changes must not
    // show the ones an earlier read armed.
    OptionalDeviceHint = false;
    TriggerSourceHint = false;

    if (s.motionDetection) {
        // setChecked emits toggled only when the state changes, and that signal already runs the
        // trigger rules. If the state stays the same the rules are called directly, so they are
        // applied in either case.
        const bool changed = cboxMotionDetect->isChecked() != *s.motionDetection;
        cboxMotionDetect->setChecked(*s.motionDetection);
        if (!changed)
            cboxMotionDetectClick(0);
    }
    if (s.triggerInput)
        cboxTriggerIn->setChecked(*s.triggerInput);
    // The caption doubles as the record of the output's state: text 338 while it is on, 337 while
    // it is off. The manual switch reads it back to decide what to send.
    if (s.triggerOutputOn)
        btnManuallyTriggerOut->setText(GetLangString(*s.triggerOutputOn ? 338 : 337));
    if (s.triggerOutSeconds) {
        editTriggerOutTime->setText(QString::number(*s.triggerOutSeconds));
        udTriggerOutTime->setPosition(*s.triggerOutSeconds);
    }
    if (s.timeLag) {
        udTimeLag->setPosition(*s.timeLag);
        editTimeLag->setText(QString::number(*s.timeLag));
    }
    if (s.sensitivity) {
        if (const auto item = SensitivityItem(*s.sensitivity))
            rgSensitivity->setItemIndex(*item);
    }
    ShowGuard(s, {cbStartHour, cbStartMin, cbEndHour, cbEndMin}, rbAlways, rbDaily);
    // Keeps the raw bytes next to the boxes, because a byte that is no valid time leaves its box
    // empty and could not be recovered from it.
    m_readGuard = {s.startHour, s.startMinute, s.endHour, s.endMinute};

    // A clock that spells no date would be written back as junk: the PC's
    // time stands in for it.
    PcTime = QDateTime::currentDateTime();
    CameraTime = CameraClock(s).value_or(PcTime);
    // Positive when the PC is ahead: PC 12:00:10 and camera 12:00:00 give 10000 ms. When the PC's
    // time stands in for the camera's, the offset is 0.
    ClockOffset = CameraTime.msecsTo(PcTime);
    ShowClock(cboxUsePCTime->isChecked() ? PcTime : CameraTime);
    timerPCTime->start();

    // False means that none of the eight devices is ticked. The hints are armed after all boxes
    // have been set, so they wait for the next change of a device box and are not shown by this
    // reply.
    if (!ShowOptionalDevices(s, cboxOptionalDevice, rgTrigger)) {
        OptionalDeviceHint = true;
        if (!cboxMotionDetect->isChecked() && !cboxTriggerIn->isChecked())
            TriggerSourceHint = true;
    }
}

// Moves the shown clock on without asking the camera: each tick takes the PC's time and subtracts
// the offset of the last status read.
void SecurityPageDialog::timerPCTimeTimer()
{
    PcTime = QDateTime::currentDateTime();
    // With an offset of 10000 ms, a PC time of 12:05:10 shows as 12:05:00. The offset stays
    // untouched while the PC's time is in use, so clearing the check box brings the camera's own
    // clock back.
    CameraTime = cboxUsePCTime->isChecked() ? PcTime : PcTime.addMSecs(-ClockOffset);
    ShowClock(CameraTime);
}

void SecurityPageDialog::ShowClock(const QDateTime& time)
{
    // The namespace is spelled out because the member of the same name hides the free function.
    setup::ShowClock({editCamYear, editCamMonth, editCamDate, editCamHour, editCamMin, editCamSec, cbWeek}, time);
}

// Fills the guard window and the device bits of the record; the guard mode is not set here, and
// the password and clock follow when the write is built. On a refusal the record is unchanged,
// since TakeGuard stores nothing until all four times are known.
bool SecurityPageDialog::TakeSchedule(link::ScheduleClockRecord& r)
{
    // A guard that runs always leaves its boxes disabled: a time they cannot
    // show (a byte such as 0xFF) goes back as the camera keeps it.
    const GuardBytes* keep = rbAlways->isChecked() ? &m_readGuard : nullptr;
    // TakeGuard returns the first box without a choice, or null when the record has been filled.
    // In daily mode there are no kept bytes to fall back on, so an empty box stops the update.
    if (QComboBox* empty =
            TakeGuard({cbStartHour, cbStartMin, cbEndHour, cbEndMin}, keep, cboxOptionalDevice, rgTrigger, r)) {
        // The guard boxes are on the security page, which must be in front for the user to see the
        // box that gets the focus.
        PageControl1->setCurrentWidget(tsSecurity);
        Refuse(empty, "Please choose the start and end times of the guard.");
        return false;
    }
    return true;
}

void SecurityPageDialog::Refuse(QWidget* edit, const QString& text)
{
    platform::interaction().messageBox(this, text, GetLangString(368), platform::Buttons::Ok,
                                       platform::Icon::Warning);
    // The focus moves after the message, and a refusal that concerns no particular control may
    // pass null.
    if (edit)
        edit->setFocus();
}

bool SecurityPageDialog::TakeByteEdit(QLineEdit* edit, uint8_t& out)
{
    // The result is both the verdict and the language text to show: 0 means the entry is good.
    // "256" is refused with text 341, "abc" with 343, and `out` then keeps its former value.
    if (const int text = SecondsEditMessage(edit->text())) {
        // Finds the page by ancestry, so the same check serves edits on either page.
        for (QWidget* page : {tsMain, tsSecurity})
            if (page->isAncestorOf(edit))
                PageControl1->setCurrentWidget(page);
        Refuse(edit, GetLangString(text));
        return false;
    }
    // The range check above limits the number to 0 to 255, so the narrowing cast loses nothing.
    out = static_cast<uint8_t>(common::StrToInt(edit->text()));
    return true;
}

// True when at least one of the ten possible sources is ticked: motion detection, device #1 or the
// eight optional devices. Their polarity plays no part.
bool SecurityPageDialog::AnyTriggerSource() const
{
    if (cboxMotionDetect->isChecked() || cboxTriggerIn->isChecked())
        return true;
    return std::any_of(cboxOptionalDevice.begin(), cboxOptionalDevice.end(),
                       [](const QCheckBox* b) { return b->isChecked(); });
}

void SecurityPageDialog::SetTriggerIpEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD})
        w->setEnabled(on);
}

void SecurityPageDialog::SetScheduleEnabled(bool on)
{
    for (QComboBox* box : {cbStartHour, cbStartMin, cbEndHour, cbEndMin})
        box->setEnabled(on);
}

void SecurityPageDialog::cboxTriggerInClick(int device)
{
    // Shows the hints that the last status read armed. The flags go by reference and are cleared
    // before their message appears, so a hint is shown once per read.
    ShowOptionalDeviceHints(*this, OptionalDeviceHint, TriggerSourceHint);
    const auto k = static_cast<size_t>(device - 1);
    // The normal state can be chosen only while its device is ticked. A disabled group keeps its
    // choice, and TakeGuard still sends it. Device 3, for example, is index 2 here and bit 2 in
    // the record.
    rgTrigger[k]->setEnabled(cboxOptionalDevice[k]->isChecked());
    // A device box can change whether there is a trigger source at all, so the common rules run
    // again, with the tag of the form.
    cboxMotionDetectClick(0);
}

// ---- Read chain ----

void SecurityPageDialog::RequestStatus()
{
    // The expected reply is named before the request leaves; the other requests here that wait for
    // an answer keep this order.
    Await(link::Kind::CommandReply, {link::CmdReply::Status});
    Send(link::BuildStatusQuery());
}

void SecurityPageDialog::RequestCameraSettings()
{
    // The camera answers with the settings or with a password refusal, so both codes have to end
    // the wait.
    Await(link::Kind::SetupReply, {link::SetupReplyCode::Network, link::SetupReplyCode::NetworkPassword});
    Send(link::BuildSetupRequest(link::Setup::ReadNetwork, link::SupervisorPassword));
}

// Takes the step that follows each command reply, chosen by the code in byte 3. The write
// acknowledgements count only while m_pending holds an update: the next step reads its records
// from there, and a late reply must not restart a finished chain.
void SecurityPageDialog::HandleStatusReply(const link::Datagram& reply)
{
    switch (reply[3]) {
    case link::CmdReply::Status:
        ShowStatus(link::StatusRecord::decode(reply));
        RequestRestOfSettings();
        break;
    case link::CmdReply::SecuritySettings:
        if (m_pending)
            SendScheduleClock();
        break;
    case link::CmdReply::ScheduleClock:
        if (m_pending)
            StartCameraSettingsWrite();
        break;
    case link::CmdReply::TriggerOutputsAccepted:
        // The acknowledgement is taken as a change of state, so the caption switches to the other
        // text. That is why one press must lead to one handled reply.
        btnManuallyTriggerOut->setText(GetLangString(btnManuallyTriggerOut->text() == GetLangString(337) ? 338 : 337));
        break;
    default:
        HandleOtherCommandReply(reply);
        break;
    }
}

// Handles the replies to network reads and writes. A password refusal can answer either of them,
// so its branch does not depend on m_pending.
void SecurityPageDialog::HandleSetupReply(const link::Datagram& reply)
{
    switch (reply[3]) {
    case link::SetupReplyCode::Network:
        ShowNetworkSettings(link::NetworkSettingsRecord::decode(reply));
        NetworkRead = true;
        // A read that is answered while a chain is still busy must not open the way to a second
        // update.
        if (!ChainBusy)
            btnUpdate->setEnabled(true);
        sbSetup->showMessage(GetLangString(47));
        break;
    case link::SetupReplyCode::NetworkPassword:
        // With the prompt already open, a further refusal is dropped, so it does not start another
        // retry.
        if (m_services.PasswordPromptVisible())
            break;
        // The refused request goes again, and is answered again.
        if (PasswordRetry(link::Kind::SetupRequest))
            AwaitAgain();
        else
            PasswordCancelled();
        break;
    case link::SetupReplyCode::NetworkWritten:
        if (m_pending)
            NetworkWriteAcknowledged();
        break;
    default:
        break;
    }
}

// ---- Update chain ----

void SecurityPageDialog::btnUpdateClick()
{
    // The network write is built on the last network read, so without one there is nothing to
    // build it on.
    if (!NetworkRead)
        return;
    // Cleared before the first write, because later steps only ever add to it; a change from an
    // earlier update would otherwise cause a needless restart.
    NetworkChanged = false;
    if (!BeginUpdateChain(KeepsButtonsDuringUpdate()))
        return;
    btnUpdate->setEnabled(false);
    SendFirstWrites();
}

void SecurityPageDialog::SendTriggerSettings()
{
    sbSetup->showMessage(GetLangString(219));
    link::Datagram d = link::BuildRecordCommandRequest(link::Cmd::SecuritySettings, link::SupervisorPassword);
    link::SecuritySettingsRecord s = m_pending->security;
    // The password in force is filled in when the request is built; the copy leaves the pending
    // record as it was.
    s.password = link::SupervisorPassword;
    s.encode(d);
    Await(link::Kind::CommandReply, {link::CmdReply::SecuritySettings});
    Send(d);
    // One budget of ticks runs from the first write to the end of the chain.
    timerWait->start();
}

void SecurityPageDialog::SendScheduleClock()
{
    link::Datagram d = link::BuildRecordCommandRequest(link::Cmd::ScheduleClock, link::SupervisorPassword);
    link::ScheduleClockRecord r = m_pending->schedule;
    r.password = link::SupervisorPassword;
    // The clock is taken at this moment and not when Update was pressed, otherwise the camera
    // would be set late by the time the earlier writes took.
    PutClock(r, ShownClock(cboxUsePCTime->isChecked(), ClockOffset));
    r.encode(d);
    Await(link::Kind::CommandReply, {link::CmdReply::ScheduleClock});
    Send(d);
}

void SecurityPageDialog::StartCameraSettingsWrite()
{
    sbSetup->clearMessage();
    // Read goes off here even in a dialog that keeps its buttons usable during the earlier writes.
    btnRead->setEnabled(false);
    SendCameraSettings();
}

void SecurityPageDialog::SendCameraSettings()
{
    // What the dialog does not show (its addresses, its port, byte 100) goes
    // back as the last read had it.
    link::Datagram d = NetworkWriteBase();
    link::NetworkSettingsRecord n = m_pending->network;
    // The passwords as checked when Update was pressed; the globals take
    // them now, while the write still carries the one in force.
    n.passwordInForce = link::SupervisorPassword;
    link::AdoptCameraPasswords(Camera(), link::PasswordFromText(m_pending->publicPassword),
                               link::PasswordFromText(m_pending->supervisorPassword));
    // Read from the globals after they took the new passwords, so the record carries the old
    // password as proof and the new ones as values.
    n.publicPassword = link::PublicPassword;
    n.supervisorPassword = link::SupervisorPassword;
    n.encode(d);
    // Written after the record, this gives the datagram the kind and code of a network write
    // request.
    link::WriteFraming(d, 0x24, link::Kind::SetupRequest, link::Setup::WriteNetwork);
    // Keeps a change that an earlier step of the same update has already noted, even if the
    // network record itself is the same.
    NetworkChanged = NetworkChanged || m_pending->networkChanged;
    Await(link::Kind::SetupReply, {link::SetupReplyCode::NetworkWritten, link::SetupReplyCode::NetworkPassword});
    Send(d);
    // While this is set, a network reply does not enable Update again.
    ChainBusy = true;
    btnUpdate->setEnabled(false);
    timerWait->start();
}

void SecurityPageDialog::NetworkWriteAcknowledged()
{
    // The wait for replies ends here. The apply request below is not awaited; the countdown
    // decides when the update is over.
    timerWait->stop();
    if (!NetworkChanged) {
        FinishUpdate();
        return;
    }
    Send(link::BuildSetupRequest(link::Setup::Apply, link::SupervisorPassword));
    // Eight ticks of one second give the camera about eight seconds. The count is set before the
    // timer starts because the tick handler decrements it first.
    ResetCount = kRestartTicks;
    timerWaitReset->start();
}

void SecurityPageDialog::FinishUpdate()
{
    timerWaitReset->stop();
    // Without a pending update there is nothing to finish, so a repeated call does no harm.
    if (!m_pending)
        return;
    EndChain(GetLangString(48));
    // A camera told to listen on another port does so from now on.
    if (const std::optional<uint16_t> port = m_pending->network.port) {
        // The port changes only now, so the writes and the apply request went out with the old one
        // still set. A record without a port leaves it alone.
        link::CameraPort = *port;
        SetCameraPort(*port);
    }
    // Comes last because the port is read from it. Once it is empty, late write acknowledgements
    // are ignored.
    m_pending.reset();
}

void SecurityPageDialog::timerWaitResetTimer()
{
    // Counts down before showing: from 8, the first tick shows 7 and the eighth shows 0 and
    // finishes the update.
    --ResetCount;
    sbSetup->showMessage(GetLangString(347) + "  " + QString::number(ResetCount) + GetLangString(23));
    if (ResetCount > 0)
        return;
    timerWaitReset->stop();
    FinishUpdate();
}

// ---- Manual trigger, closing ----

void SecurityPageDialog::btnManuallyTriggerOutClick()
{
    uint8_t seconds = 0;
    if (!TakeByteEdit(editTriggerOutTime, seconds))
        return;
    // The request asks for the opposite of the shown state: text 337 means the output is off, so
    // it is to be switched on.
    const uint8_t on = btnManuallyTriggerOut->text() == GetLangString(337) ? 1 : 0;
    // The caption changes with the camera's answer, once per press.
    Await(link::Kind::CommandReply, {link::CmdReply::TriggerOutputsAccepted});
    // The switch goes into the first of the four output values; the other three are sent as 0.
    Send(link::BuildTriggerOutputsRequest(seconds, {on, 0, 0, 0}, link::SupervisorPassword));
}

void SecurityPageDialog::EndActivity()
{
    // Stops both one-second timers, so no further tick redraws the clock or finishes an update.
    timerPCTime->stop();
    timerWaitReset->stop();
}

void SecurityPageDialog::rbAlwaysClick()
{
    // The boxes are only disabled and keep their times. TakeGuard still sends them, so choosing
    // Daily again finds the same window.
    SetScheduleEnabled(false);
}

void SecurityPageDialog::rbDailyClick()
{
    SetScheduleEnabled(true);
}

}  // namespace viewer::setup
