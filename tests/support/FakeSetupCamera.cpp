/*
 * Plays the settings side of a camera on top of a FakeCamera: writes change one CameraSettings
 * record and reads encode it back. Each request reaches answer(), which picks the handler for its
 * kind with m_mutex held; deliver() then applies the faults a test has set, such as drops, forced
 * codes, delays, strays and copies. The handlers and passwordOk() rely on that lock and take none
 * themselves. FakeInfoServer, at the end, stands apart and answers directory requests with blank
 * replies.
 */
#include "tests/support/FakeSetupCamera.h"

#include <algorithm>
#include <thread>

using namespace viewer::link;

namespace testsupport {

namespace {

// A zeroed datagram with its framing, for the caller to fill. The first byte's block count is
// rounded down, so `length` should be a whole number of blocks.
Bytes framed(size_t length, uint8_t kind, uint8_t sub, uint8_t code)
{
    Bytes d(length, 0);
    WriteFraming(d, static_cast<uint8_t>(Block::PadFlag | (length / kBlockSize)), kind, sub, code);
    return d;
}

// The acknowledgements of the write steps, as strays: none of them answers
// a read, nor does any say that a password is wanted.
std::vector<Bytes> strayAcknowledgements()
{
    std::vector<Bytes> all{framed(32, Kind::MailReply, Mail::Write, Mail::WrittenCode),
                           framed(128, Kind::SetupReply, Setup::WriteNetwork, SetupReplyCode::NetworkWritten),
                           framed(128, Kind::GprsReply, Gprs::Write, Gprs::WrittenCode)};
    for (uint8_t code : {CmdReply::MotionState, CmdReply::TriggerInputState, CmdReply::TriggerOutputState,
                         CmdReply::MotionSensitivity, CmdReply::TriggerOutputDuration, CmdReply::SecuritySettings,
                         CmdReply::ScheduleClock, CmdReply::TriggerOutputsAccepted, CmdReply::FlowAccepted}) {
        Bytes d = framed(32, Kind::CommandReply, 0, code);
        d[6] = 1;  // the first cameras' commands echo a state here
        all.push_back(d);
    }
    return all;
}

}  // namespace

FakeSetupCamera::FakeSetupCamera(FakeCamera& camera) : m_camera(camera)
{
    m_settings.network.cameraIp = Address{192, 168, 0, 20};
    m_settings.network.subnetMask = Address{255, 255, 255, 0};
    m_settings.network.gateway = Address{192, 168, 0, 1};
    m_settings.network.dns = Address{192, 168, 0, 1};
    m_settings.network.triggerIp = Address{0, 0, 0, 0};
    m_settings.network.publicPassword = MakePassword("");
    m_settings.network.supervisorPassword = MakePassword("");
    m_settings.network.publisherName = "Publisher";
    m_settings.network.cameraName = "Camera";
    m_settings.network.port = 1000;
    m_settings.network.category = 2;
    m_settings.network.infoServer = "0.0.0.0";
    m_settings.status.versionBytes = std::array<uint8_t, 4>{4, 1, 0, 0};
    // Registered last, so that no request finds the settings half filled. One handler serves all
    // four kinds, and answer() tells them apart.
    for (uint8_t kind : {Kind::SetupRequest, Kind::MailRequest, Kind::GprsRequest, Kind::CommandRequest})
        m_camera.on(kind, std::nullopt, [this](const ReceivedDatagram& d) { return answer(d); });
}

// The scripted handlers hold `this` and must not outlast it.
FakeSetupCamera::~FakeSetupCamera()
{
    m_camera.clearScript();
}

CameraSettings FakeSetupCamera::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

// Replaces the supervisor password too, so the next request is checked against the new one.
void FakeSetupCamera::setSettings(const CameraSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

// Stays in force for every answer until set to nullopt again.
void FakeSetupCamera::forceCode(std::optional<uint8_t> code)
{
    std::lock_guard lock(m_mutex);
    m_forcedCode = code;
}

// `other` is not owned and must live as long as it is set; nullptr makes the scripted camera
// answer itself again.
void FakeSetupCamera::answerFrom(FakeCamera* other)
{
    std::lock_guard lock(m_mutex);
    m_other = other;
}

// `at` is where the request carries its password: 4 in setup and GPRS requests, 7 in the commands
// that need one. With no supervisor password set, anything passes, and a datagram too short to
// hold one fails instead of being read past its end.
bool FakeSetupCamera::passwordOk(const ReceivedDatagram& request, size_t at) const
{
    if (m_settings.supervisorPassword.empty())
        return true;
    const Password want = MakePassword(m_settings.supervisorPassword);
    return request.data.size() >= at + want.size() &&
           std::equal(want.begin(), want.end(), request.data.begin() + static_cast<long>(at));
}

std::vector<Bytes> FakeSetupCamera::answer(const ReceivedDatagram& request)
{
    // Requests are not held to the length rule: the long mail requests say
    // five blocks and carry eight.
    if (request.data.size() < kBlockSize || request.data.size() % kBlockSize != 0)
        return {};
    std::vector<Bytes> answers;
    {
        // Held while the handlers run and released before deliver(), which locks again for itself
        // and may sleep.
        std::lock_guard lock(m_mutex);
        // Within the restart time after Setup::Apply, requests of every kind go unanswered and
        // change nothing.
        if (std::chrono::steady_clock::now() < m_silentUntil)
            return {};
        switch (request.kind()) {
        case Kind::SetupRequest: answers = setupRequest(request); break;
        case Kind::MailRequest: answers = mailRequest(request); break;
        case Kind::GprsRequest: answers = gprsRequest(request); break;
        case Kind::CommandRequest: answers = commandRequest(request); break;
        default: break;
        }
    }
    return deliver(request, std::move(answers));
}

std::vector<Bytes> FakeSetupCamera::deliver(const ReceivedDatagram& request, std::vector<Bytes> answers)
{
    // A request that gets no answer anyway does not use up one of the drops.
    if (answers.empty())
        return {};
    // The handler has already run, so a dropped answer to a write still leaves the new settings
    // stored, as when a reply is lost on the way.
    if (m_drop > 0) {
        --m_drop;
        return {};
    }
    FakeCamera* other = nullptr;
    {
        std::lock_guard lock(m_mutex);
        other = m_other;
        for (Bytes& a : answers) {
            if (m_forcedCode)
                a[3] = *m_forcedCode;
            // One block more than the block count in the first byte says, since the framing is not
            // rewritten.
            if (m_wrongLength)
                a.resize(a.size() + kBlockSize, 0);
        }
    }
    // Sleeps without the lock, so a test can read or change the settings meanwhile.
    if (m_delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs.load()));
    std::vector<Bytes> out;
    // Strays go out ahead of the real answers. One with the same kind and code as a real answer is
    // left out, because the program could not tell them apart: the answer to a mail write drops
    // the mail stray. Forced codes are already in place for this comparison.
    if (m_strays) {
        for (const Bytes& stray : strayAcknowledgements()) {
            const bool answersThis = std::any_of(answers.begin(), answers.end(),
                                                 [&](const Bytes& a) { return a[1] == stray[1] && a[3] == stray[3]; });
            if (!answersThis)
                out.push_back(stray);
        }
    }
    // Copies of one answer follow each other: two answers with m_copies at 2 go out as a, a, b, b.
    for (const Bytes& a : answers)
        for (int copy = 0; copy < m_copies; ++copy)
            out.push_back(a);
    if (other == nullptr)
        return out;
    // Sent to the requester from the other camera, strays included. The empty result keeps the
    // asked camera from sending them as well.
    for (const Bytes& a : out)
        other->sendTo(request.fromIp, request.fromPort, a);
    return {};
}

std::vector<Bytes> FakeSetupCamera::setupRequest(const ReceivedDatagram& r)
{
    const uint8_t sub = r.sub();
    // Taken before the password check and never answered; the silence that starts here is the only
    // sign of it.
    if (sub == Setup::Apply) {
        m_silentUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_restartMs.load());
        return {};
    }
    if (!passwordOk(r, 4))
        return {framed(128, Kind::SetupReply, sub, SetupReplyCode::NetworkPassword)};
    if (sub == Setup::ReadNetwork) {
        Bytes d = framed(128, Kind::SetupReply, sub, SetupReplyCode::Network);
        m_settings.network.encode(d);
        return {d};
    }
    if (sub == Setup::WriteNetwork) {
        // The password in force is what the request proves itself with, not a setting, so it is
        // cleared before the record is stored and later reads do not encode it.
        auto written = NetworkSettingsRecord::decode(r.data);
        written.passwordInForce.reset();
        m_settings.network = written;
        // This is the copy passwordOk() checks, so a new password counts from the next request on;
        // a write without one leaves the old in force.
        if (written.supervisorPassword)
            m_settings.supervisorPassword = PasswordText(*written.supervisorPassword).toStdString();
        return {framed(128, Kind::SetupReply, sub, SetupReplyCode::NetworkWritten)};
    }
    return {};
}

