/*
 * Builds a camera's two setup pages, fills them from the camera's replies and writes the user's
 * changes back over UDP. Reading is a chain: a mail request goes out first, and the mail data's
 * arrival asks for the status; the camera and motion settings are asked for together. An update
 * runs in two stages: every input is checked into pending records, then those records are sent,
 * mail first, with the trigger settings following the camera's mail confirmation. Values kept from
 * the last read decide whether an update counts as a network change. Widgets must exist before
 * texts are loaded or handlers connected.
 */
#include "viewer/setup/TfrmKestro3Setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Convert.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Keyboard.h"
#include "platform/UdpSocket.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/setup/Kestro3Fields.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SecurityPageParts.h"
#include "viewer/setup/SetupClock.h"
#include "viewer/setup/SetupFields.h"
#include "viewer/setup/SetupWidgets.h"

namespace viewer::setup {

using link::Datagram;
using platform::named;
using platform::plainLabel;

namespace {

constexpr int kMailServerLimit = 40;
constexpr size_t kMailPasswordWidth = 16;

SetupDialogBase::Options kestro3Options()
{
    // The three kinds named here are the replies this window handles: setup, command and mail. A
    // reply handler for another kind would need its kind added to this list.
    return {0, {link::Kind::SetupReply, link::Kind::CommandReply, link::Kind::MailReply}, true, 4};
}

// Lets through the keys `allowed` accepts and swallows every other key that
// types a character; keys that type nothing (arrows, Delete) pass.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<bool(QChar)> allowed) : QObject(parent), m_allowed(std::move(allowed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false hands the event on to the edit, so focus, mouse and paint events are
        // untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // True swallows the key. The empty test comes first because text[0] needs at least one
        // character. Backspace does produce a character, '\b', so a filter that should permit it
        // has to accept it explicitly.
        return !text.isEmpty() && !m_allowed(text[0]);
    }

private:
    std::function<bool(QChar)> m_allowed;
};

void filterKeys(QLineEdit* edit, std::function<bool(QChar)> allowed)
{
    // The edit is the filter's parent, so Qt deletes the filter together with the edit and nobody
    // else has to own it.
    edit->installEventFilter(new KeyFilter(edit, std::move(allowed)));
}

// 32767 is also QLineEdit's own default maximum length, so leaving out the limit sets no tighter
// bound.
LimitedEdit* edit(QWidget* parent, const QString& name, int limit = 32767)
{
    return named(new LimitedEdit(parent, limit), name);
}

void message(QWidget* parent, const QString& text, const QString& title)
{
    platform::interaction().messageBox(parent, text, title, platform::Buttons::Ok, platform::Icon::Warning);
}

}  // namespace

TfrmKestro3Setup::TfrmKestro3Setup(QWidget* owner, link::MainWindowServices& services)
    : SecurityPageDialog(owner, kestro3Options(), services)
{
    // The order matters: the pages create the widgets that the texts and connections refer to, and
    // the handlers are connected after the first texts are in place, so setting those does not run
    // them. Open comes last, when the form is complete.
    setObjectName("frmKestro3Setup");
    BuildPages();
    LoadLanguage();
    ConnectHandlers();
    platform::followTheEye(this);
    Open();
}

TfrmKestro3Setup::~TfrmKestro3Setup() = default;

// ---- Building the form ----

void TfrmKestro3Setup::BuildMainPage()
{
    QWidget* p = PageBody(tsMain);
    auto* columns = new QHBoxLayout(p);
    GridRows camera = GridRows::column(p, columns);
    camera.heading("labCameraSetting", "Camera Settings");
    auto ip = camera.address("labIP", "*Camera IP:", "editIP");
    auto mask = camera.address("labSubnetMask", "*Subnet Mask:", "editSubnet");
    auto gw = camera.address("labGateway", "Gateway :", "editGateway");
    auto dns = camera.address("labDNS", "DNS IP :", "editDNS");
    // Each address row yields four edits, one for each part. They are spread over named members
    // here so that the reading, checking and connecting code can list them in the same A to D
    // order.
    std::tie(editIPA, editIPB, editIPC, editIPD) = std::tuple(ip[0], ip[1], ip[2], ip[3]);
    std::tie(editSubnetA, editSubnetB, editSubnetC, editSubnetD) = std::tuple(mask[0], mask[1], mask[2], mask[3]);
    std::tie(editGatewayA, editGatewayB, editGatewayC, editGatewayD) = std::tuple(gw[0], gw[1], gw[2], gw[3]);
    std::tie(editDNSA, editDNSB, editDNSC, editDNSD) = std::tuple(dns[0], dns[1], dns[2], dns[3]);
    editPort = named(new QLineEdit(p), "editPort");
    // Five digits are enough for 65535, the highest port CheckInputs accepts.
    FitToDigits(editPort, 5);
    camera.controls("labPort", "*Camera Port(80 or 1000-2000) :", {editPort});
    AddDirectoryRows(camera);
    AddAccessColumn(p, columns);
}

