/*
 * Runs the one-page setup conversation with a camera, in which every reply handler sends the next
 * request. A read asks for mail settings where the camera has them, then status, then network
 * settings, and fills the controls from each answer. An update writes mail settings, the trigger
 * commands, an info server hello and finally the network block, taking its values from the
 * controls as each step is reached. The two chains share the wait timer, the busy flag and the
 * expected reply set by Await, so each request announces its answer before it is sent. Separate
 * host lookups match the server address read against the list.
 */
#include "viewer/setup/TfrmKestroSetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Convert.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Keyboard.h"
#include "platform/Resolver.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/HostNames.h"
#include "viewer/link/InfoServerHello.h"
#include "viewer/setup/InfoServerList.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupFields.h"
#include "viewer/setup/SetupWidgets.h"

namespace viewer::setup {

using link::Datagram;

namespace {

// The one model whose mail group is marked red and whose chains skip the mail steps, unless the
// dialog is the DHCP variant; see HasMail.
constexpr uint8_t kModelWithoutMail = 0xA1;

// Goes through the platform's interaction object instead of opening a QMessageBox directly; the
// address, number and registration refusals here all end in this box.
void message(QWidget* parent, const QString& text, const QString& title)
{
    platform::interaction().messageBox(parent, text, title, platform::Buttons::Ok, platform::Icon::Warning);
}

// A whole decimal number within [low, high], or nothing.
std::optional<int> NumberIn(const QString& text, int low, int high)
{
    // Both bounds are inclusive: with 0 and 255, "255" gives 255, while "256", "-1" and text that
    // is no number give nothing. Callers can therefore narrow the result to the field's type
    // without losing bits.
    const auto n = common::TryStrToInt(text);
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return n;
}

}  // namespace

// Delegates to the protected constructor, so the page, its texts and its connections exist before
// this body runs. The body adds what belongs to the plain dialog only, including the start of the
// read; a derived dialog that uses the protected constructor has to start its own.
TfrmKestroSetup::TfrmKestroSetup(QWidget* owner)
    : TfrmKestroSetup(owner, Variant{},
                      Options{0,
                              {link::Kind::DirectoryReply, link::Kind::SetupReply, link::Kind::CommandReply,
                               link::Kind::MailReply},
                              true,
                              2})
{
    setWindowTitle(GetLangString(283));
    platform::onExit(editIPA, [this] { editIPExit(editIPA); });
    // Must follow LoadTexts, which gives the mail group its normal title; in the other order the
    // title for a camera without mail would be overwritten.
    if (link::CameraModel == kModelWithoutMail) {
        gboxMail->setStyleSheet("QGroupBox { color: red; }");
        gboxMail->setTitle(GetLangString(216));
    }
    platform::followTheEye(this);
    btnReadClick();
}

// Shared by the plain dialog and its variant. BuildPage has to come first, because LoadTexts and
// the connections below use widgets that it creates.
TfrmKestroSetup::TfrmKestroSetup(QWidget* owner, Variant variant, Options options)
    : SetupDialogBase(owner, std::move(options)), m_variant(variant)
{
    setWindowTitle("Kestro Setup");
    BuildPage();
    LoadTexts();
    connect(btnRead, &QPushButton::clicked, this, platform::guarded([this] { btnReadClick(); }));
    connect(btnUpdate, &QPushButton::clicked, this, platform::guarded([this] { btnUpdateClick(); }));
    // The program sets these boxes from the camera's replies, and the rules
    // must follow then as they do for a click.
    for (QCheckBox* box : {cboxTriggerIn, cboxMotionDetect})
        connect(box, &QCheckBox::toggled, this, platform::guarded([this] { cboxMotionDetectClick(); }));
    // Listens to toggled, not clicked, so that a box set from a mail reply also swaps the mail
    // edits and the trigger IP edits.
    connect(cboxeMail, &QCheckBox::toggled, this, platform::guarded([this] { cboxeMailClick(); }));
}

TfrmKestroSetup::~TfrmKestroSetup()
{
    // The lookup callbacks hold a bare pointer to this dialog, so they are cancelled before its
    // members go away.
    CancelLookups();
}

// ---- Page ----

QWidget* TfrmKestroSetup::AddressRow(const QString& name, std::initializer_list<LimitedEdit**> parts)
{
    // Creates the edits and hands them back through the given member pointers, so the members are
    // valid only after this call. Each edit is named after the row plus a letter: "editIP" gives
    // editIPA to editIPD. There are four letters, so a row can take at most four parts.
    auto* row = platform::named(new QWidget(this), name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const char letters[] = "ABCD";
    int i = 0;
    for (LimitedEdit** part : parts) {
        if (i > 0)
            layout->addWidget(new QLabel(".", row));
        *part = platform::named(new LimitedEdit(row, 3), name + letters[i++]);
        FitToDigits(*part, 3);
        layout->addWidget(*part);
    }
    layout->addStretch();
    return row;
}

void TfrmKestroSetup::BuildPage()
{
    // Only the controls special to this dialog are created here. The info server and category
    // boxes, the password edits, the buttons and the status bar already exist and are just placed
    // in the layout.
    auto* page = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    page->addLayout(columns);

    auto* network = new QWidget(this);
    // Kept as a member because a variant adds its own rows to this form later.
    networkForm = new QFormLayout(network);
    columns->addWidget(network);
    // Labels get their language text at creation, which is why LoadTexts does not list them.
    const auto label = [this](const QString& name, int number) {
        return platform::plainLabel(this, name, GetLangString(number));
    };
    networkForm->addRow(label("labIP", 284), AddressRow("editIP", {&editIPA, &editIPB, &editIPC, &editIPD}));
    networkForm->addRow(label("labSubnetMask", 285),
                        AddressRow("editSubnet", {&editSubnetA, &editSubnetB, &editSubnetC, &editSubnetD}));
    networkForm->addRow(label("labGateway", 286),
                        AddressRow("editGateway", {&editGatewayA, &editGatewayB, &editGatewayC, &editGatewayD}));
    editPort = platform::named(new QLineEdit(this), "editPort");
    networkForm->addRow(label("labPort", 296), editPort);
    networkForm->addRow(label("labInfoServer", 287), cbInfoServer);
    editCameraName = platform::named(new LimitedEdit(this, 23), "editCameraName");
    networkForm->addRow(label("labCameraName", 293), editCameraName);
    editPublisherName = platform::named(new LimitedEdit(this, 23), "editPublisherName");
    networkForm->addRow(label("labPublisherName", 294), editPublisherName);
    networkForm->addRow(label("labCategory", 295), cbCategory);
    networkForm->addRow(label("labPublicPassword", 289), editPublicPW);
    networkForm->addRow(label("labConfirmPublishPassword", 290), editConfirmPublicPW);
    networkForm->addRow(label("labSupervisorPassword", 291), editSupervisorPW);
    networkForm->addRow(label("labConfirmSupervisorPassword", 292), editConfirmSupervisorPW);

    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    // The English captions of the check boxes, radio buttons and group boxes are replaced by
    // LoadTexts right after the page is built.
    cboxTriggerIn = platform::named(new QCheckBox("Enable Trigger In", this), "cboxTriggerIn");
    cboxMotionDetect = platform::named(new QCheckBox("Enable Motion Detect", this), "cboxMotionDetect");
    right->addWidget(cboxTriggerIn);
    right->addWidget(cboxMotionDetect);
    rgSensitivity = platform::named(new QGroupBox("Senstivity Level", this), "rgSensitivity");
    auto* levels = new QHBoxLayout(rgSensitivity);
    // The group is exclusive, so checking one level clears the other two. SensitivityLevel relies
    // on this when it returns the first checked button.
    auto* group = new QButtonGroup(rgSensitivity);
    for (QRadioButton** item : {&rbHigh, &rbMedium, &rbLow}) {
        *item = new QRadioButton(rgSensitivity);
        group->addButton(*item);
        levels->addWidget(*item);
    }
    levels->addStretch();
    rbHigh->setText("High");
    rbMedium->setText("Medium");
    rbLow->setText("Low");
    right->addWidget(rgSensitivity);
    cboxTriggerOut = platform::named(new QCheckBox("Manually Activate Trigger Out Device", this), "cboxTriggerOut");
    right->addWidget(cboxTriggerOut);
    auto* duration = new QHBoxLayout;
    editTime = platform::named(new LimitedEdit(this, 40), "editTime");
    FitToDigits(editTime, 3);
    QLabel* durationCaption = label("labTriggerOutTime", 301);
    platform::captionFields(durationCaption, {editTime});
    duration->addWidget(durationCaption);
    duration->addWidget(editTime);
    duration->addWidget(label("labSec", 300));
    duration->addStretch();
    right->addLayout(duration);
    auto* trigger = new QFormLayout;
    trigger->addRow(label("labTriggerIP", 288),
                    AddressRow("editTriggerIP", {&editTriggerIPA, &editTriggerIPB, &editTriggerIPC, &editTriggerIPD}));
    right->addLayout(trigger);

    gboxMail = platform::named(new QGroupBox("eMail Function", this), "gboxMail");
    auto* mail = new QFormLayout(gboxMail);
    cboxeMail = platform::named(new QCheckBox("Enable email function", gboxMail), "cboxeMail");
    mail->addRow(cboxeMail);
    editMailServer = platform::named(new LimitedEdit(gboxMail, 40), "editMailServer");
    editFrom = platform::named(new LimitedEdit(gboxMail, 40), "editFrom");
    editTo = platform::named(new LimitedEdit(gboxMail, 40), "editTo");
    mail->addRow(label("labMailServer", 297), editMailServer);
    mail->addRow(label("labFrom", 298), editFrom);
    mail->addRow(label("labTo", 299), editTo);
    right->addWidget(gboxMail);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRead);
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnExit);
    page->addLayout(buttons);
    page->addWidget(sbSetup);
}

