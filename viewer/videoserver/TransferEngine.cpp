/*
 * Exchanges settings between a dialog's controls and one server over UDP, making up for lost
 * datagrams by asking again. Read and Update clear a flag for each answer they need, send their
 * requests and start CheckGetTimer; each tick repeats what is still unanswered. A reply passes the
 * awaited lists, sets its flag and moves values through view_.Controls(). When Complete finds the
 * needed flags set, FinishTransfer closes the transfer, and after a network write it also has the
 * server apply it and waits for the restart. Too many ticks without progress end in TimeOut. The
 * restart wait and the password prompt let other events run, so both check that the engine still
 * exists afterwards.
 */
#include "viewer/videoserver/TransferEngine.h"

#include <algorithm>
#include <vector>

#include <QElapsedTimer>

#include "common/Convert.h"
#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::videoserver {

using namespace link;

namespace {

// Given to both the read and the write request, so the two mail frames agree in size.
constexpr size_t kMailLength = 256;
// The longest part of the mail login password that is granted to the server.
constexpr size_t kMailPasswordWidth = 16;

// Without a main window the firmware counts as current, and the video names are transferred.
bool earlyFirmware() { return formServer != nullptr && formServer->EarlyServerFirmware; }

// Which "No Signal" label a channel code shows (the inputs are wired in
// this order on the server).
int labelOfChannel(int code)
{
    // Codes are rotated against the labels: code 2 shows label 0, while code 0 shows label 2. Any
    // other code gives -1, which the caller must test before using it as an index.
    switch (code) {
    case 2: return 0;
    case 3: return 1;
    case 0: return 2;
    case 1: return 3;
    default: return -1;
    }
}

}  // namespace

// The server's address is taken from the globals once, here; requests and the sender check both
// use this server_ for the engine's whole life. The timer is only prepared, and Read or Update
// starts it.
TransferEngine::TransferEngine(TransferView& view, const FormContext& context, TransferTimings timings)
    : view_(view), context_(context), timings_(timings), server_(CameraHost, CameraPort)
{
    // Port 0 lets the system pick a free local port.
    udpSetup.setLocalPort(0);
    connect(&udpSetup, &link::CameraSocket::dataReceived, this, &TransferEngine::udpSetupDataReceived);
    CheckGetTimer.setInterval(timings_.tickMs);
    connect(&CheckGetTimer, &QTimer::timeout, this, &TransferEngine::CheckGetTimerTimer);
}

// An engine destroyed in mid-transfer would otherwise leave the hourglass on screen.
TransferEngine::~TransferEngine()
{
    if (busy_)
        platform::SetNormalCursor();
}

// Nothing in this engine clears stopped_ again: from here on sends are dropped, replies stay
// unread and the restart wait returns early. busy_ is left as it is, so the destructor still
// restores the cursor.
void TransferEngine::Stop()
{
    stopped_ = true;
    CheckGetTimer.stop();
    transferAwaits_.Clear();
    outputAwaits_.Clear();
}

// OutputsQueried is true when there is nothing to ask, so the next tick sends no output query. The
// timer and busy_ are not touched.
void TransferEngine::Reset()
{
    flags = Flags{};
    HandlingReply = 0;
    ApplyNeeded = false;
    OutputsQueried = true;
    TickCount = 0;
}

// busy_ is what makes Read and Update refuse a second transfer, so each StartBusy needs its
// EndBusy on every path that keeps the engine in use.
void TransferEngine::StartBusy()
{
    busy_ = true;
    platform::SetHourglassCursor();
}

void TransferEngine::EndBusy()
{
    busy_ = false;
    platform::SetNormalCursor();
}

void TransferEngine::SetProgress(int position, TransferView::BarColour colour)
{
    Progress = std::clamp(position, 0, ProgressMax);
    view_.ProgressChanged(Progress, ProgressMax, colour);
}