void TfrmKestro3Setup::BuildSecurityPage()
{
    QWidget* p = PageBody(tsSecurity);
    auto* columns = new QHBoxLayout(p);

    // The page has three columns, laid out from left to right in the order they are added: alarm
    // sources, guard times with trigger actions, and e-mail.
    AddAlarmSourceColumn(p, columns);

    // When the guard watches, and what the camera does upon a trigger.
    GridRows actions = AddGuardColumn(p, columns);
    QGridLayout* grid = actions.grid;
    actions.gap();
    AddTriggerOutputRows(actions);

    actions.heading("labUponTrigger", "Upon Trigger");
    cboxMotionDetectUpon = named(new QCheckBox("Activate Motion Detection upon Trigger #0", p), "cboxMotionDetectUpon");
    actions.full(cboxMotionDetectUpon);
    const char* uponCaptions[] = {"Time Duration for Motion Detection upon Trigger #0", "(Sec.)",
                                  "Lead Time for Motion Detection upon Trigger #0", "(Sec.)"};
    // The captions alternate between a field's description and its unit, while the object names
    // count from 1: index 0 becomes LabelcboxMotionDetectUpon1.
    for (int i = 0; i < 4; ++i)
        LabelcboxMotionDetectUpon[static_cast<size_t>(i)] =
            plainLabel(p, QString("LabelcboxMotionDetectUpon%1").arg(i + 1), uponCaptions[i]);
    EditMotionDetectUponTime1 = named(new QLineEdit(p), "EditMotionDetectUponTime1");
    EditMotionDetectUponTime2 = named(new QLineEdit(p), "EditMotionDetectUponTime2");
    // Each pass uses one pair of labels, 2 * i for the description and 2 * i + 1 for the unit. For
    // i = 1 these are labels 2 and 3, around the lead time edit. Description and edit each take a
    // row of their own across two grid columns.
    for (int i = 0; i < 2; ++i) {
        QLineEdit* e = i == 0 ? EditMotionDetectUponTime1 : EditMotionDetectUponTime2;
        FitToDigits(e, 5);
        auto* unit = new QHBoxLayout;
        unit->addWidget(e);
        unit->addWidget(LabelcboxMotionDetectUpon[static_cast<size_t>(2 * i + 1)]);
        unit->addStretch();
        platform::captionFields(LabelcboxMotionDetectUpon[static_cast<size_t>(2 * i)], {e});
        grid->addWidget(LabelcboxMotionDetectUpon[static_cast<size_t>(2 * i)], actions.row++, 0, 1, 2);
        grid->addLayout(unit, actions.row++, 0, 1, 2);
    }
    GroupBoxFrame = named(new QGroupBox("Frame Interval ", p), "GroupBoxFrame");
    auto* frame = new QHBoxLayout(GroupBoxFrame);
    RadioButtonFullSpeed = named(new QRadioButton("Full Speed", GroupBoxFrame), "RadioButtonFullSpeed");
    RadioButtonSpeedPer = named(new QRadioButton("Frame Interval Per", GroupBoxFrame), "RadioButtonSpeedPer");
    EditIntervalPer = named(new QLineEdit(GroupBoxFrame), "EditIntervalPer");
    FitToDigits(EditIntervalPer, 5);
    frame->addWidget(RadioButtonFullSpeed);
    frame->addWidget(RadioButtonSpeedPer);
    frame->addWidget(EditIntervalPer);
    // The choice the edit belongs to names it.
    EditIntervalPer->setAccessibleName(RadioButtonSpeedPer->text());
    frame->addWidget(plainLabel(GroupBoxFrame, "labIntervalSec", "(Sec.)"));
    frame->addStretch();
    actions.full(GroupBoxFrame);
    // Neither radio button is checked yet, so the interval edit starts disabled. ShowMotionUpon
    // enables it when the camera reports an interval other than 0.
    SetIntervalEnabled(false);

    std::array<LimitedEdit*, 4> trig{};
    AddTriggerIpRow(actions, trig);
    std::tie(editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD) = std::tuple(trig[0], trig[1], trig[2], trig[3]);

    // The alarm e-mail.
    actions = GridRows::column(p, columns);
    // The grid pointer has to be fetched again after `actions` moves to the third column;
    // otherwise the login rows added through it below would land in the second column.
    grid = actions.grid;
    cboxeMail = named(new QCheckBox("Enable email function", p), "cboxeMail");
    actions.full(cboxeMail);
    editMailServer = edit(p, "editMailServer", kMailServerLimit);
    actions.wide("labMailServer", "Mail Server : ", editMailServer);
    editTo = edit(p, "editTo", kMailAddressLimit);
    actions.wide("labTo", "Mail To : ", editTo);
    editFrom = edit(p, "editFrom", kMailAddressLimit);
    actions.wide("labFrom", "Mail From :", editFrom);
    editMailCC = edit(p, "editMailCC", kMailAddressLimit);
    actions.wide("labCC", "Mail CC:", editMailCC);
    editMailSubject = named(new QLineEdit(p), "editMailSubject");
    actions.wide("lablSubject", "Mail Subject : ", editMailSubject);
    // The starting text matches the lowest position of the arrows beside it, 1. The arrows go up
    // to 20 until ShowStatus lowers that for some firmware, so two digits suffice.
    editAttachNum = named(new QLineEdit("1", p), "editAttachNum");
    editAttachNum->setEnabled(false);
    FitToDigits(editAttachNum, 2);
    udAttachNum = new UpDown(p, "udAttachNum", 1, 20);
    actions.controls("labAttachNum", "Number of Attachment Files", {editAttachNum, udAttachNum});
    rgImageFormat = new RadioGroup(p, "rgImageFormat", {"VGA (640x480)", "SVGA (320x240)", "SQVGA (240x120)"},
                                   "Image Format", Qt::Vertical);
    actions.full(rgImageFormat);
    cbEnableAuthentication = named(new QCheckBox("Using SMTP Authentication", p), "cbEnableAuthentication");
    actions.full(cbEnableAuthentication);
    labMailServerLoginName = plainLabel(p, "labMailServerLoginName", "Mail Server Login Name:");
    editMailServerLoginName = named(new QLineEdit(p), "editMailServerLoginName");
    // The row counter advances with the second call only, which puts the label and its edit side
    // by side in one row.
    grid->addWidget(labMailServerLoginName, actions.row, 0);
    grid->addWidget(editMailServerLoginName, actions.row++, 1);
    labMailServerLoginPassword = plainLabel(p, "labMailServerLoginPassword", "Mail Server Login Password");
    editMailServerLoginPassword = named(new QLineEdit(p), "editMailServerLoginPassword");
    editMailServerLoginPassword->setEchoMode(QLineEdit::Password);
    platform::captionFields(labMailServerLoginName, {editMailServerLoginName});
    platform::captionFields(labMailServerLoginPassword, {editMailServerLoginPassword});
    grid->addWidget(labMailServerLoginPassword, actions.row, 0);
    grid->addWidget(editMailServerLoginPassword, actions.row++, 1);

    // Shown on cameras that offer motion detection upon trigger.
    cboxMotionDetectUpon->hide();
    for (QLabel* l : LabelcboxMotionDetectUpon)
        l->hide();
    EditMotionDetectUponTime1->hide();
    EditMotionDetectUponTime2->hide();
    GroupBoxFrame->hide();

    // The interval may have a fraction, such as 1.5 seconds, so the point is let through here. The
    // two times below are whole seconds and take digits alone. The '\b' keeps Backspace working.
    filterKeys(EditIntervalPer, [](QChar c) { return c.isDigit() || c == '.' || c == '\b'; });
    filterKeys(EditMotionDetectUponTime1, [](QChar c) { return c.isDigit() || c == '\b'; });
    filterKeys(EditMotionDetectUponTime2, [](QChar c) { return c.isDigit() || c == '\b'; });
    // The count changes only through its arrows.
    filterKeys(editAttachNum, [](QChar) { return false; });
}

