/*
 * Plays a video server on a fake camera's socket by answering setup, mail and command requests
 * from byte images held in memory. The constructor hooks answer() to the three request kinds;
 * answer() takes the lock, lets the handler for the kind read or change the images, and only then
 * applies drops, strays and copies to what the handler returned. The handlers and strays() use the
 * shared images without locking, so they must be called with m_mutex held. An apply request sets a
 * time before which answer() ignores whatever arrives.
 */
#include "tests/support/FakeVideoServer.h"

#include <algorithm>

namespace testsupport {

namespace {

constexpr uint8_t kSetupRequest = 0x86, kSetupReply = 0x85;
constexpr uint8_t kMailRequest = 0xD0, kMailReply = 0xD1;
constexpr uint8_t kCommandRequest = 0x92, kCommandReply = 0x91;

// The length must be a multiple of 32, since byte 0 holds 0x20 plus the number of 32-byte blocks:
// 128 bytes give 0x24, 160 give 0x25. The last byte is the pad byte, set to 1.
Bytes framed(size_t length, uint8_t kind, uint8_t sub, uint8_t code)
{
    Bytes d(length, 0);
    d[0] = static_cast<uint8_t>(0x20 | (length / 32));
    d[1] = kind;
    d[2] = sub;
    d[3] = code;
    d[length - 1] = 1;
    return d;
}

// A reply carrying `image` from byte `from` up to the reply's last byte.
template <size_t N>
Bytes withImage(Bytes d, const std::array<uint8_t, N>& image, size_t from)
{
    // Stopping before the last byte keeps the pad byte. The 32-byte status reply takes bytes 4 to
    // 30 this way, and a 160-byte mail reply takes bytes 12 to 158 of the 256-byte image.
    const size_t end = std::min(N, d.size() - 1);
    for (size_t i = from; i < end; ++i)
        d[i] = image[i];
    return d;
}

// Stores bytes `from` to the end of the request (its pad byte excluded).
template <size_t N>
void store(std::array<uint8_t, N>& image, const Bytes& request, size_t from)
{
    // An empty request counts as 0, because 0 - 1 would wrap to a huge size. A request shorter
    // than the image leaves the image's tail as it was.
    const size_t end = std::min(N, request.size() == 0 ? 0 : request.size() - 1);
    for (size_t i = from; i < end; ++i)
        image[i] = request[i];
}

}  // namespace

FakeVideoServer::FakeVideoServer(FakeCamera& socket) : m_socket(socket)
{
    // A plausible server: 192.168.1.10/24, port 80, category 2.
    const uint8_t net[] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
    std::copy(std::begin(net), std::end(net), m_network.begin() + 12);
    m_network[97] = 80;
    m_network[99] = 2;
    // Clock 2007-03-04 05:06:07, a Sunday.
    m_status[22] = 0x07;
    m_status[23] = 0x03;
    m_status[24] = 0x04;
    // The weekday sits between the date and the time, with Sunday as 7.
    m_status[25] = 7;
    m_status[26] = 0x05;
    m_status[27] = 0x06;
    m_status[28] = 0x07;
    // No sub-command is given here, because the handlers tell them apart themselves.
    for (uint8_t kind : {kSetupRequest, kMailRequest, kCommandRequest})
        m_socket.on(kind, std::nullopt, [this](const ReceivedDatagram& d) { return answer(d); });
}

// The handlers hold this object's address while the socket is only borrowed, so they have to go
// before the object does.
FakeVideoServer::~FakeVideoServer() { m_socket.clearScript(); }

// Each use defines a getter that returns a copy and a setter that replaces the whole image, both
// under the lock that answer() takes, so neither sees a half-finished write.
#define KESTRO_IMAGE_ACCESS(Type, getter, setter, member) \
    Type FakeVideoServer::getter() const                  \
    {                                                     \
        std::lock_guard lock(m_mutex);                    \
        return member;                                    \
    }                                                     \
    void FakeVideoServer::setter(const Type& value)       \
    {                                                     \
        std::lock_guard lock(m_mutex);                    \
        member = value;                                   \
    }
KESTRO_IMAGE_ACCESS(FakeVideoServer::Image128, network, setNetwork, m_network)
KESTRO_IMAGE_ACCESS(FakeVideoServer::Image128, video, setVideo, m_video)
KESTRO_IMAGE_ACCESS(FakeVideoServer::Image128, names, setNames, m_names)
using Mac6 = std::array<uint8_t, 6>;
using Mail256 = std::array<uint8_t, 256>;
using Status32 = std::array<uint8_t, 32>;
// These types need the one-word aliases above: the preprocessor would split std::array<uint8_t, 6>
// at its comma into two macro arguments.
KESTRO_IMAGE_ACCESS(Mac6, mac, setMac, m_mac)
KESTRO_IMAGE_ACCESS(Mail256, mail, setMail, m_mail)
KESTRO_IMAGE_ACCESS(Status32, status, setStatus, m_status)
#undef KESTRO_IMAGE_ACCESS

std::array<uint8_t, 4> FakeVideoServer::outputs() const
{
    std::lock_guard lock(m_mutex);
    return m_outputs;
}

void FakeVideoServer::dropFirst(Request request, int count)
{
    std::lock_guard lock(m_mutex);
    // Replaces whatever was left of an earlier count for the same request.
    m_drop[request] = count;
}

void FakeVideoServer::neverAnswer(Request request)
{
    std::lock_guard lock(m_mutex);
    m_never.insert(request);
}

void FakeVideoServer::requirePassword(const std::string& password, bool shortRefusal)
{
    std::lock_guard lock(m_mutex);
    m_password = password;
    m_shortRefusal = shortRefusal;
}

void FakeVideoServer::answerFrom(FakeCamera* other)
{
    std::lock_guard lock(m_mutex);
    // Not owned: `other` must live as long as requests may arrive. A null pointer sends answers
    // from the server's own socket again.
    m_other = other;
}

void FakeVideoServer::answerChannelSelect(std::optional<uint8_t> code)
{
    std::lock_guard lock(m_mutex);
    // While this is empty, channel selections get no answer.
    m_channelAnswer = code;
}

std::vector<Bytes> FakeVideoServer::answer(const ReceivedDatagram& request)
{
    // Ignores anything but whole 32-byte blocks: 48 bytes are dropped, 64 pass. The handlers rely
    // on this, as they read up to byte 18 without checking the size.
    if (request.data.size() < 32 || request.data.size() % 32 != 0)
        return {};
    std::vector<Bytes> answers;
    FakeCamera* other = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // A silent server does nothing at all: writes are not stored and drop counts are not used
        // up.
        if (std::chrono::steady_clock::now() < m_silentUntil)
            return {};
        const Request key{request.kind(), request.sub()};
        std::vector<Bytes> before;
        if (m_strays) {
            const bool read = (request.kind() == kSetupRequest &&
                               (request.sub() == 0 || request.sub() == 0x10 || request.sub() == 0x16 ||
                                request.sub() == 0x1C)) ||
                              (request.kind() == kMailRequest && request.sub() == 1) ||
                              (request.kind() == kCommandRequest && (request.sub() == 8 || request.sub() == 0x65));
            // Built before the handler runs, so that strays sent with a write's answer still show
            // the settings from before that write.
            before = strays(read);
        }
        // Writes land even when their answer is lost.
        switch (request.kind()) {
        case kSetupRequest: answers = setupRequest(request); break;
        case kMailRequest: answers = mailRequest(request); break;
        case kCommandRequest: answers = commandRequest(request); break;
        default: break;
        }
        if (m_never.count(key) != 0)
            return {};
        // With a count of 2, the first two requests go unanswered and the third is answered.
        if (auto it = m_drop.find(key); it != m_drop.end() && it->second > 0) {
            --it->second;
            return {};
        }
        other = m_other;
        // Strays go out only along with a real answer, so an apply or unknown request stays
        // unanswered. With two copies the order is strays, answer, answer.
        if (!answers.empty()) {
            std::vector<Bytes> out = std::move(before);
            for (const Bytes& a : answers)
                for (int copy = 0; copy < m_copies; ++copy)
                    out.push_back(a);
            answers = std::move(out);
        }
    }
    if (other == nullptr)
        return answers;
    // The lock is released by now. The empty return value keeps the server's own socket from
    // answering too.
    for (const Bytes& a : answers)
        other->sendTo(request.fromIp, request.fromPort, a);
    return {};
}