// Unlike setup and GPRS requests, these are answered without a password check.
std::vector<Bytes> FakeSetupCamera::mailRequest(const ReceivedDatagram& r)
{
    if (r.sub() == Mail::Read) {
        // Answered in the length asked: 160 or 256 bytes.
        Bytes d = framed(r.data.size(), Kind::MailReply, r.sub(), Mail::DataCode);
        m_settings.mail.encode(d);
        return {d};
    }
    if (r.sub() == Mail::Write) {
        auto written = MailSettingsRecord::decode(r.data);
        written.passwordInForce.reset();
        m_settings.mail = written;
        return {framed(32, Kind::MailReply, r.sub(), Mail::WrittenCode)};
    }
    return {};
}

std::vector<Bytes> FakeSetupCamera::gprsRequest(const ReceivedDatagram& r)
{
    // Sorted out before the password check, so an unknown sub-command gets silence, not a password
    // reply.
    if (r.sub() != Gprs::Read && r.sub() != Gprs::Write)
        return {};
    if (!passwordOk(r, 4))
        return {framed(128, Kind::GprsReply, r.sub(), Gprs::ReadPasswordCode)};
    if (r.sub() == Gprs::Read) {
        Bytes d = framed(128, Kind::GprsReply, r.sub(), Gprs::DataCode);
        m_settings.gprs.encode(d);
        return {d};
    }
    auto written = GprsSettingsRecord::decode(r.data);
    written.passwordInForce.reset();
    // With auto-close off, the minutes stored before are kept: after 5, such a write still reads
    // back 5. This has to come before the record is replaced.
    if (!written.autoClose.value_or(false))
        written.autoCloseMinutes = m_settings.gprs.autoCloseMinutes;
    m_settings.gprs = written;
    return {framed(128, Kind::GprsReply, r.sub(), Gprs::WrittenCode)};
}