void TfrmKestroSetup::LoadTexts()
{
    common::LoadLanguage(Lang(), {
        common::LangItem::text(cboxTriggerIn, 303),
        common::LangItem::text(cboxTriggerOut, 304),
        common::LangItem::text(cboxMotionDetect, 305),
        common::LangItem::text(cboxeMail, 306),
        common::LangItem::text(rbHigh, 308),
        common::LangItem::text(rbMedium, 309),
        common::LangItem::text(rbLow, 310),
        common::LangItem::text(btnRead, 363),
        common::LangItem::text(btnUpdate, 364),
        common::LangItem::text(btnExit, 365),
    });
    // Group boxes are titled directly, apart from the table above, which sets the texts of check
    // boxes, radio buttons and buttons.
    rgSensitivity->setTitle(GetLangString(307));
    gboxMail->setTitle(GetLangString(302));
}

bool TfrmKestroSetup::HasMail() const
{
    // The variant has mail whatever the model byte says. For the plain dialog the model decides:
    // 0xA1 gives false, any other value true. Both chains branch on this, so a read and an update
    // agree on whether there is a mail step.
    return m_variant.dhcp || link::CameraModel != kModelWithoutMail;
}

// ---- Enabling rules ----

void TfrmKestroSetup::cboxMotionDetectClick()
{
    // The rule for everything that depends on a trigger source. With motion detection or the
    // trigger input on, the sensitivity applies and either the mail edits or the trigger IP can be
    // used; with both off, all of these are disabled.
    const std::initializer_list<QWidget*> mailEdits{editMailServer, editTo, editFrom};
    const std::initializer_list<QWidget*> triggerIp{editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD};
    if (cboxMotionDetect->isChecked() || cboxTriggerIn->isChecked()) {
        rgSensitivity->setEnabled(true);
        cboxeMail->setEnabled(HasMail());
        // The two branches only enable. The opposite group needs no disabling here, since
        // cboxeMailClick swaps the groups whenever the mail box changes.
        if (cboxeMail->isChecked() && HasMail()) {
            for (QWidget* w : mailEdits)
                w->setEnabled(true);
        } else {
            for (QWidget* w : triggerIp)
                w->setEnabled(true);
        }
        return;
    }
    // The e-mail box is disabled but keeps its check mark, so switching a trigger source on again
    // brings back the group that was in use, and SendMailSettings still sends the mark.
    cboxeMail->setEnabled(false);
    rgSensitivity->setEnabled(false);
    for (QWidget* w : mailEdits)
        w->setEnabled(false);
    for (QWidget* w : triggerIp)
        w->setEnabled(false);
}