std::vector<Bytes> FakeVideoServer::strays(bool forRead)
{
    // The reply codes are the ones the handlers give for writes, but the sub-command byte is 0 in
    // each.
    if (forRead) {
        std::vector<Bytes> acks;
        for (uint8_t code : {8, 14, 20, 26})
            acks.push_back(framed(128, kSetupReply, 0, code));
        acks.push_back(framed(32, kMailReply, 0, 0));
        for (uint8_t code : {53, 59, 71})
            acks.push_back(framed(32, kCommandReply, 0, code));
        return acks;
    }
    Bytes mac = framed(128, kSetupReply, 0x16, 23);
    std::copy(m_mac.begin(), m_mac.end(), mac.begin() + 12);
    Bytes mail = withImage(framed(256, kMailReply, 1, 2), m_mail, 12);
    mail[0] = 0x28;
    Bytes outputs = framed(32, kCommandReply, 0x65, 102);
    std::copy(m_outputs.begin(), m_outputs.end(), outputs.begin() + 15);
    return {withImage(framed(128, kSetupReply, 0, 4), m_network, 12),
            withImage(framed(128, kSetupReply, 0x10, 17), m_video, 12),
            mac,
            withImage(framed(128, kSetupReply, 0x1C, 29), m_names, 12),
            mail,
            withImage(framed(32, kCommandReply, 8, 15), m_status, 4),
            outputs};
}