void TfrmKestro3Setup::LoadLanguage()
{
    LoadSharedTexts();
    using common::LangItem;
    // Labels made by the row helpers have no member of their own, so they are looked up by object
    // name. Renaming one while building a page means changing its name here too, as findChild
    // returns null for a name it cannot find.
    const auto label = [this](const char* name) { return findChild<QLabel*>(name); };
    common::LoadLanguage(Lang(), {
        LangItem::text(label("labIP"), 284), LangItem::text(label("labSubnetMask"), 285),
        LangItem::text(label("labGateway"), 286), LangItem::text(label("labDNS"), 312),
        LangItem::text(label("labPort"), 296), LangItem::text(cboxeMail, 306),
        LangItem::text(label("labMailServer"), 314), LangItem::text(label("labTo"), 315),
        LangItem::text(label("labFrom"), 316), LangItem::text(label("labCC"), 317),
        LangItem::text(label("lablSubject"), 318), LangItem::text(label("labAttachNum"), 319),
        LangItem::text(labMailServerLoginName, 320), LangItem::text(labMailServerLoginPassword, 321),
        LangItem::text(cbEnableAuthentication, 324), LangItem::text(rgImageFormat->item(0), 326),
        LangItem::text(rgImageFormat->item(1), 327), LangItem::text(rgImageFormat->item(2), 328),
    });
    rgImageFormat->setTitle(GetLangString(325));
}