std::vector<Bytes> FakeSetupCamera::commandRequest(const ReceivedDatagram& r)
{
    auto reply = [&](uint8_t code) { return framed(32, Kind::CommandReply, r.sub(), code); };
    // The single settings of the first cameras: byte 5 the new value, echoed
    // at byte 6 of the answer.
    auto echo = [&](uint8_t code, auto& field, auto value) {
        field = value;
        Bytes d = reply(code);
        d[6] = r.byte(5);
        return std::vector<Bytes>{d};
    };
    // Only 1 counts as on. The echo returns the raw byte, so a request with 2 stores off and
    // answers 2.
    const bool on = r.byte(5) == 1;
    StatusRecord& st = m_settings.status;
    switch (r.sub()) {
    case Cmd::StatusQuery: {
        Bytes d = reply(CmdReply::Status);
        st.encode(d);
        return {d};
    }
    case Cmd::MotionDetection: return echo(CmdReply::MotionState, st.motionDetection, on);
    case Cmd::TriggerInput: return echo(CmdReply::TriggerInputState, st.triggerInput, on);
    case Cmd::TriggerOutput: return echo(CmdReply::TriggerOutputState, st.triggerOutputOn, on);
    case Cmd::TriggerOutputDuration:
        return echo(CmdReply::TriggerOutputDuration, st.triggerOutSeconds, r.byte(5));
    case Cmd::MotionSensitivity: return echo(CmdReply::MotionSensitivity, st.sensitivity, r.byte(5));
    case Cmd::SecuritySettings: {
        const auto s = SecuritySettingsRecord::decode(r.data);
        st.motionDetection = s.motionDetection;
        st.triggerInput = s.triggerInput;
        st.triggerOutputOn = s.triggerOutputOn;
        st.triggerOutSeconds = s.triggerOutSeconds;
        st.sensitivity = s.sensitivity;
        // A guard setting absent from the request counts as off.
        st.guardMode = s.guardAlways.value_or(false) ? 1 : 0;
        return {reply(CmdReply::SecuritySettings)};
    }
    // The clock is stored as written and does not run on: a later status query reports this same
    // time.
    case Cmd::ScheduleClock: {
        const auto s = ScheduleClockRecord::decode(r.data);
        st.startHour = s.startHour;
        st.startMinute = s.startMinute;
        st.endHour = s.endHour;
        st.endMinute = s.endMinute;
        st.timeLag = s.timeLag;
        st.year = s.year;
        st.month = s.month;
        st.day = s.day;
        st.weekday = s.weekday;
        st.hour = s.hour;
        st.minute = s.minute;
        st.second = s.second;
        st.polarityBits = s.polarityBits;
        st.enableBits = s.enableBits;
        return {reply(CmdReply::ScheduleClock)};
    }
    case Cmd::MotionUponTriggerQuery: {
        Bytes d = reply(CmdReply::MotionUponTrigger);
        m_settings.motionUpon.encode(d);
        return {d};
    }
    // Not acknowledged; a test sees the effect through the query above or settings(). The password
    // is cleared so that the query's answer does not carry it.
    case Cmd::MotionUponTriggerSettings: {
        auto written = MotionUponTriggerRecord::decode(r.data);
        written.password.reset();
        m_settings.motionUpon = written;
        return {};
    }
    // The password starts at byte 7 and the new state is at byte 15. A wrong password leaves the
    // output as it was.
    case Cmd::TriggerOutputs:
        if (!passwordOk(r, 7))
            return {reply(CmdReply::TriggerOutputsPassword)};
        st.triggerOutputOn = r.byte(15) == 1;
        return {reply(CmdReply::TriggerOutputsAccepted)};
    // The value at byte 5 lies ahead of the password, and is stored only once that has passed.
    case Cmd::FlowValue:
        if (!passwordOk(r, 7))
            return {reply(CmdReply::FlowPassword)};
        m_settings.flowValue = r.byte(5);
        return {reply(CmdReply::FlowAccepted)};
    default:
        return {};
    }
}

// Echoes the request's length and sub-command over an otherwise zeroed body, a directory reply
// with no content. Packets that fail the whole-block check get no answer.
FakeInfoServer::FakeInfoServer()
{
    m_socket.on(Kind::DirectoryRequest, std::nullopt, [](const ReceivedDatagram& r) {
        if (!IsWholeBlockPacket(r.data))
            return std::vector<Bytes>{};
        Bytes d = framed(r.data.size(), Kind::DirectoryReply, r.sub(), 0);
        return std::vector<Bytes>{d};
    });
}

}  // namespace testsupport