std::vector<Bytes> FakeVideoServer::setupRequest(const ReceivedDatagram& r)
{
    const uint8_t sub = r.sub();
    // Checked before the forced failure and the password, so a restart works whatever those are
    // set to.
    if (sub == 3) {
        m_silentUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_restartMs.load());
        return {};
    }
    // Returns before any write is stored, so a failing server keeps its settings.
    if (m_fail)
        return {framed(128, kSetupReply, sub, 15)};
    if ((sub == 0 || sub == 0x10) && m_password) {
        // The password field is 8 bytes, padded with zeros: "abc" is compared as three letters and
        // five zeros, and a longer password by its first 8 characters.
        std::array<uint8_t, 8> want{};
        std::copy_n(m_password->begin(), std::min<size_t>(8, m_password->size()), want.begin());
        if (!std::equal(want.begin(), want.end(), r.data.begin() + 4))
            return {framed(m_shortRefusal ? 32 : 128, kSetupReply, sub, sub == 0 ? 5 : 18)};
    }
    // From 0x0D on, the success code is the sub-command plus one: 0x0D is 13 and answers 14.
    // Writes are not checked for a password.
    switch (sub) {
    case 0: return {withImage(framed(128, kSetupReply, sub, 4), m_network, 12)};
    case 2: store(m_network, r.data, 12); return {framed(128, kSetupReply, sub, 8)};
    case 0x0D: store(m_video, r.data, 12); return {framed(128, kSetupReply, sub, 14)};
    case 0x10: return {withImage(framed(128, kSetupReply, sub, 17), m_video, 12)};
    case 0x13:
        std::copy_n(r.data.begin() + 12, 6, m_mac.begin());
        return {framed(128, kSetupReply, sub, 20)};
    case 0x16: {
        Bytes d = framed(128, kSetupReply, sub, 23);
        std::copy(m_mac.begin(), m_mac.end(), d.begin() + 12);
        return {d};
    }
    case 0x19: store(m_names, r.data, 12); return {framed(128, kSetupReply, sub, 26)};
    case 0x1C: return {withImage(framed(128, kSetupReply, sub, 29), m_names, 12)};
    default: return {};
    }
}

std::vector<Bytes> FakeVideoServer::mailRequest(const ReceivedDatagram& r)
{
    if (r.sub() == 0) {
        store(m_mail, r.data, 12);
        return {framed(32, kMailReply, 0, 0)};
    }
    if (r.sub() != 1)
        return {};
    switch (m_mailForm.load()) {
    case MailForm::Long: {
        Bytes d = withImage(framed(256, kMailReply, 1, 2), m_mail, 12);
        d[0] = 0x28;
        return {d};
    }
    case MailForm::Short160: return {withImage(framed(160, kMailReply, 1, 2), m_mail, 12)};
    case MailForm::Misframed: {
        // 256 bytes whose block byte says 160.
        Bytes d = withImage(framed(256, kMailReply, 1, 2), m_mail, 12);
        // 0x25 is 0x20 plus 5 blocks, and 5 * 32 is 160.
        d[0] = 0x25;
        return {d};
    }
    }
    return {};
}

std::vector<Bytes> FakeVideoServer::commandRequest(const ReceivedDatagram& r)
{
    switch (r.sub()) {
    case 8: return {withImage(framed(32, kCommandReply, 8, 15), m_status, 4)};
    case 0x34: {
        Bytes d = framed(32, kCommandReply, 0x34, 53);
        // Bytes the schedule write keeps from this acknowledgement.
        d[4] = 0xA4;
        d[5] = 0xA5;
        d[6] = 0xA6;
        d[29] = 0xB9;
        d[30] = 0xB0;
        return {d};
    }
    // Acknowledged only: like the schedule write above, it stores nothing that a read could show.
    case 0x3A: return {framed(32, kCommandReply, 0x3A, 59)};
    case 0x46:
        // The four output bytes sit at 15 to 18, where the 0x65 reply puts them back.
        std::copy_n(r.data.begin() + 15, 4, m_outputs.begin());
        return {framed(32, kCommandReply, 0x46, 71)};
    case 0x65: {
        Bytes d = framed(32, kCommandReply, 0x65, 102);
        std::copy(m_outputs.begin(), m_outputs.end(), d.begin() + 15);
        return {d};
    }
    case 0x55:
        if (m_channelAnswer)
            return {framed(32, kCommandReply, 0x55, *m_channelAnswer)};
        return {};
    default: return {};
    }
}

}  // namespace testsupport