void TfrmKestro3Setup::ConnectHandlers()
{
    using platform::guarded;
    ConnectSharedHandlers();
    CheckOnChange({editIPA, editIPB, editIPC, editIPD, editSubnetA, editSubnetB, editSubnetC, editSubnetD,
                   editGatewayA, editGatewayB, editGatewayC, editGatewayD, editDNSA, editDNSB, editDNSC, editDNSD});
    // textChanged also fires when the program sets the text, so a value shown from the camera
    // passes through the same handler as one typed by the user.
    connect(editTriggerOutTime, &QLineEdit::textChanged, this, guarded([this] { editTriggerOutTimeChange(); }));
    connect(editTimeLag, &QLineEdit::textChanged, this, guarded([this] { editTimeLagChange(); }));
    // The edit is disabled and its keys are filtered, so this connection is what makes a click on
    // the arrows visible. TakeMail later reads the count from the edit, not from the arrows.
    connect(udAttachNum, &UpDown::changed, this,
            guarded([this](int pos) { editAttachNum->setText(QString::number(pos)); }));
    // toggled, unlike clicked, is also emitted by setChecked, so these handlers run when a camera
    // reply changes a box as well as when the user does.
    connect(cboxMotionDetectUpon, &QCheckBox::toggled, this, guarded([this] { cboxMotionDetectUponClick(); }));
    connect(cboxeMail, &QCheckBox::toggled, this, guarded([this] { cboxeMailClick(); }));
    connect(cbEnableAuthentication, &QCheckBox::toggled, this, guarded([this] { cbEnableAuthenticationClick(); }));
    // When the choice moves between two exclusive radio buttons, both emit toggled, one for going
    // off and one for coming on. Both handlers therefore run on a change of choice.
    connect(RadioButtonFullSpeed, &QRadioButton::toggled, this, guarded([this] { RadioButtonFullSpeedClick(); }));
    connect(RadioButtonSpeedPer, &QRadioButton::toggled, this, guarded([this] { RadioButtonSpeedPerClick(); }));
}

void TfrmKestro3Setup::showEvent(QShowEvent* event)
{
    PageControl1->setCurrentWidget(tsMain);
    // Hiding changes the view alone: TakeMail still reads the login name, password and
    // authentication box when they are hidden.
    const bool login = !m_services.RZ62Attached;
    for (QWidget* w : std::initializer_list<QWidget*>{cbEnableAuthentication, labMailServerLoginName,
                                                      labMailServerLoginPassword, editMailServerLoginName,
                                                      editMailServerLoginPassword})
        w->setVisible(login);
    // CheckInputs and SendFirstWrites test this same flag, so hidden motion fields are neither
    // checked nor sent and cannot block an update the user has no way to correct.
    const bool upon = m_services.MotionUponTriggerAvailable;
    cboxMotionDetectUpon->setVisible(upon);
    for (QLabel* l : LabelcboxMotionDetectUpon)
        l->setVisible(upon);
    EditMotionDetectUponTime1->setVisible(upon);
    EditMotionDetectUponTime2->setVisible(upon);
    GroupBoxFrame->setVisible(upon);
    // The pages' sizes follow what this camera shows.
    FitTwoPages(tsMain, tsSecurity);
    SetupDialogBase::showEvent(event);
}

// ---- Read chain ----

void TfrmKestro3Setup::btnReadClick()
{
    sbSetup->showMessage(GetLangString(215));
    RequestMailSettings();
}

void TfrmKestro3Setup::RequestMailSettings()
{
    // The expected reply is registered before the request leaves, so even an immediate answer
    // finds it waited for. HandleMailReply takes the chain on from there.
    Await(link::Kind::MailReply, {link::Mail::DataCode});
    Send(link::BuildMailReadRequest(link::MailSettingsRecord::LongSize));
}

void TfrmKestro3Setup::RequestRestOfSettings()
{
    // Asked at once, also of cameras without the feature; either answer may
    // come first.
    RequestCameraSettings();
    RequestMotionUponSettings();
}