void TfrmKestroSetup::cboxeMailClick()
{
    // Mail and trigger IP exclude each other: exactly one of the two groups is enabled after this
    // call. It does not look at the trigger boxes, so a read has to run cboxMotionDetectClick
    // afterwards.
    const bool on = cboxeMail->isChecked();
    for (QWidget* w : {editMailServer, editTo, editFrom})
        w->setEnabled(on);
    for (QWidget* w : {editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD})
        w->setEnabled(!on);
}

// ---- Read chain ----

void TfrmKestroSetup::btnReadClick()
{
    // Sends only the first request; the rest of the read is driven by the replies. With mail the
    // order is mail, status, network; without it the chain starts at status.
    if (HasMail())
        RequestMailSettings();
    else
        RequestStatus();
    sbSetup->showMessage(GetLangString(215));
}

void TfrmKestroSetup::RequestMailSettings()
{
    // The expected answer is named before the request goes out, so a fast reply already finds it
    // set. The other steps keep the same order.
    Await(link::Kind::MailReply, {link::Mail::DataCode});
    Send(link::BuildMailReadRequest(link::MailSettingsRecord::ShortSize));
}

void TfrmKestroSetup::RequestStatus()
{
    // Second step of a read with mail, first step without. HandleStatusReply continues from its
    // answer with the network settings.
    Await(link::Kind::CommandReply, {link::CmdReply::Status});
    Send(link::BuildStatusQuery());
}

void TfrmKestroSetup::RequestCameraSettings()
{
    // The first cameras' read leaves bytes 12 and 13 alone; the DHCP
    // cameras' read carries 4 and 1 there.
    Await(link::Kind::SetupReply, {link::SetupReplyCode::Network, link::SetupReplyCode::NetworkPassword});
    Send(link::BuildSetupRequest(link::Setup::ReadNetwork, link::SupervisorPassword, !m_variant.dhcp));
}