// One quarter per main answer: a read counts network, mail, status and video, an update counts
// mail, trigger, video and network. Without mail the bar reaches three quarters and FinishTransfer
// fills the rest. Clearing TickCount makes the time-out measure the silence since the last answer,
// not the whole transfer.
void TransferEngine::Advance()
{
    SetProgress(Progress + ProgressMax / 4);
    TickCount = 0;
}

// All reads go out at once and may be answered in any order; the ticks repeat just those whose
// flag is still false.
void TransferEngine::Read()
{
    if (busy_)
        return;
    StartBusy();
    SetProgress(0);
    flags.CameraSettingsRead = false;
    // A mail record that does not travel is not waited for.
    flags.MailSettingsRead = !context_.mailWanted();
    flags.StatusRead = false;
    flags.VideoSettingsRead = false;
    flags.MacAddressRead = false;
    // For the four-channel server this leaves one output query to the first tick; the Duskhare
    // camera never gets one.
    OutputsQueried = context_.duskhare();
    // With early firmware the flag keeps its value, so Complete does not wait for names that were
    // never requested.
    if (!earlyFirmware()) {
        flags.VideoNamesRead = false;
        RequestVideoNames();
    }
    // The dialogs ask in different orders: the Duskhare camera's mail comes
    // right after the names, the four-channel server's after the network.
    if (context_.duskhare())
        RequestMailSettings();
    RequestCameraSettings();
    if (!context_.duskhare())
        RequestMailSettings();
    RequestStatus();
    RequestVideoSettings();
    RequestMacAddress();
    TickCount = 0;
    CheckGetTimer.start();
}

// Returns false only when the input is refused. A call during a running transfer returns true
// without starting anything.
bool TransferEngine::Update()
{
    if (busy_)
        return true;
    VideoServerControls& c = view_.Controls();
    // Checked before StartBusy and before any datagram, so refused input leaves the server
    // untouched.
    if (const auto problem = CheckUpdateInput(c, context_)) {
        EndUpdateOnProblem(*problem);
        return false;
    }
    StartBusy();
    SetProgress(0);
    // Cleared here although the network record is not sent below: it goes last, from the timer,
    // once the video settings are acknowledged.
    flags.CameraSettingsWritten = false;
    flags.MailSettingsWritten = !context_.mailWanted();
    flags.TriggerSettingsWritten = false;
    flags.VideoSettingsWritten = false;
    if (c.macUnlocked)
        SendMacAddress();
    if (!earlyFirmware())
        SendVideoNames();
    SendMailSettings();
    SendTriggerSettings();
    SendVideoSettings();
    TickCount = 0;
    CheckGetTimer.start();
    return true;
}

// Reached both before a transfer starts and in the middle of one, hence the test of busy_. The
// timer is stopped before the message box opens, so no tick sends anything beneath it.
void TransferEngine::EndUpdateOnProblem(const InputProblem& problem)
{
    CheckGetTimer.stop();
    if (busy_)
        EndBusy();
    SetProgress(0);
    platform::messageBoxOnce(view_.ParentWidget(), view_.LangString(problem.text), view_.LangString(problem.title));
    // This changes the model only; ControlsChanged brings the emptied fields to the screen, and
    // the focus then goes to the first of them.
    ClearEdits(view_.Controls(), problem.clear);
    view_.ControlsChanged();
    if (!problem.clear.isEmpty())
        view_.FocusEdit(problem.clear.first());
}

// The MAC address flags are left out on purpose of the test: a server that does not answer those
// requests holds up no transfer.
bool TransferEngine::Complete() const
{
    const Flags& f = flags;
    return f.VideoNamesRead && f.VideoNamesWritten && f.CameraSettingsRead && f.CameraSettingsWritten &&
           f.MailSettingsRead && f.MailSettingsWritten && f.StatusRead && f.TriggerSettingsWritten &&
           f.VideoSettingsRead && f.VideoSettingsWritten;
}