void TfrmKestro3Setup::RequestMotionUponSettings()
{
    // The answer arrives in HandleOtherCommandReply, independently of the camera settings.
    Await(link::Kind::CommandReply, {link::CmdReply::MotionUponTrigger});
    Send(link::BuildMotionUponTriggerQuery());
}

void TfrmKestro3Setup::HandleMailReply(const Datagram& reply)
{
    sbSetup->showMessage(" ");
    // Byte 3 tells the two mail replies apart: settings that were asked for, or the confirmation
    // of a write. The data also triggers the next request of the read chain.
    if (reply[3] == link::Mail::DataCode) {
        ShowMailSettings(link::MailSettingsRecord::decode(reply));
        RequestStatus();
    } else if (reply[3] == link::Mail::WrittenCode && m_pending) {
        // A confirmation counts only while an update is pending. It is the signal to send the next
        // part, so without it the trigger settings would not go out from here.
        sbSetup->showMessage("email Setup OK!");
        SendTriggerSettings();
    }
}

void TfrmKestro3Setup::ShowMailSettings(const link::MailSettingsRecord& m)
{
    // Every field of the record is optional. One that the reply lacks leaves its control and the
    // remembered value as they were, rather than clearing them.
    if (m.serverAddress)
        MailServerAddress = IpToStrings(*m.serverAddress).join('.');
    if (m.serverName) {
        MailServerName = *m.serverName;
        editMailServer->setText(*m.serverName);
        // Kept apart from MailServerName so that SendMailSettings can tell whether the server
        // differs from the one the camera reported.
        ReadMailServerName = *m.serverName;
    }
    if (m.mailOn)
        cboxeMail->setChecked(*m.mailOn);
    if (m.cc)
        editMailCC->setText(UnwrapAddress(*m.cc));
    if (m.loginName)
        editMailServerLoginName->setText(*m.loginName);
    if (m.loginPassword)
        editMailServerLoginPassword->setText(*m.loginPassword);
    if (m.subject)
        editMailSubject->setText(*m.subject);
    if (m.attachments) {
        // Both are set so that the next click on an arrow counts on from the number shown.
        editAttachNum->setText(QString::number(*m.attachments));
        udAttachNum->setPosition(*m.attachments);
    }
    if (m.to)
        editTo->setText(UnwrapAddress(*m.to));
    if (m.from)
        editFrom->setText(UnwrapAddress(*m.from));
    if (m.authentication)
        cbEnableAuthentication->setChecked(*m.authentication);
    if (m.pictureFormat) {
        // A format code with no matching item leaves the current selection alone.
        if (const auto item = PictureFormatItem(*m.pictureFormat))
            rgImageFormat->setItemIndex(*item);
    }
}

void TfrmKestro3Setup::HandleOtherCommandReply(const Datagram& reply)
{
    if (reply[3] == link::CmdReply::MotionUponTrigger)
        ShowMotionUpon(link::MotionUponTriggerRecord::decode(reply));
}

void TfrmKestro3Setup::ShowStatus(const link::StatusRecord& s)
{
    ShowSecurityStatus(s);
    if (const auto version = s.version()) {
        FirmwareVersion = *version;
        // On such firmware the arrows stop at 10 instead of the 20 given when the page was built.
        // Nothing in this window raises the limit again.
        if (LimitsAttachmentsToTen(FirmwareVersion))
            udAttachNum->setMaximum(10);
    }
}

void TfrmKestro3Setup::PasswordCancelled()
{
    reject();
}

void TfrmKestro3Setup::ShowNetworkSettings(const link::NetworkSettingsRecord& n)
{
    // Shows an address and remembers it as the value read, in one step, so the two cannot drift
    // apart. CheckInputs compares against the remembered value; an absent field changes neither.
    const auto show = [](const std::optional<link::Address>& field, std::initializer_list<QLineEdit*> edits,
                         link::Address& read) {
        if (!field)
            return;
        ShowAddress(*field, edits);
        read = *field;
    };
    show(n.cameraIp, {editIPA, editIPB, editIPC, editIPD}, ReadIp);
    show(n.subnetMask, {editSubnetA, editSubnetB, editSubnetC, editSubnetD}, ReadMask);
    show(n.gateway, {editGatewayA, editGatewayB, editGatewayC, editGatewayD}, ReadGateway);
    show(n.dns, {editDNSA, editDNSB, editDNSC, editDNSD}, ReadDns);
    show(n.triggerIp, {editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD}, ReadTriggerIp);
    ShowPasswords(n);
    if (n.publisherName)
        editPublisherName->setText(*n.publisherName);
    if (n.cameraName)
        editCameraName->setText(*n.cameraName);
    if (n.port) {
        editPort->setText(QString::number(*n.port));
        ReadPort = *n.port;
    }
    ShowCategory(n.category);
    if (n.infoServer)
        ShowInfoServer(*n.infoServer);
    // Taken from the combo box after the reply has been shown, so that CheckInputs compares two
    // texts of the same form. It is refreshed even when the reply names no info server.
    ReadInfoServer = cbInfoServer->currentText();
}