void TfrmKestroSetup::HandleMailReply(const Datagram& reply)
{
    sbSetup->showMessage(" ");
    // The fourth byte tells the two mail answers apart: data belongs to the read chain, the
    // written code to the update chain.
    const uint8_t code = reply[3];
    if (code == link::Mail::DataCode) {
        const auto record = link::MailSettingsRecord::decode(reply);
        // A reply without an address leaves the previous MailServerAddress in place, whereas a
        // missing name empties MailServerName. Both members are what SendMailSettings later
        // writes.
        if (record.serverAddress)
            MailServerAddress = IpToStrings(*record.serverAddress).join('.');
        MailServerName = record.serverName.value_or(QString());
        editMailServer->setText(MailServerName);
        editTo->setText(record.to.value_or(QString()));
        editFrom->setText(record.from.value_or(QString()));
        cboxeMail->setChecked(record.mailOn.value_or(false));
        // Called explicitly because setChecked emits toggled only on a change; if the box already
        // had this state, the edits would otherwise keep their old enabling.
        cboxeMailClick();
        MailSettingsRead(MailServerName);
        RequestStatus();
        return;
    }
    if (code == link::Mail::WrittenCode) {
        // The mail step is closed before the trigger step opens, as StartTriggerSettingsWrite
        // marks the chain busy and disables the update button again.
        MailSettingsWritten();
        StartTriggerSettingsWrite();
    }
}

void TfrmKestroSetup::MailSettingsWritten()
{
    // Leaves the dialog idle for a moment between the two halves of the update. A variant may
    // override this to treat the time-out differently.
    timerWait->stop();
    btnUpdate->setEnabled(true);
    ChainBusy = false;
}

void TfrmKestroSetup::SelectSensitivity(uint8_t level)
{
    // The camera codes the level as a character, and SensitivityLevel must use the same three. A
    // status without a level arrives here as 0, matches no case and keeps the current choice.
    switch (level) {
    case '<': rbHigh->setChecked(true); break;
    case '=': rbMedium->setChecked(true); break;
    case '>': rbLow->setChecked(true); break;
    default: break;  // an unknown level leaves the choice alone
    }
}

std::optional<char> TfrmKestroSetup::SensitivityLevel() const
{
    // Inverse of SelectSensitivity. Nothing is returned while no button is checked, which can
    // happen when no reply has brought a known level and the user has picked none.
    if (rbHigh->isChecked())
        return '<';
    if (rbMedium->isChecked())
        return '=';
    if (rbLow->isChecked())
        return '>';
    return std::nullopt;
}

void TfrmKestroSetup::HandleStatusReply(const Datagram& reply)
{
    // The new state of a switch is in byte 6, where only 1 means on. A reply too short to hold
    // that byte counts as off.
    const auto byte6 = [&] { return reply.size() > 6 && reply[6] == 1; };
    switch (reply[3]) {
    case link::CmdReply::Status: {
        const auto status = link::StatusRecord::decode(reply);
        cboxMotionDetect->setChecked(status.motionDetection.value_or(false));
        // Needed even if the motion box did not change, since no toggled signal comes then. It
        // also disables what cboxeMailClick enabled during the mail read if no trigger source is
        // on. A change of the trigger input below runs the rule again through its signal.
        cboxMotionDetectClick();
        cboxTriggerIn->setChecked(status.triggerInput.value_or(false));
        cboxTriggerOut->setChecked(status.triggerOutputOn.value_or(false));
        editTime->setText(QString::number(status.triggerOutSeconds.value_or(0)));
        SelectSensitivity(status.sensitivity.value_or(0));
        RequestCameraSettings();
        break;
    }
    case link::CmdReply::MotionState:
        // Each state reply does two things: it sends the next switch as the user set it and then
        // shows the confirmed state of its own switch. The order of the update is motion, trigger
        // input, trigger output, sensitivity, duration.
        SendOnOffCommand(link::Cmd::TriggerInput, cboxTriggerIn->isChecked());
        cboxMotionDetect->setChecked(byte6());
        break;
    case link::CmdReply::TriggerInputState:
        SendOnOffCommand(link::Cmd::TriggerOutput, cboxTriggerOut->isChecked());
        cboxTriggerIn->setChecked(byte6());
        break;
    case link::CmdReply::TriggerOutputState:
        cboxTriggerOut->setChecked(byte6());
        // With no level chosen there is nothing to send: go on with the
        // duration rather than leave the chain waiting for an answer that
        // cannot come.
        if (SensitivityLevel())
            SendSensitivity();
        else
            SendTriggerOutTime();
        break;
    case link::CmdReply::MotionSensitivity:
        SendTriggerOutTime();
        break;
    case link::CmdReply::TriggerOutputDuration:
        // Last of the trigger commands. The wait is stopped here because the registration that
        // follows may first have to resolve a host name, and SendHello starts a wait of its own.
        timerWait->stop();
        TriggerSettingsDone();
        break;
    default:
        break;  // a refusal: the step time-out ends the chain
    }
}