void TransferEngine::CheckGetTimerTimer()
{
    // A handler may be showing a message box whose event loop lets the timer fire. Such a tick is
    // neither acted on nor counted.
    if (HandlingReply > 0)
        return;
    ++TickCount;
    if (!flags.VideoNamesRead)
        RequestVideoNames();
    if (!flags.CameraSettingsRead)
        RequestCameraSettings();
    if (!flags.MailSettingsRead)
        RequestMailSettings();
    if (!flags.StatusRead)
        RequestStatus();
    // Asked once per read and not repeated, since the flag is set whether or not an answer comes,
    // and even where there are no outputs to query.
    if (!OutputsQueried) {
        if (context_.variant == Variant::FourChannel && context_.gateway)
            RequestTriggerOutputs();
        OutputsQueried = true;
    }
    if (!flags.VideoSettingsRead)
        RequestVideoSettings();
    if (!flags.MacAddressRead)
        RequestMacAddress();
    if (!flags.VideoNamesWritten)
        SendVideoNames();
    if (!flags.MacAddressWritten && view_.Controls().macUnlocked)
        SendMacAddress();
    if (!flags.MailSettingsWritten)
        SendMailSettings();
    // Each write waits for the flag of the one before: mail, trigger, video, network. If the
    // trigger acknowledgement is lost, ticks repeat the trigger record alone and the network
    // record stays back. If both acknowledgements arrive before the first tick, that tick goes
    // straight on to the network record.
    if (!flags.TriggerSettingsWritten && flags.MailSettingsWritten)
        SendTriggerSettings();
    if (!flags.VideoSettingsWritten && flags.TriggerSettingsWritten)
        SendVideoSettings();
    // A false result means the input was refused and the transfer has already been ended there, so
    // neither the completion nor the time-out test may follow.
    if (!flags.CameraSettingsWritten && flags.VideoSettingsWritten && !SendCameraSettings())
        return;
    // A transfer that completes on its fourth tick has not timed out.
    if (Complete()) {
        FinishTransfer();
        return;
    }
    if (TickCount >= TimeOutTicks)
        TimeOut();
}

void TransferEngine::TimeOut()
{
    EndBusy();
    SetProgress(0);
    CheckGetTimer.stop();
    // What comes after the time-out is no answer to anything.
    transferAwaits_.Clear();
    TickCount = 0;
    // The MAC flags survive because that exchange does not count towards a transfer: a MAC write
    // still unanswered is taken up again by the ticks of the next one.
    const bool macRead = flags.MacAddressRead, macWritten = flags.MacAddressWritten;
    flags = Flags{};
    flags.MacAddressRead = macRead;
    flags.MacAddressWritten = macWritten;
    platform::showMessageOnce(view_.ParentWidget(), "Process Time Out!");
}