void TfrmKestro3Setup::ShowMotionUpon(const link::MotionUponTriggerRecord& r)
{
    // Detection off clears both boxes. Detection on ticks exactly one of them, chosen by the mode,
    // and a missing mode counts as ordinary detection. If the field is absent or has another
    // value, both boxes stay as they are.
    if (r.detectionOn && *r.detectionOn == 0) {
        cboxMotionDetect->setChecked(false);
        cboxMotionDetectUpon->setChecked(false);
    } else if (r.detectionOn && *r.detectionOn == 1) {
        if (r.mode && *r.mode == link::MotionUponTriggerRecord::ModeUponTrigger) {
            cboxMotionDetectUpon->setChecked(true);
            cboxMotionDetect->setChecked(false);
        } else {
            cboxMotionDetect->setChecked(true);
            cboxMotionDetectUpon->setChecked(false);
            GroupBoxFrame->setEnabled(true);
        }
    }
    if (r.frameIntervalMs) {
        // An interval of 0 stands for full speed, and TakeMotionUpon writes it the same way. Other
        // values are milliseconds, while the edit shows seconds: 1500 ms is 1.5 seconds.
        if (*r.frameIntervalMs == 0) {
            RadioButtonFullSpeed->setChecked(true);
            SetIntervalEnabled(false);
            EditIntervalPer->clear();
        } else {
            RadioButtonSpeedPer->setChecked(true);
            SetIntervalEnabled(true);
            EditIntervalPer->setText(IntervalText(*r.frameIntervalMs));
        }
    }
    if (r.durationSeconds)
        EditMotionDetectUponTime1->setText(QString::number(*r.durationSeconds));
    if (r.leadSeconds)
        EditMotionDetectUponTime2->setText(QString::number(*r.leadSeconds));
}

// ---- Update chain ----

void TfrmKestro3Setup::SendFirstWrites()
{
    // The writes run from the callback, not after the call, because SendMailSettings takes the
    // server's name and address from members instead of the edit. Mail goes first, since its
    // confirmation carries the update on.
    LookUpMailServer(editMailServer, [this] {
        SendMailSettings();
        if (m_services.MotionUponTriggerAvailable)
            SendMotionUponSettings();
    });
}

bool TfrmKestro3Setup::TakeAddress(std::initializer_list<LimitedEdit*> edits, bool noneAllowed, link::Address& out)
{
    // The list must hold exactly four edits, in order, because they are indexed without a size
    // check.
    const QString joined = JoinedAddress({edits.begin()[0], edits.begin()[1], edits.begin()[2], edits.begin()[3]});
    // Four empty edits join to "...", which means no address where that is allowed, and gives an
    // all-zero result. A partly filled address such as "192.168..10" does not match and goes
    // through the check of each part.
    if (noneAllowed && joined == "...") {
        out = {};
        return true;
    }
    for (LimitedEdit* e : edits) {
        // Checking part by part finds the edit at fault, so only that one is cleared and focused
        // while the other parts stay. `out` is left unchanged on failure.
        if (!link::ParseIpv4Part(e->text())) {
            message(this, GetLangString(29), GetLangString(368));
            e->clear();
            e->setFocus();
            return false;
        }
    }
    out = StringToIp(joined);
    return true;
}

bool TfrmKestro3Setup::TakeMotionUpon(link::MotionUponTriggerRecord& r)
{
    const QString numberText = "Please enter a whole number of seconds.";
    const auto duration = UnsignedNumber(EditMotionDetectUponTime1->text());
    if (!duration) {
        Refuse(EditMotionDetectUponTime1, numberText);
        return false;
    }
    const auto lead = UnsignedNumber(EditMotionDetectUponTime2->text());
    if (!lead) {
        Refuse(EditMotionDetectUponTime2, numberText);
        return false;
    }
    uint32_t interval = 0;
    // The interval edit is read only when its radio button is chosen. Otherwise the interval stays
    // 0, full speed, whatever text is left in the edit.
    if (RadioButtonSpeedPer->isChecked()) {
        const auto ms = IntervalMs(EditIntervalPer->text());
        if (!ms) {
            Refuse(EditIntervalPer, "Please enter the frame interval in seconds, such as 1.5.");
            return false;
        }
        interval = *ms;
    }
    r.password = link::SupervisorPassword;
    r.durationSeconds = *duration;
    r.leadSeconds = *lead;
    r.frameIntervalMs = interval;
    // If both boxes are ticked, detection upon trigger wins. The line after the mode switches
    // detection on for either box: with only the trigger box ticked, the record gets
    // ModeUponTrigger and detectionOn 1.
    r.mode = cboxMotionDetectUpon->isChecked() ? link::MotionUponTriggerRecord::ModeUponTrigger
                                               : link::MotionUponTriggerRecord::ModeOrdinary;
    r.detectionOn = cboxMotionDetect->isChecked() || cboxMotionDetectUpon->isChecked() ? 1 : 0;
    return true;
}