void TfrmKestroSetup::HandleSetupReply(const Datagram& reply)
{
    switch (reply[3]) {
    case link::SetupReplyCode::Network: {
        const auto record = link::NetworkSettingsRecord::decode(reply);
        // Fields absent from the reply are shown as zero addresses or empty text, so nothing of an
        // earlier read stays on the page.
        ShowAddress(record.cameraIp.value_or(link::Address{}), {editIPA, editIPB, editIPC, editIPD});
        ShowAddress(record.subnetMask.value_or(link::Address{}), {editSubnetA, editSubnetB, editSubnetC, editSubnetD});
        ShowAddress(record.gateway.value_or(link::Address{}),
                    {editGatewayA, editGatewayB, editGatewayC, editGatewayD});
        ShowAddress(record.triggerIp.value_or(link::Address{}),
                    {editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD});
        ShowPasswords(record);
        editPublisherName->setText(record.publisherName.value_or(QString()));
        editCameraName->setText(record.cameraName.value_or(QString()));
        ShowCategory(record.category);
        // A reply without a port shows 0. CheckNumbers refuses 0, so an update cannot write it
        // back until a port from 1 to 65535 has been typed.
        editPort->setText(QString::number(record.port.value_or(0)));
        ShowNetworkRead(record);
        btnUpdate->setEnabled(true);
        sbSetup->showMessage(GetLangString(47));
        break;
    }
    case link::SetupReplyCode::NetworkPassword:
        // The refused request goes out again and is answered again; on
        // Cancel nothing more is sent.
        if (PasswordRetry(link::Kind::SetupRequest))
            AwaitAgain();
        break;
    case link::SetupReplyCode::NetworkWritten:
        // The apply request is the last thing sent and its answer is not awaited; the chain ends
        // right after it. A variant can leave it out through ApplyWanted.
        if (ApplyWanted())
            Send(link::BuildSetupRequest(link::Setup::Apply, link::SupervisorPassword, true));
        EndChain(GetLangString(48));
        break;
    default:
        break;
    }
}

void TfrmKestroSetup::ShowNetworkRead(const link::NetworkSettingsRecord& record)
{
    // The first cameras keep the info server's address where later ones
    // keep the DNS server.
    m_infoServerAddressRead = IpToStrings(record.dns.value_or(link::Address{})).join('.');
    // A zero address, which a missing field also gives, means no server. Running lookups are
    // dropped so that a late answer cannot fill the box again.
    if (m_infoServerAddressRead == "0.0.0.0") {
        CancelLookups();
        cbInfoServer->setEditText(QString());
        return;
    }
    // The plain address is shown at once and is replaced by a list item only if one turns out to
    // match.
    cbInfoServer->setEditText(m_infoServerAddressRead);
    LookupInfoServers();
}

// ---- Matching the info server read against the list ----

QString TfrmKestroSetup::HostNameOf(const QString& text) const
{
    // Only an exact match with one of the two region names is translated; other text passes
    // through unchanged. The result may therefore be a dotted address, which callers have to
    // handle.
    if (text == GetLangString(370))
        return Hosts().host1;
    if (text == GetLangString(371))
        return Hosts().host2;
    return text;
}

int TfrmKestroSetup::LookupsRunning() const
{
    int n = 0;
    for (const auto& lookup : m_lookups)
        n += lookup->busy() ? 1 : 0;
    return n;
}

void TfrmKestroSetup::CancelLookups()
{
    // Every lookup is cancelled before its object is destroyed, and the empty list makes
    // LookupsRunning return 0. Calling this with nothing under way does no harm.
    for (auto& lookup : m_lookups)
        lookup->cancel();
    m_lookups.clear();
}

void TfrmKestroSetup::LookupInfoServers()
{
    // A new read starts a new round; answers of the old one are dropped.
    CancelLookups();
    m_infoServerItem.reset();
    const std::optional<uint32_t> read = link::ParseIpv4(m_infoServerAddressRead);
    // Dotted items are compared on the spot, host names are resolved in parallel. Each callback
    // carries its item's index, because the answers may come in any order.
    for (int i = cbInfoServer->count() - 1; i >= 0; --i) {
        const QString name = HostNameOf(cbInfoServer->itemText(i));
        // A dotted item is its own address, read as every address of ours
        // is: the system's resolver would take "0177.0.0.1" for octal.
        if (const std::optional<uint32_t> address = link::ParseIpv4(name)) {
            if (address == read)
                InfoServerItemMatched(i);
            continue;
        }
        // Text that looks numeric but did not parse as an address is skipped, so the resolver
        // cannot give it a meaning of its own.
        if (link::HostNames::LooksNumeric(name))
            continue;
        auto lookup = std::make_unique<platform::HostResolver>();
        lookup->lookup(name, [this, i](const platform::HostLookupResult& result) { OnHostLookupDone(i, result); });
        // The dialog owns the resolver until the next CancelLookups; it is kept after its answer
        // and then counts as not busy.
        m_lookups.push_back(std::move(lookup));
    }
}

