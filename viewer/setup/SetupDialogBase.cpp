/*
 * Runs a dialog's UDP exchange with one camera and moves values between its edits and the records
 * sent. Send remembers the last request of each kind, and an arriving datagram passes the sender
 * check, the routed kinds and the awaited replies before it is kept and handed to its handler.
 * Update work lies between BeginUpdateChain, which sets ChainBusy, and EndChain, which clears it
 * and turns the buttons back on; the wait timer and closing end it too. A host name lookup can
 * suspend the chain, and FormClose may then end it although the chain is busy.
 */
#include "viewer/setup/SetupDialogBase.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "common/CategoryList.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Paths.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/HostNames.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/setup/InfoServerList.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupFields.h"

namespace viewer::setup {

using link::Datagram;

namespace {

// Counted down once per timerWait interval of 1000 ms, so a chain waits about ten seconds.
constexpr int kWaitTicks = 10;
constexpr size_t kPasswordWidth = 8;

LimitedEdit* passwordEdit(QWidget* parent, const QString& name)
{
    auto* edit = new LimitedEdit(parent, static_cast<int>(kPasswordWidth));
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void messageBox(QWidget* parent, const QString& text, const QString& title)
{
    platform::interaction().messageBox(parent, text, title, platform::Buttons::Ok,
                                       platform::Icon::Warning);
}

}  // namespace

SetupDialogBase::SetupDialogBase(QWidget* owner, Options options)
    : QDialog(owner), m_options(std::move(options)),
      m_hosts(common::InfoServerHosts::load(platform::programFile("DATA\\Kestro.ini")))
{
    udpSetup = new link::CameraSocket(this);
    timerWait = new QTimer(this);
    timerWait->setInterval(1000);
    sbSetup = new QStatusBar(this);
    sbSetup->setObjectName("sbSetup");
    sbSetup->setSizeGripEnabled(false);
    btnRead = new QPushButton("&Read", this);
    btnRead->setObjectName("btnRead");
    btnUpdate = new QPushButton("&Update", this);
    btnUpdate->setObjectName("btnUpdate");
    btnExit = new QPushButton("&Exit", this);
    btnExit->setObjectName("btnExit");
    cbInfoServer = new QComboBox(this);
    cbInfoServer->setObjectName("cbInfoServer");
    cbInfoServer->setEditable(true);
    cbCategory = new QComboBox(this);
    cbCategory->setObjectName("cbCategory");
    cbCategory->addItems(common::CategoryNames());
    // No category is chosen until ShowCategory runs or the user picks one; CategoryToSend handles
    // the empty box.
    cbCategory->setCurrentIndex(-1);
    editPublicPW = passwordEdit(this, "editPublicPW");
    editConfirmPublicPW = passwordEdit(this, "editConfirmPublicPW");
    editSupervisorPW = passwordEdit(this, "editSupervisorPW");
    editConfirmSupervisorPW = passwordEdit(this, "editConfirmSupervisorPW");

    connect(udpSetup, &platform::UdpSocket::dataReceived, this, &SetupDialogBase::udpSetupDataReceived);
    connect(timerWait, &QTimer::timeout, this, &SetupDialogBase::timerWaitTimer);
    connect(btnExit, &QPushButton::clicked, this, platform::guarded([this] { reject(); }));

    m_camera = link::CameraEndpoint(link::CameraHost, link::CameraPort);
    // A failed bind is reported, but the dialog is still built.
    if (!udpSetup->setLocalPort(m_options.localPort))
        messageBox(this, udpSetup->bindError(), GetLangString(368));

    m_infoServers = std::make_unique<InfoServerList>(InfoServerList::defaultPath(), m_hosts.host2);
    cbInfoServer->addItems(m_infoServers->lines());
    cbInfoServer->setCurrentIndex(-1);
}

SetupDialogBase::~SetupDialogBase()
{
    // Must run while btnExit still exists, since ending a pending lookup restores that button's
    // state as well as the cursor.
    StopAwaitingHostName();
}

QString SetupDialogBase::GetLangString(int number) const
{
    return m_lang.GetLangString(number);
}

InfoServerList& SetupDialogBase::InfoServers()
{
    return *m_infoServers;
}

// ---- Receiving ----

void SetupDialogBase::udpSetupDataReceived(int byteCount, const QString& fromIp, int port)
{
    // A longer datagram is no camera's: left unread, it is dropped.
    if (byteCount < 0 || static_cast<size_t>(byteCount) > PacketBuffer.size())
        return;
    const size_t length = udpSetup->readBuffer(PacketBuffer.data(), PacketBuffer.size());
    // The span covers just the bytes read now, so leftovers of an earlier, longer datagram in
    // PacketBuffer are not seen.
    const std::span<const uint8_t> datagram(PacketBuffer.data(), length);
    if (!AcceptsSender(fromIp, port, datagram))
        return;
    DispatchReply(datagram);
}

bool SetupDialogBase::AcceptsSender(const QString& fromIp, int port, std::span<const uint8_t>) const
{
    // Only the camera the dialog talks to may fill its edits: whatever the
    // next Update writes into the camera comes from them.
    return link::CameraEndpoint(fromIp, port) == m_camera;
}

// Returns false when the datagram is not a whole block packet. A well-formed packet that is not
// routed or not awaited is ignored, yet still gives true.
bool SetupDialogBase::DispatchReply(std::span<const uint8_t> datagram)
{
    if (!link::IsWholeBlockPacket(datagram))
        return false;
    const Datagram reply(datagram.begin(), datagram.end());
    const uint8_t kind = reply[1];
    // Checked ahead of m_awaited, so a reply of an unrouted kind does not touch what is being
    // awaited.
    if (!m_options.routedKinds.contains(kind))
        return true;
    if (!m_awaited.Take(reply))
        return true;
    // Kept before the handler runs, so a handler that builds the next write from NetworkWriteBase
    // or GprsWriteBase already gets this reply's bytes.
    KeepReply(reply);
    switch (kind) {
    case link::Kind::SetupReply: HandleSetupReply(reply); break;
    case link::Kind::CommandReply: HandleStatusReply(reply); break;
    case link::Kind::MailReply: HandleMailReply(reply); break;
    case link::Kind::GprsReply: HandleGprsReply(reply); break;
    case link::Kind::DirectoryReply: HandleInfoServerReply(reply); break;
    default: break;
    }
    return true;
}

void SetupDialogBase::KeepReply(const Datagram& reply)
{
    const uint8_t kind = reply[1];
    const uint8_t code = reply[3];
    // The size check matters later: NetworkWriteBase copies from the kept reply without checking
    // its length again. The GPRS reply below follows the same rule.
    if (kind == link::Kind::SetupReply && code == link::SetupReplyCode::Network &&
        reply.size() >= link::NetworkSettingsRecord::Size)
        m_lastNetworkReply = reply;
    if (kind == link::Kind::GprsReply && code == link::Gprs::DataCode &&
        reply.size() >= link::GprsSettingsRecord::Size)
        m_lastGprsReply = reply;
    // The camera took a network write: its new passwords are the ones in
    // force from now on, also when a password prompt replaced the
    // supervisor password between the write and this answer.
    if (kind == link::Kind::SetupReply && code == link::SetupReplyCode::NetworkWritten) {
        // The new passwords are read back from the request that was sent, not from the answer.
        // Since one request is remembered per kind, byte 2 has to confirm that the latest setup
        // request was the network write.
        const Datagram* write = LastSent(link::Kind::SetupRequest);
        if (write && (*write)[2] == link::Setup::WriteNetwork) {
            const auto record = link::NetworkSettingsRecord::decode(*write);
            if (record.publicPassword && record.supervisorPassword)
                link::AdoptCameraPasswords(m_camera, *record.publicPassword, *record.supervisorPassword);
        }
    }
}

// ---- Sending and chains ----

void SetupDialogBase::SetCameraPort(int port)
{
    link::CameraEndpoint moved(m_camera.Host(), port);
    // The new endpoint is built from host and port alone, so an address already known for the host
    // is carried over. Send and AcceptsSender both read m_camera and so move to the new port
    // together.
    if (const std::optional<uint32_t> address = m_camera.Address())
        moved = moved.WithAddress(*address);
    m_camera = moved;
    // The same camera at its new port: the passwords it now wants are still
    // its own.
    link::CameraPasswords::Grant(m_camera, link::PublicPassword);
    link::CameraPasswords::Grant(m_camera, link::SupervisorPassword);
}

void SetupDialogBase::GrantToCamera(const QString& text, size_t width) const
{
    // Characters beyond `width` are cut off: with width 8, "abcdefghij" grants "abcdefgh". The
    // byte array is a named local because the span below points into it.
    const QByteArray bytes = text.toLatin1().left(static_cast<qsizetype>(width));
    link::CameraPasswords::Grant(
        m_camera, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
}

void SetupDialogBase::Send(const Datagram& request)
{
    // Byte 1 is the request's kind and the key under which it is remembered; a shorter request is
    // dropped without a message.
    if (request.size() < 2)
        return;
    // Replaces the previous request of this kind. PasswordRetry resends from here, and KeepReply
    // looks here for the passwords of a network write.
    m_lastSent[request[1]] = request;
    udpSetup->Send(m_camera, request);
}

void SetupDialogBase::Await(uint8_t kind, std::initializer_list<uint8_t> codes,
                            std::initializer_list<std::pair<size_t, uint8_t>> match)
{
    m_awaited.Await(kind, codes, match);
}

void SetupDialogBase::AwaitAgain()
{
    m_awaited.AwaitAgain();
}

const Datagram* SetupDialogBase::LastSent(uint8_t kind) const
{
    const auto it = m_lastSent.find(kind);
    return it == m_lastSent.end() ? nullptr : &it->second;
}

bool SetupDialogBase::BeginUpdateChain(bool keepButtons)
{
    // Rejected inputs leave the buttons and ChainBusy as they were, so the caller can simply
    // return. After a true result, EndChain has to run at some point to release the dialog.
    if (!CheckInputs())
        return false;
    ChainBusy = true;
    if (!keepButtons) {
        btnUpdate->setEnabled(false);
        btnExit->setEnabled(false);
        btnRead->setEnabled(false);
    }
    return true;
}

void SetupDialogBase::StartWaitTimer()
{
    // Starting a running QTimer restarts its interval, so calling this again at a later step gives
    // that step the full count.
    WaitCount = kWaitTicks;
    timerWait->start();
}

// Turns on all three buttons whether or not BeginUpdateChain turned them off, and is also used for
// timeouts, failed lookups and closing. Callers with nothing new to say pass the current status
// text, so it stays in place.
void SetupDialogBase::EndChain(const QString& text)
{
    timerWait->stop();
    btnUpdate->setEnabled(true);
    btnRead->setEnabled(true);
    btnExit->setEnabled(true);
    ChainBusy = false;
    sbSetup->showMessage(text);
}

void SetupDialogBase::timerWaitTimer()
{
    // From 10, the first nine ticks show 9 down to 1; the tenth reaches 0 and ends the chain.
    --WaitCount;
    if (WaitCount > 0) {
        sbSetup->showMessage(GetLangString(220) + QString::number(WaitCount) + GetLangString(23));
        return;
    }
    // The chain itself goes on: an answer that comes later is still handled.
    EndChain(GetLangString(52));
    WaitCount = kWaitTicks;
}

Datagram SetupDialogBase::NetworkWriteBase() const
{
    // Bytes 12 to 126 come from the last network reply, so whatever the caller does not overwrite
    // goes back to the camera as it was read. The first 12 bytes stay zero for the caller to fill;
    // without a reply the whole datagram is zero.
    Datagram d(link::NetworkSettingsRecord::Size, 0);
    if (m_lastNetworkReply)
        std::copy(m_lastNetworkReply->begin() + 12, m_lastNetworkReply->begin() + 127, d.begin() + 12);
    return d;
}

Datagram SetupDialogBase::GprsWriteBase() const
{
    // Same scheme as NetworkWriteBase, with the last GPRS data reply as the source.
    Datagram d(link::GprsSettingsRecord::Size, 0);
    if (m_lastGprsReply)
        std::copy(m_lastGprsReply->begin() + 12, m_lastGprsReply->begin() + 127, d.begin() + 12);
    return d;
}

// ---- Password retry ----

bool SetupDialogBase::PasswordRetry(uint8_t requestKind)
{
    link::MainWindowServices* services = link::formServer;
    if (services == nullptr || services->PasswordPromptVisible())
        return false;
    const std::optional<QString> entry = services->ShowPasswordPrompt(m_camera);
    if (!entry)
        return false;
    // Changes the shared password, so later requests built from it use the new entry too, not just
    // the repeated one.
    link::SupervisorPassword = link::PasswordFromText(*entry);
    const Datagram* refused = LastSent(requestKind);
    if (refused == nullptr)
        return true;
    Datagram again = *refused;
    // 32-byte commands carry the password at 7, the longer requests at 4.
    const size_t at = again.size() == link::kBlockSize ? 7 : 4;
    std::copy(link::SupervisorPassword.begin(), link::SupervisorPassword.end(), again.begin() + at);
    // Send stores the corrected copy as the last request, so another retry starts from that one.
    Send(again);
    return true;
}

// ---- Closing ----

bool SetupDialogBase::FormClose()
{
    // While the chain waits for a host name, nothing of its next step is on
    // its way to the camera: closing ends the chain there.
    const bool waitingForName = AwaitingHostName();
    if (m_options.refuseCloseWhileBusy && ChainBusy && !waitingForName) {
        CloseWarning();
        return false;
    }
    // Everything ends before anything is said: a name, a reply or a tick
    // that comes while the warning is open finds nothing to move on.
    StopAwaitingHostName();
    StopAwaiting();
    EndActivity();
    // Runs after the lookup is stopped: stopping puts Exit back to its state before the wait,
    // which may be off, and EndChain then turns it on.
    if (ChainBusy)
        EndChain(sbSetup->currentMessage());
    timerWait->stop();
    udpSetup->close();
    CloseWarning();
    return true;
}

// Exit and closing the window both come through here, so FormClose decides for each of them.
void SetupDialogBase::reject()
{
    if (!FormClose())
        return;
    QDialog::reject();
}

void SetupDialogBase::closeEvent(QCloseEvent* event)
{
    // QDialog turns a close of a visible dialog into reject(), which holds
    // the rule; a hidden one has nothing left to refuse.
    if (!isVisible()) {
        event->accept();
        return;
    }
    reject();
    // Still being visible after reject() is the sign that FormClose refused.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

// ---- Fields ----

QStringList SetupDialogBase::RegionNames() const
{
    QStringList names;
    // Region names are consecutive language texts: with regionHosts at 3 they are 370, 371 and
    // 372.
    for (int n = 0; n < m_options.regionHosts; ++n)
        names << GetLangString(370 + n);
    return names;
}

void SetupDialogBase::ShowInfoServer(const QString& field)
{
    // Gets the same hosts and region names as InfoServerToSend, so the text shown here is read
    // back against the same tables.
    cbInfoServer->setEditText(ShownInfoServer(field, m_hosts, RegionNames(), m_options.regionHosts));
}

QString SetupDialogBase::InfoServerToSend() const
{
    return setup::InfoServerToSend(cbInfoServer->currentText(), m_hosts, RegionNames(),
                                   m_options.regionHosts);
}

void SetupDialogBase::ShowCategory(std::optional<uint16_t> index)
{
    // The index is kept even when it lies outside the list and the box is left empty.
    // CategoryToSend then writes the same index back unless the user chooses an item.
    m_readCategory = index;
    cbCategory->setCurrentIndex(index && *index < common::kCategoryCount ? *index : -1);
}

uint16_t SetupDialogBase::CategoryToSend() const
{
    // A chosen item wins, then the index last read; 0xFFFF goes out when there is neither.
    if (cbCategory->currentIndex() >= 0)
        return static_cast<uint16_t>(cbCategory->currentIndex());
    return m_readCategory.value_or(0xFFFF);
}

void SetupDialogBase::ShowPasswords(const link::NetworkSettingsRecord& record)
{
    if (record.publicPassword) {
        editPublicPW->setText(link::PasswordText(*record.publicPassword));
        // The confirmation is filled as well, so an untouched password passes CheckPasswordPairs
        // without being retyped. A password missing from the record leaves its two edits alone.
        editConfirmPublicPW->setText(editPublicPW->text());
    }
    if (record.supervisorPassword) {
        editSupervisorPW->setText(link::PasswordText(*record.supervisorPassword));
        editConfirmSupervisorPW->setText(editSupervisorPW->text());
    }
}

bool SetupDialogBase::CheckPasswordPairs()
{
    const auto mismatch = [this](QLineEdit* edit, QLineEdit* confirm, int text) {
        if (edit->text() == confirm->text())
            return false;
        messageBox(this, GetLangString(text), GetLangString(369));
        edit->clear();
        confirm->clear();
        edit->setFocus();
        return true;
    };
    // The supervisor pair is checked first and a mismatch ends the check, so one call shows at
    // most one message.
    if (mismatch(editSupervisorPW, editConfirmSupervisorPW, 53))
        return false;
    return !mismatch(editPublicPW, editConfirmPublicPW, 54);
}

void SetupDialogBase::TakeNewPasswords(link::NetworkSettingsRecord& record)
{
    // Taken before the adoption below: the record needs the password the camera still expects,
    // while the two lines after the adoption read the new ones.
    record.passwordInForce = link::SupervisorPassword;
    link::AdoptCameraPasswords(m_camera, link::PasswordFromText(editPublicPW->text()),
                               link::PasswordFromText(editSupervisorPW->text()));
    record.publicPassword = link::PublicPassword;
    record.supervisorPassword = link::SupervisorPassword;
}

void SetupDialogBase::LookUpMailServer(QLineEdit* edit, std::function<void()> then)
{
    // Pasted texts bring blanks along; they are no part of a host.
    if (edit->text() != edit->text().trimmed())
        edit->setText(edit->text().trimmed());
    const QString text = edit->text();
    if (text == MailServerName || text == MailServerAddress) {
        then();
        return;
    }
    // Captures the text and `then` by value, because the lookup may answer after this method has
    // returned.
    const auto take = [this, text, then](uint32_t address) {
        MailServerAddress = link::Ipv4Text(address);
        MailServerName = text;
        then();
    };
    if (const std::optional<uint32_t> address = link::ParseIpv4(link::HostNames::Clean(text))) {
        take(*address);
        return;
    }
    AwaitHostName(text, [this, edit, take](std::optional<uint32_t> address) {
        if (address) {
            take(*address);
            return;
        }
        messageBox(this, GetLangString(218), GetLangString(368));
        edit->clear();
        edit->setFocus();
        EndChain(sbSetup->currentMessage());
    });
}

void SetupDialogBase::AwaitHostName(const QString& name, std::function<void(std::optional<uint32_t>)> done)
{
    // One lookup at a time: an earlier wait is dropped and its `done` is not called. This also
    // restores Exit's state before it is saved again below.
    StopAwaitingHostName();
    // Serves as the lookup's context object; deleting it is how StopAwaitingHostName calls the
    // lookup off.
    m_hostNameWait = new QObject(this);
    // The chain's controls stay off, so no second chain starts. Exit is the
    // way out of a slow name server: nothing waits at the camera yet.
    btnUpdate->setEnabled(false);
    btnRead->setEnabled(false);
    m_exitEnabledBeforeWait = btnExit->isEnabled();
    btnExit->setEnabled(true);
    platform::SetHourglassCursor();
    link::HostNames::LookUp(name, m_hostNameWait, [this, done = std::move(done)](std::optional<uint32_t> address) {
        // The wait ends before `done` runs, so `done` may start another lookup, and a message it
        // shows appears with the normal cursor.
        StopAwaitingHostName();
        done(address);
    });
}

void SetupDialogBase::StopAwaitingHostName()
{
    // Without a pending wait nothing happens, so callers need not check first.
    if (m_hostNameWait == nullptr)
        return;
    delete m_hostNameWait;
    m_hostNameWait = nullptr;
    // Update and Read are not restored here; they stay off until EndChain, since the chain may go
    // on.
    btnExit->setEnabled(m_exitEnabledBeforeWait);
    platform::SetNormalCursor();
}

// ---- Address edits ----

void SetupDialogBase::editIPExit(QLineEdit* edit)
{
    if (edit->text() != edit->text().trimmed()) {
        // Setting the trimmed text checks it again.
        edit->setText(edit->text().trimmed());
        return;
    }
    if (IsAddressPart(edit->text()))
        return;
    messageBox(this, GetLangString(29), GetLangString(368));
    edit->clear();
    edit->setFocus();
}

void SetupDialogBase::CheckOnChange(std::initializer_list<QLineEdit*> edits)
{
    // textChanged also fires for setText, so values filled in by ShowAddress are checked like
    // typed ones.
    for (QLineEdit* edit : edits)
        connect(edit, &QLineEdit::textChanged, this, platform::guarded([this, edit] { editIPExit(edit); }));
}

QString SetupDialogBase::JoinedAddress(std::initializer_list<const QLineEdit*> edits)
{
    QStringList parts;
    for (const QLineEdit* edit : edits)
        parts << edit->text();
    return parts.join('.');
}

void SetupDialogBase::ShowAddress(const link::Address& address, std::initializer_list<QLineEdit*> edits)
{
    const QStringList parts = IpToStrings(address);
    int i = 0;
    for (QLineEdit* edit : edits)
        edit->setText(parts.value(i++));
}

}  // namespace viewer::setup