bool TfrmKestro3Setup::TakeMail(link::MailSettingsRecord& m)
{
    for (LimitedEdit* e : {editFrom, editTo, editMailCC}) {
        // The limit applies to the address as typed, before WrapAddress is called on it.
        if (e->text().size() > kMailAddressLimit) {
            Refuse(e, QString("An e-mail address may have at most %1 characters.").arg(kMailAddressLimit));
            return false;
        }
    }
    // The server's name and address are not filled in here; SendMailSettings adds them when it
    // builds the datagram.
    m.mailOn = cboxeMail->isChecked();
    m.from = WrapAddress(editFrom->text());
    m.to = WrapAddress(editTo->text());
    m.cc = WrapAddress(editMailCC->text());
    if (const auto format = PictureFormatCode(rgImageFormat->itemIndex()))
        m.pictureFormat = *format;
    // A text that is not a number counts as one attachment. The mask keeps the low byte, which
    // leaves the arrows' range of 1 to 20 unchanged.
    m.attachments = static_cast<uint8_t>(common::TryStrToInt(editAttachNum->text()).value_or(1) & 0xFF);
    m.authentication = cbEnableAuthentication->isChecked();
    m.loginName = editMailServerLoginName->text();
    m.loginPassword = editMailServerLoginPassword->text();
    m.subject = editMailSubject->text();
    return true;
}

bool TfrmKestro3Setup::CheckInputs()
{
    // Everything is gathered in local records, and the members are assigned only after the last
    // check has passed. A refused input therefore leaves the pending records untouched, and the
    // first problem found ends the check.
    PendingWrites u;
    link::NetworkSettingsRecord& n = u.network;
    link::Address a{};
    if (!TakeAddress({editIPA, editIPB, editIPC, editIPD}, false, a))
        return false;
    n.cameraIp = a;
    if (!TakeAddress({editSubnetA, editSubnetB, editSubnetC, editSubnetD}, false, a))
        return false;
    n.subnetMask = a;
    if (!TakeAddress({editGatewayA, editGatewayB, editGatewayC, editGatewayD}, false, a))
        return false;
    n.gateway = a;
    if (!TakeAddress({editDNSA, editDNSB, editDNSC, editDNSD}, false, a))
        return false;
    n.dns = a;
    // The trigger address is the one address that may be left empty; the four before it must be
    // complete.
    if (!TakeAddress({editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD}, true, a))
        return false;
    n.triggerIp = a;
    if (!CheckPasswordPairs())
        return false;
    u.publicPassword = editPublicPW->text();
    u.supervisorPassword = editSupervisorPW->text();
    const auto port = common::TryStrToInt(editPort->text());
    // The range is tested before the cast to 16 bits, which would otherwise turn 65536 into port
    // 0. A text that is not a number is caught first, so the value is read only when there is one.
    if (!port || *port < 1 || *port > 65535) {
        Refuse(editPort, "Please enter a port number from 1 to 65535.");
        return false;
    }
    n.port = static_cast<uint16_t>(*port);
    n.publisherName = editPublisherName->text();
    n.cameraName = editCameraName->text();
    n.category = CategoryToSend();
    n.infoServer = InfoServerToSend();
    // A single difference from the values last read is enough. Changed names, category or
    // passwords do not count. The optional fields can be dereferenced because each was assigned
    // above.
    u.networkChanged = *n.cameraIp != ReadIp || *n.subnetMask != ReadMask || *n.gateway != ReadGateway ||
                       *n.dns != ReadDns || *n.triggerIp != ReadTriggerIp ||
                       cbInfoServer->currentText() != ReadInfoServer || *n.port != ReadPort;

    uint8_t seconds = 0, lag = 0;
    if (!TakeByteEdit(editTriggerOutTime, seconds) || !TakeByteEdit(editTimeLag, lag))
        return false;
    link::SecuritySettingsRecord& s = u.security;
    // Either box means detection is on, the same rule as for detectionOn in TakeMotionUpon, so the
    // two records agree.
    s.motionDetection = cboxMotionDetect->isChecked() || cboxMotionDetectUpon->isChecked();
    s.triggerInput = cboxTriggerIn->isChecked();
    // The button's caption holds the output's state: a caption other than text 337 counts as
    // switched on. Changing how the caption is set would change what is sent.
    s.triggerOutputOn = btnManuallyTriggerOut->text() != GetLangString(337);
    s.triggerOutSeconds = seconds;
    if (const auto code = SensitivityCode(rgSensitivity->itemIndex()))
        s.sensitivity = *code;
    s.guardAlways = rbAlways->isChecked();
    if (!TakeSchedule(u.schedule))
        return false;
    u.schedule.timeLag = lag;

    // Stays empty on cameras without the feature, and SendMotionUponSettings then sends nothing.
    std::optional<link::MotionUponTriggerRecord> motionUpon;
    if (m_services.MotionUponTriggerAvailable) {
        link::MotionUponTriggerRecord r;
        if (!TakeMotionUpon(r))
            return false;
        motionUpon = r;
    }
    link::MailSettingsRecord mail;
    if (!TakeMail(mail))
        return false;
    // From here on nothing can fail. `u` is moved from and must not be read afterwards.
    m_pending = std::move(u);
    m_pendingMail = mail;
    m_pendingMotionUpon = motionUpon;
    return true;
}