void TfrmKestroSetup::OnHostLookupDone(int item, const platform::HostLookupResult& result)
{
    // The address must equal the dotted text of the last read exactly. The index dates from the
    // start of the lookup, and the list may have been refilled since, so it is checked against the
    // present count.
    if (!result.found || result.address != m_infoServerAddressRead || item >= cbInfoServer->count())
        return;
    // The item is the server read when its host answers under the item's
    // own name, or under host 1's bare domain, as host 1 does.
    const QString name = HostNameOf(cbInfoServer->itemText(item));
    if (name != result.officialName && result.officialName != Hosts().host1Domain)
        return;
    InfoServerItemMatched(item);
}

void TfrmKestroSetup::InfoServerItemMatched(int item)
{
    // The first item of the list that matches is shown, whichever answer
    // comes first; a later item never replaces it.
    if (m_infoServerItem && *m_infoServerItem <= item)
        return;
    m_infoServerItem = item;
    const common::InfoServerHosts& hosts = Hosts();
    const QString name = HostNameOf(cbInfoServer->itemText(item));
    // Selecting the item puts its own text into the box, so the display text has to be set
    // afterwards. A built-in host then appears under its region name instead of its host name.
    cbInfoServer->setCurrentIndex(item);
    QString shown = name;
    if (name == hosts.host1 || name == hosts.host1Domain)
        shown = GetLangString(370);
    else if (name == hosts.host2)
        shown = GetLangString(371);
    cbInfoServer->setEditText(shown);
}

// ---- Update chain ----

std::vector<std::vector<QLineEdit*>> TfrmKestroSetup::CheckedAddresses() const
{
    // The order decides which bad address is reported first. The trigger IP is not in this list
    // because it may be left empty.
    return {{editIPA, editIPB, editIPC, editIPD},
            {editSubnetA, editSubnetB, editSubnetC, editSubnetD},
            {editGatewayA, editGatewayB, editGatewayC, editGatewayD}};
}