void TransferEngine::FinishTransfer()
{
    EndBusy();
    SetProgress(ProgressMax);
    CheckGetTimer.stop();
    // The reads that do not count (the MAC address) are not waited for
    // any more.
    transferAwaits_.Clear();
    // Set by SendCameraSettings alone, so a plain read ends here.
    if (!ApplyNeeded)
        return;
    // Sent without registering an awaited reply; the timed wait below takes the place of an
    // answer.
    SendToServer(BuildSetupRequest(Setup::Apply, SupervisorPassword, true));
    ApplyNeeded = false;

    // The server restarts: wait with the loop running, the bar filling in
    // ten steps, the first at once.
    QPointer<TransferEngine> self(this);
    // Busy again, because the loop below processes events and a click on Read or Update must be
    // refused while the server restarts.
    StartBusy();
    SetProgress(0, TransferView::BarColour::Restart);
    // With a wait of 30000 ms a step is 3000; after 7000 ms the loop has made three steps, at 0,
    // 3000 and 6000. The lower bound of 1 keeps a wait under 10 ms from giving a step of 0.
    const int step = std::max(1, timings_.restartWaitMs / 10);
    QElapsedTimer elapsed;
    elapsed.start();
    int steps = 0;
    while (!platform::terminating()) {
        // A wait that ran long (a busy machine) catches up on the steps it
        // passed: the bar always fills in its ten.
        while (steps < 10 && elapsed.elapsed() >= static_cast<qint64>(steps) * step) {
            ++steps;
            SetProgress(Progress + ProgressMax / 10, TransferView::BarColour::Restart);
        }
        if (elapsed.elapsed() >= timings_.restartWaitMs)
            break;
        // Slices of at most 20 ms, so that Stop or the engine's destruction is noticed soon.
        platform::pumpFor(std::min(step, 20));
        // self is tested first, since stopped_ is a member and cannot be read once the engine is
        // gone.
        if (!self || stopped_)
            return;
    }
    EndBusy();
    SetProgress(ProgressMax);
    view_.LockClockEdits();
    // The server now wants the passwords the acknowledged write gave it.
    if (networkWriteAcknowledged_ && writtenPasswords_)
        AdoptCameraPasswords(server_, writtenPasswords_->first, writtenPasswords_->second);
    // Dropped whether adopted or not, so the passwords of this write cannot be taken for those of
    // a later one.
    writtenPasswords_.reset();
    networkWriteAcknowledged_ = false;
}

// ---- Requests ----

Datagram TransferEngine::SetupFrame(uint8_t sub) const
{
    // Built at each call, so a repeated request carries the supervisor password as it stands now,
    // including one just entered at the prompt.
    Datagram d = BuildSetupRequest(sub, SupervisorPassword, true);
    if (sub == Setup::ReadNetwork || sub == Setup::ReadVideo || sub == Setup::ReadMac ||
        sub == Setup::ReadNames) {
        // These two bytes are set for the four reads named above; other requests keep what the
        // builder wrote.
        d[12] = 4;
        d[13] = 1;
    }
    return d;
}

// Every datagram of the engine leaves through here, which is what makes Stop effective for all of
// them.
void TransferEngine::SendToServer(std::span<const uint8_t> d)
{
    if (!stopped_)
        udpSetup.Send(server_, d);
}

void TransferEngine::SendAwaiting(std::span<const uint8_t> d, uint8_t kind, std::initializer_list<uint8_t> codes)
{
    // Registered before sending: DispatchReply throws away an answer nobody waits for.
    transferAwaits_.Await(kind, codes);
    SendToServer(d);
}