void TfrmKestro3Setup::SendMailSettings()
{
    // A camera that must look its mail server up again restarts for it.
    NetworkChanged = MailServerName != ReadMailServerName;
    Datagram d = link::BuildMailWriteRequest(link::SupervisorPassword, link::MailSettingsRecord::LongSize);
    // The server fields go into a copy, so the pending record stays as CheckInputs left it.
    link::MailSettingsRecord m = m_pendingMail;
    link::Address server{};
    try {
        server = StringToIp(MailServerAddress);
    } catch (const common::ConvertError&) {
        // No address known (nothing read yet): none.
    }
    m.serverAddress = server;
    m.serverName = MailServerName;
    m.encode(d);
    GrantToCamera(m.loginPassword.value_or(QString()), kMailPasswordWidth);
    // The confirmation awaited here is the one HandleMailReply answers by sending the trigger
    // settings. The wait timer starts once the datagram has been sent.
    Await(link::Kind::MailReply, {link::Mail::WrittenCode});
    Send(d);
    StartWaitTimer();
}

void TfrmKestro3Setup::SendMotionUponSettings()
{
    if (!m_pendingMotionUpon)
        return;
    Datagram d = link::BuildRecordCommandRequest(link::Cmd::MotionUponTriggerSettings, link::SupervisorPassword);
    link::MotionUponTriggerRecord r = *m_pendingMotionUpon;
    // The password is taken again at sending, so the record carries the same one as the request
    // built just above, even if it has changed since the inputs were checked.
    r.password = link::SupervisorPassword;
    r.encode(d);
    // No reply is awaited for this write; the update goes on from the mail confirmation.
    Send(d);
}

// ---- Seconds edits ----

void TfrmKestro3Setup::editTriggerOutTimeChange()
{
    // The result is the number of the language text to show. Replacing the text with "0" fires
    // textChanged and enters this handler again, so "0" has to remain a value without a message,
    // or a second box would appear.
    const int text = SecondsEditMessage(editTriggerOutTime->text());
    if (text == 343) {
        editTriggerOutTime->setText("0");
        editTriggerOutTime->setFocus();
        message(this, GetLangString(343), GetLangString(368));
    } else if (text == 341) {
        message(this, GetLangString(341), GetLangString(368));
        editTriggerOutTime->setText("0");
        editTriggerOutTime->setFocus();
    }
}

void TfrmKestro3Setup::editTimeLagChange()
{
    // Unlike the trigger time's handler, this one shows whichever text number is returned; 0 means
    // the entry is acceptable.
    const int text = SecondsEditMessage(editTimeLag->text());
    if (text == 0)
        return;
    message(this, GetLangString(text), GetLangString(368));
    editTimeLag->setText("0");
    editTimeLag->setFocus();
}

// ---- Closing ----

void TfrmKestro3Setup::CloseWarning()
{
    // The caption again serves as the state: text 338 on the button brings up the warning. It
    // informs the user but returns nothing, so it cannot hold the window open.
    if (btnManuallyTriggerOut->text() == GetLangString(338))
        message(this, GetLangString(346), GetLangString(368));
}

}  // namespace viewer::setup