bool TfrmKestroSetup::CheckAddressParts()
{
    std::vector<std::vector<QLineEdit*>> addresses = CheckedAddresses();
    std::vector<QLineEdit*> trigger{editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD};
    // The trigger IP is optional only as a whole. With all four parts empty it is not checked; as
    // soon as one has text, all four must be valid.
    const bool noTriggerIp = std::all_of(trigger.begin(), trigger.end(), [](QLineEdit* e) { return e->text().isEmpty(); });
    if (!noTriggerIp)
        addresses.push_back(trigger);
    for (const auto& address : addresses) {
        // Stops at the first bad part, so the user gets one message, with the cursor in the part
        // it is about.
        for (QLineEdit* part : address) {
            if (link::ParseIpv4Part(part->text()))
                continue;
            // Written modulo 256, or not at all, a bad part would give the
            // camera an address nobody typed.
            message(this, GetLangString(29), GetLangString(368));
            part->clear();
            part->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmKestroSetup::CheckNumbers()
{
    // Always returns false, so a check can show its message, empty the edit and fail in one return
    // statement.
    const auto refuse = [this](QLineEdit* edit, const QString& text) {
        message(this, text, GetLangString(368));
        edit->clear();
        edit->setFocus();
        return false;
    };
    if (!NumberIn(editTime->text(), 0, 255))
        return refuse(editTime, "The trigger-output duration must be a whole number of seconds from 0 to 255.");
    if (!NumberIn(editPort->text(), 1, 65535))
        return refuse(editPort, "The camera port must be a whole number from 1 to 65535.");
    return true;
}

bool TfrmKestroSetup::CheckInputs()
{
    // Later checks run only if the earlier ones pass, so a bad address is reported before a bad
    // number, and the passwords come last.
    return CheckAddressParts() && CheckNumbers() && CheckPasswordPairs();
}

void TfrmKestroSetup::btnUpdateClick()
{
    if (!BeginUpdateChain())
        return;
    // The mail server name has to be resolved before the mail block can be built, so sending is
    // left to the callback. Without mail the update starts directly with the trigger commands.
    if (HasMail())
        LookUpMailServer(editMailServer, [this] { SendMailSettings(); });
    else
        StartTriggerSettingsWrite();
}

void TfrmKestroSetup::SendMailSettings()
{
    Datagram d = link::BuildMailWriteRequest(link::SupervisorPassword, link::MailSettingsRecord::ShortSize);
    link::MailSettingsRecord record;
    record.mailOn = cboxeMail->isChecked();
    // No mail server read and none typed: no address either.
    record.serverAddress = MailServerAddress.isEmpty() ? link::Address{} : StringToIp(MailServerAddress);
    record.from = editFrom->text();
    record.to = editTo->text();
    // The name comes from the shared member, not from the edit, and goes out with the shared
    // address, so the two are written as a pair.
    record.serverName = MailServerName;
    record.encode(d);
    // Set after encode, so this last byte of the short block is zero whatever encode left there.
    d[link::MailSettingsRecord::ShortSize - 1] = 0;
    MailSettingsSent();
    Await(link::Kind::MailReply, {link::Mail::WrittenCode});
    Send(d);
    StartWaitTimer();
}

void TfrmKestroSetup::StartTriggerSettingsWrite()
{
    // Entered from the update button on a camera without mail and from the mail write's answer
    // otherwise. Only the first switch is sent here; HandleStatusReply sends the others as the
    // replies come in.
    SendOnOffCommand(link::Cmd::MotionDetection, cboxMotionDetect->isChecked());
    ChainBusy = true;
    sbSetup->showMessage(GetLangString(205));
    btnUpdate->setEnabled(false);
    TriggerSettingsStarted();
}

void TfrmKestroSetup::TriggerSettingsStarted()
{
    StartWaitTimer();
}

void TfrmKestroSetup::SendOnOffCommand(uint8_t sub, bool on)
{
    // Each switch is answered by its own state reply.
    const uint8_t answer = sub == link::Cmd::MotionDetection ? link::CmdReply::MotionState
                           : sub == link::Cmd::TriggerInput  ? link::CmdReply::TriggerInputState
                                                             : link::CmdReply::TriggerOutputState;
    Await(link::Kind::CommandReply, {answer});
    Send(link::BuildCommandRequest(sub, {.b = uint8_t(on ? 1 : 0), .password = link::SupervisorPassword}));
}

void TfrmKestroSetup::SendSensitivity()
{
    Await(link::Kind::CommandReply, {link::CmdReply::MotionSensitivity});
    // A level must be chosen, as the optional is read without a test; HandleStatusReply checks
    // this before it calls.
    Send(link::BuildMotionSensitivityRequest(*SensitivityLevel(), link::SupervisorPassword));
}

void TfrmKestroSetup::SendTriggerOutTime()
{
    // The text is read again at this point, since the edit can be changed while the earlier
    // commands are being answered. The range of 0 to 255 makes the narrowing to one byte exact.
    const auto seconds = NumberIn(editTime->text(), 0, 255);
    if (!seconds) {
        // Changed since Update checked it.
        CheckNumbers();
        EndChain(QString());
        return;
    }
    Await(link::Kind::CommandReply, {link::CmdReply::TriggerOutputDuration});
    Send(link::BuildTriggerOutputDurationRequest(static_cast<uint8_t>(*seconds), link::SupervisorPassword));
}

void TfrmKestroSetup::TriggerSettingsDone()
{
    // The plain dialog goes on with the info server; a variant can put another step here.
    RegisterWithInfoServer();
}

void TfrmKestroSetup::RegistrationFailed(int text)
{
    m_helloPending = false;
    message(this, GetLangString(text), GetLangString(368));
    cbInfoServer->setEditText("0.0.0.0");
    cbInfoServer->setFocus();
    EndChain(QString());
}

void TfrmKestroSetup::RegisterWithInfoServer()
{
    sbSetup->clearMessage();
    btnRead->setEnabled(false);
    // Results of an earlier registration are cleared first. An empty name later tells
    // HandleInfoServerReply that the server was given as an address.
    m_registeredName.clear();
    m_helloPending = false;
    QString text = cbInfoServer->currentText().trimmed();
    if (text.isEmpty())
        text = "0.0.0.0";
    // Without a server there is nobody to greet: the zero address is recorded for the network
    // write, which follows at once.
    if (text == "0.0.0.0") {
        m_registeredAddress = "0.0.0.0";
        SendCameraSettings();
        return;
    }
    if (const std::optional<uint32_t> dotted = link::ParseIpv4(link::HostNames::Clean(text))) {
        // Rebuilt from the parsed number, so the hello, the list entry and the network write all
        // use one spelling of the address.
        m_registeredAddress = link::Ipv4Text(*dotted);
        SendHello();
        return;
    }
    const QString name = HostNameOf(text);
    AwaitHostName(name, [this, name](std::optional<uint32_t> address) {
        if (!address) {
            RegistrationFailed(49);
            return;
        }
        // Name and address are stored only once the lookup has succeeded, and before SendHello,
        // which takes its destination from the stored address.
        m_registeredName = name;
        m_registeredAddress = link::Ipv4Text(*address);
        SendHello();
    });
}

void TfrmKestroSetup::SendHello()
{
    // The hello leaves through the dialog's own socket, so the answer comes
    // back to it.
    if (!udpSetup->Send(InfoServerEndpoint(), link::BuildInfoServerHello())) {
        RegistrationFailed(50);
        return;
    }
    // Set only after a successful send. From here AcceptsSender lets a directory reply from this
    // server through, and HandleInfoServerReply clears the flag again.
    m_helloPending = true;
    Await(link::Kind::DirectoryReply, {}, {{2, link::kHelloSub}});
    StartWaitTimer();
}

link::CameraEndpoint TfrmKestroSetup::InfoServerEndpoint() const
{
    // Built from the stored address each time, so the hello's destination and the sender check
    // cannot differ.
    return link::CameraEndpoint(m_registeredAddress, link::InfoServerPort());
}

bool TfrmKestroSetup::AcceptsSender(const QString& fromIp, int port, std::span<const uint8_t> datagram) const
{
    // The hello's answer counts only from the server it went to: anyone
    // else could otherwise push the camera's write on, or put a name of
    // its choice into the list file.
    if (datagram.size() > 1 && datagram[1] == link::Kind::DirectoryReply)
        return m_helloPending && link::CameraEndpoint(fromIp, port) == InfoServerEndpoint();
    return SetupDialogBase::AcceptsSender(fromIp, port, datagram);
}

void TfrmKestroSetup::HandleInfoServerReply(const Datagram& reply)
{
    if (!m_helloPending || !link::IsHelloAcknowledgement(reply))
        return;
    // Cleared before going on, so a repeated acknowledgement cannot start the network write twice.
    m_helloPending = false;
    sbSetup->showMessage(GetLangString(57));
    WaitCount = 10;
    // A server that was looked up is listed by its host name, one typed as an address by its
    // dotted text. It enters the list only after it has answered, and only if it is not there yet.
    const QString entry = m_registeredName.isEmpty() ? m_registeredAddress : m_registeredName;
    if (!InfoServers().lines().contains(entry)) {
        // Clearing the box also loses its text, so the text is saved and put back. Index -1 keeps
        // the first item from being selected by the refill.
        const QString shown = cbInfoServer->currentText();
        InfoServers().append(entry);
        cbInfoServer->clear();
        cbInfoServer->addItems(InfoServers().lines());
        cbInfoServer->setCurrentIndex(-1);
        cbInfoServer->setEditText(shown);
    }
    SendCameraSettings();
}

void TfrmKestroSetup::FillNetworkWrite(link::NetworkSettingsRecord& record)
{
    // Counterpart of ShowNetworkRead, which takes the info server's address from the same field. A
    // variant overrides both to use the field differently.
    record.dns = StringToIp(m_registeredAddress);
}

void TfrmKestroSetup::SendCameraSettings()
{
    // The edits stay usable while the chain runs: check again what goes out.
    if (!CheckAddressParts() || !CheckNumbers() || !CheckPasswordPairs()) {
        EndChain(QString());
        return;
    }
    // The record is encoded over a prepared base block, and the framing for the write is put on
    // after that.
    Datagram d = NetworkWriteBase();
    link::NetworkSettingsRecord record;
    record.cameraIp = StringToIp(JoinedAddress({editIPA, editIPB, editIPC, editIPD}));
    record.subnetMask = StringToIp(JoinedAddress({editSubnetA, editSubnetB, editSubnetC, editSubnetD}));
    record.gateway = StringToIp(JoinedAddress({editGatewayA, editGatewayB, editGatewayC, editGatewayD}));
    record.triggerIp = TriggerIpFromText(JoinedAddress({editTriggerIPA, editTriggerIPB, editTriggerIPC, editTriggerIPD}));
    TakeNewPasswords(record);
    record.publisherName = editPublisherName->text();
    record.cameraName = editCameraName->text();
    // The conversion cannot fail or overflow, because CheckNumbers has just limited the port to 1
    // to 65535, which fits 16 bits.
    record.port = static_cast<uint16_t>(common::StrToInt(editPort->text()));
    record.category = CategoryToSend();
    FillNetworkWrite(record);
    record.encode(d);
    link::WriteFraming(d, static_cast<uint8_t>(link::Block::PadFlag | 4), link::Kind::SetupRequest,
                       link::Setup::WriteNetwork);
    // A password refusal is an expected answer too; HandleSetupReply then offers a retry instead
    // of letting the step time out.
    Await(link::Kind::SetupReply, {link::SetupReplyCode::NetworkWritten, link::SetupReplyCode::NetworkPassword});
    Send(d);
    // The write's answer is waited for like every other step: a silent
    // camera must not leave the dialog busy for good.
    timerWait->start();
}

void TfrmKestroSetup::EndActivity()
{
    // Lookups still under way are dropped with the dialog.
    CancelLookups();
    m_helloPending = false;
}

}  // namespace viewer::setup