void TransferEngine::GrantToServer(const QString& text, size_t width) const
{
    // Cut to the width before granting: of a 20-character password with width 16, the first 16
    // characters are granted.
    const QByteArray bytes = text.toLatin1().left(static_cast<qsizetype>(width));
    CameraPasswords::Grant(server_,
                           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
}

// Two answers are possible, the record or a refusal of the password; both must be awaited, or the
// refusal would be dropped and the prompt never shown.
void TransferEngine::RequestCameraSettings()
{
    SendAwaiting(SetupFrame(Setup::ReadNetwork), Kind::SetupReply,
                 {SetupReplyCode::Network, SetupReplyCode::NetworkPassword});
}
void TransferEngine::RequestVideoNames()
{
    SendAwaiting(SetupFrame(Setup::ReadNames), Kind::SetupReply, {SetupReplyCode::Names});
}
void TransferEngine::RequestVideoSettings()
{
    SendAwaiting(SetupFrame(Setup::ReadVideo), Kind::SetupReply, {SetupReplyCode::Video, SetupReplyCode::VideoPassword});
}
void TransferEngine::RequestMacAddress()
{
    SendAwaiting(SetupFrame(Setup::ReadMac), Kind::SetupReply, {SetupReplyCode::Mac});
}
void TransferEngine::RequestStatus() { SendAwaiting(BuildStatusQuery(), Kind::CommandReply, {CmdReply::Status}); }
void TransferEngine::RequestTriggerOutputs()
{
    // Kept apart from the transfer's list, which FinishTransfer and TimeOut clear; an output's
    // answer is still accepted after a transfer has ended.
    outputAwaits_.Await(Kind::CommandReply, {CmdReply::TriggerOutputStates});
    SendToServer(BuildTriggerOutputStatesQuery());
}

void TransferEngine::RequestMailSettings()
{
    if (!context_.mailWanted())
        return;
    Datagram d = BuildMailReadRequest(kMailLength);
    // The mail read builder is not given the password, so it is copied in behind the first four
    // bytes.
    std::copy(SupervisorPassword.begin(), SupervisorPassword.end(), d.begin() + 4);
    SendAwaiting(d, Kind::MailReply, {Mail::DataCode});
}

bool TransferEngine::SendCameraSettings()
{
    VideoServerControls& c = view_.Controls();
    // Checked again because this runs on a later tick than Update, and the controls may have
    // changed in between.
    if (const auto problem = CheckUpdateInput(c, context_)) {
        EndUpdateOnProblem(*problem);
        return false;
    }
    // Makes FinishTransfer send the apply request once everything is acknowledged.
    ApplyNeeded = true;
    flags.CameraSettingsWritten = false;
    Datagram d = BuildSetupRequest(Setup::WriteNetwork, SupervisorPassword, true);
    WriteNetworkSettings(c, context_).encode(d);
    // Held back, not adopted yet: the server keeps asking for the old passwords until it has
    // restarted. A repeated send replaces the pair with what the controls then hold.
    writtenPasswords_ = std::pair{PasswordFromText(c.publicPw), PasswordFromText(c.supervisorPw)};
    // The passwords the user gave this server travel to it alone.
    CameraPasswords::Grant(server_, writtenPasswords_->first);
    CameraPasswords::Grant(server_, writtenPasswords_->second);
    // Each send needs an acknowledgement of its own before the new passwords may be adopted.
    networkWriteAcknowledged_ = false;
    SendAwaiting(d, Kind::SetupReply, {SetupReplyCode::NetworkWritten});
    return true;
}

void TransferEngine::SendVideoNames()
{
    // Cleared here and not in Update, so early firmware, for which Update skips this call, leaves
    // no name write outstanding.
    flags.VideoNamesWritten = false;
    Datagram d = BuildSetupRequest(Setup::WriteNames, SupervisorPassword, true);
    WriteVideoNames(view_.Controls(), context_).encode(d);
    SendAwaiting(d, Kind::SetupReply, {SetupReplyCode::NamesWritten});
}

void TransferEngine::SendMailSettings()
{
    // Set when built, so one Update sends one mail write.
    flags.MailSettingsWritten = true;
    // The flag is already true at this point, so a missing mail record does not block the trigger
    // write behind it.
    if (!context_.mailWanted())
        return;
    Datagram d = BuildMailWriteRequest(SupervisorPassword, kMailLength);
    const MailSettingsRecord mail = WriteMailSettings(view_.Controls());
    mail.encode(d);
    // The frame ends in a zero byte whatever the record put there.
    d[kMailLength - 1] = 0;
    GrantToServer(mail.loginPassword.value_or(QString()), kMailPasswordWidth);
    SendAwaiting(d, Kind::MailReply, {Mail::WrittenCode});
}

// Its acknowledgement does more than set the flag: HandleStatusReply then sends the schedule and
// clock.
void TransferEngine::SendTriggerSettings()
{
    flags.TriggerSettingsWritten = false;
    Datagram d = BuildRecordCommandRequest(Cmd::SecuritySettings, SupervisorPassword);
    WriteSecuritySettings(view_.Controls(), context_).encode(d);
    SendAwaiting(d, Kind::CommandReply, {CmdReply::SecuritySettings});
}

void TransferEngine::SendVideoSettings()
{
    flags.VideoSettingsWritten = false;
    Datagram d = BuildSetupRequest(Setup::WriteVideo, SupervisorPassword, true);
    WriteVideoSettings(view_.Controls(), context_).encode(d);
    SendAwaiting(d, Kind::SetupReply, {SetupReplyCode::VideoWritten});
}

// Ticks repeat this while it is unacknowledged and the MAC fields are unlocked, but only as long
// as a transfer keeps the timer running.
void TransferEngine::SendMacAddress()
{
    flags.MacAddressWritten = false;
    Datagram d = BuildSetupRequest(Setup::WriteMac, SupervisorPassword, true);
    WriteMacAddress(view_.Controls()).encode(d);
    SendAwaiting(d, Kind::SetupReply, {SetupReplyCode::MacWritten});
}

void TransferEngine::PressTriggerOutput(int output)
{
    VideoServerControls& c = view_.Controls();
    // Text that is no number counts as 0, and just the low byte is kept: 300 becomes 44.
    const auto seconds = static_cast<uint8_t>(common::TryStrToInt(c.triggerOutTime).value_or(0) & 0xFF);
    const bool gateway = context_.variant == Variant::FourChannel && context_.gateway;
    std::array<uint8_t, 4> states{};
    // A gateway is sent all four states together, so the pressed one is flipped in the model
    // first: with 1, 0, 0, 0, pressing output 2 sends 1, 0, 1, 0. An index outside 0 to 3 returns
    // before anything changes. The other variants have one output and ignore the index.
    if (gateway) {
        if (output < 0 || output > 3)
            return;
        c.outputStates[output] = !c.outputStates[output];
        for (int i = 0; i < 4; ++i)
            states[i] = c.outputStates[i] ? 1 : 0;
    } else {
        // The caption changes only when the server acknowledges.
        states[0] = c.triggerOutOn ? 0 : 1;
    }
    // The acknowledgement switches the caption once per press.
    outputAwaits_.Await(Kind::CommandReply, {CmdReply::TriggerOutputsAccepted});
    SendToServer(BuildTriggerOutputsRequest(seconds, states, SupervisorPassword));
    // The flipped state is shown at once, then the server is asked for the real ones, which
    // overwrite it when they arrive.
    if (gateway) {
        view_.ControlsChanged();
        RequestTriggerOutputs();
    }
}

// ---- Replies ----

void TransferEngine::udpSetupDataReceived(int byteCount, const QString& fromIp, int port)
{
    if (stopped_ || byteCount <= 0 || static_cast<size_t>(byteCount) > kMaxDatagram)
        return;  // unread, so dropped
    // Only the server the requests went to is listened to.
    if (server_.IsEmpty() || !(CameraEndpoint(fromIp, port) == server_))
        return;
    // Sized from the announced count, then cut to what was really read, so no handler sees
    // padding.
    std::vector<uint8_t> buffer(static_cast<size_t>(byteCount));
    const size_t got = udpSetup.readBuffer(buffer.data(), buffer.size());
    buffer.resize(got);
    // Handling a reply can open a box or close the dialog and so destroy the engine; the counter
    // may be touched afterwards only if self still stands.
    QPointer<TransferEngine> self(this);
    // A counter and not a flag, because a box opened by one reply lets the next one be handled
    // inside it.
    ++HandlingReply;
    try {
        DispatchReply(buffer);
    } catch (...) {
        // Without this an exception would leave the count above zero, and every later tick would
        // return at once.
        if (self)
            --HandlingReply;
        throw;
    }
    if (self)
        --HandlingReply;
}

void TransferEngine::DispatchReply(std::span<const uint8_t> d)
{
    // Comes before any byte is looked at, since the code below indexes d without testing its
    // length.
    if (!IsWholeBlockPacket(d))
        return;
    // The server's error and its channel answers come unasked; every other
    // reply is the answer a request waits for, taken once.
    const bool unasked = (d[1] == Kind::SetupReply && d[3] == SetupReplyCode::Failure) ||
                         (d[1] == Kind::CommandReply &&
                          (d[3] == CmdReply::ChannelLive || d[3] == CmdReply::ChannelNoSignal));
    // Unasked messages are tested first and use up no awaited entry. A duplicate of an answer
    // already taken normally finds no entry left and is dropped.
    if (!unasked && !transferAwaits_.Take(d) && !outputAwaits_.Take(d))
        return;
    switch (d[1]) {
    case Kind::SetupReply: HandleSetupReply(d); break;
    case Kind::CommandReply: HandleStatusReply(d); break;
    // A four-channel gateway has no use for mail settings, so a mail reply changes nothing there.
    case Kind::MailReply:
        if (!(context_.variant == Variant::FourChannel && context_.gateway))
            HandleMailReply(d);
        break;
    default: break;
    }
}

// A data reply sets its flag before its record is decoded, so a tick does not ask for it again,
// and ControlsChanged comes last, when the model is complete.
void TransferEngine::HandleSetupReply(std::span<const uint8_t> d)
{
    VideoServerControls& c = view_.Controls();
    switch (d[3]) {
    case SetupReplyCode::Network:
        flags.CameraSettingsRead = true;
        Advance();
        ReadNetworkSettings(d, c, context_);
        view_.ControlsChanged();
        break;
    case SetupReplyCode::NetworkPassword: PasswordRetry(Setup::ReadNetwork); break;
    case SetupReplyCode::VideoPassword: PasswordRetry(Setup::ReadVideo); break;
    case SetupReplyCode::NetworkWritten:
        flags.CameraSettingsWritten = true;
        // Kept beside the flag, because FinishTransfer must know that the server really confirmed
        // the new passwords.
        networkWriteAcknowledged_ = true;
        Advance();
        break;
    case SetupReplyCode::VideoWritten:
        flags.VideoSettingsWritten = true;
        Advance();
        break;
    // No flag changes: the write or read concerned stays outstanding and is repeated until it
    // succeeds or the ticks run out.
    case SetupReplyCode::Failure:
        platform::showMessageOnce(view_.ParentWidget(), "Vormis Erorr!");
        break;
    case SetupReplyCode::Video:
        flags.VideoSettingsRead = true;
        Advance();
        ReadVideoSettings(VideoSettingsRecord::decode(d), c, context_);
        view_.ControlsChanged();
        break;
    // Renews the time limit but does not call Advance: the bar's quarters belong to the answers
    // that count.
    case SetupReplyCode::MacWritten:
        flags.MacAddressWritten = true;
        TickCount = 0;
        break;
    case SetupReplyCode::Mac:
        flags.MacAddressRead = true;
        TickCount = 0;
        ReadMacAddress(MacAddressRecord::decode(d), c);
        view_.ControlsChanged();
        break;
    // Neither moves the bar nor renews the time limit, though Complete does wait for the names.
    case SetupReplyCode::NamesWritten: flags.VideoNamesWritten = true; break;
    case SetupReplyCode::Names:
        flags.VideoNamesRead = true;
        ReadVideoNames(VideoNamesRecord::decode(d), c, context_);
        view_.ControlsChanged();
        break;
    default: break;
    }
}

void TransferEngine::HandleMailReply(std::span<const uint8_t> d)
{
    switch (d[3]) {
    case Mail::WrittenCode:
        // Already set when the record was sent; what the acknowledgement adds is the progress
        // step.
        flags.MailSettingsWritten = true;
        Advance();
        break;
    case Mail::DataCode:
        flags.MailSettingsRead = true;
        Advance();
        ReadMailSettings(MailSettingsRecord::decode(d), view_.Controls());
        view_.ControlsChanged();
        break;
    default: break;
    }
}

void TransferEngine::HandleStatusReply(std::span<const uint8_t> d)
{
    VideoServerControls& c = view_.Controls();
    const bool fourChannel = context_.variant == Variant::FourChannel;
    switch (d[3]) {
    case CmdReply::Status: {
        flags.StatusRead = true;
        Advance();
        // Without a valid time in the reply, CameraTime keeps its earlier value.
        if (const auto camera = ReadStatus(StatusRecord::decode(d), c))
            CameraTime = *camera;
        PcTime = QDateTime::currentDateTime();
        // Positive when the PC is ahead: camera 10:00:00 and PC 10:00:45 give 45.
        ClockOffsetSeconds = CameraTime.isValid() ? CameraTime.secsTo(PcTime) : 0;
        view_.ControlsChanged();
        view_.StartPcClock();
        break;
    }
    case CmdReply::SecuritySettings: {
        flags.TriggerSettingsWritten = true;
        Advance();
        // The schedule and clock write goes out in the acknowledgement's own
        // bytes; 3 to 6, 29 and 30 keep what the server sent.
        std::array<uint8_t, ScheduleClockRecord::Size> w{};
        std::copy_n(d.begin(), w.size(), w.begin());
        ScheduleClockRecord record = WriteScheduleClock(c);
        record.password = SupervisorPassword;
        record.encode(w);
        // Done last, over the copied header, which turns the received reply into a request. It is
        // sent without an awaited answer or a flag, so it goes out once per acknowledged trigger
        // write and is not repeated.
        WriteFraming(w, Block::OneBlock, Kind::CommandRequest, Cmd::ScheduleClock);
        SendToServer(w);
        break;
    }
    case CmdReply::TriggerOutputsAccepted:
        // A gateway's state was already flipped when the button was pressed; flipping here too
        // would undo it.
        if (!(fourChannel && context_.gateway)) {
            c.triggerOutOn = !c.triggerOutOn;
            view_.ControlsChanged();
        }
        break;
    case CmdReply::ChannelLive:
        if (formServer != nullptr)
            formServer->SendLogin(server_.Host(), server_.Port());
        // Clears every label, not just one; channels still without a signal are marked again by
        // their own messages.
        c.noSignal = {};
        view_.ControlsChanged();
        break;
    case CmdReply::ChannelNoSignal: {
        // Single-channel cameras have label 0 alone, so the channel code is consulted only for
        // four channels.
        const int label = fourChannel ? labelOfChannel(c.channelCode) : 0;
        if (label >= 0) {
            c.noSignal[label] = true;
            view_.ControlsChanged();
        }
        break;
    }
    case CmdReply::TriggerOutputStates:
        if (fourChannel) {
            // Bytes 15 to 18 hold outputs 0 to 3, and only the value 1 counts as on. The
            // single-output field then follows output 0.
            for (int i = 0; i < 4; ++i)
                c.outputStates[i] = d[15 + i] == 1;
            c.triggerOutOn = c.outputStates[0];
            view_.ControlsChanged();
        }
        break;
    default: break;
    }
}

void TransferEngine::PasswordRetry(uint8_t sub)
{
    // A wrong password usually refuses the network and the video read alike; the second refusal
    // arrives while the prompt is open and is dropped. Its read is not lost, because its flag is
    // still false and the ticks repeat it with the new password.
    if (formServer == nullptr || formServer->PasswordPromptVisible())
        return;
    // Stopped while the user types, or the transfer would time out behind the prompt.
    CheckGetTimer.stop();
    QPointer<TransferEngine> self(this);
    const std::optional<QString> entry = formServer->ShowPasswordPrompt(server_);
    if (!self)
        return;
    // Cancelling closes the dialog, and the timer stays stopped.
    if (!entry) {
        view_.CloseDialog();
        return;
    }
    // Replaces the password for every later request of the engine, not just for the read that was
    // refused.
    SupervisorPassword = PasswordFromText(*entry);
    // The refused read, built anew: nothing of the refusal goes back.
    if (sub == Setup::ReadVideo)
        RequestVideoSettings();
    else
        RequestCameraSettings();
    CheckGetTimer.start();
}

}  // namespace viewer::videoserver
