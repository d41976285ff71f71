/*
 * Plays a camera on a serial line, using a pseudo-terminal that a program under test opens like a
 * real port. One thread owns the line: it collects bytes, cuts them into "AT+" requests, updates
 * items and registers, and queues timed answers that it writes out when due. Public methods change
 * the shared state under m_mutex and, where the thread must react at once, wake it through a pipe.
 * Queued faults spoil single answers, and a request hook can replace the normal answer altogether.
 */
#include "tests/support/FakeSerialCamera.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr uint8_t kCr = 0x0D;
// Opens every answer built by replyTo(). An acknowledgement is these 8 bytes and a CR; a read
// answer has a length byte and the data in between.
const std::string kToken = "DUNEL_OK";

// The camera's items: code and data length.
const std::map<uint8_t, int>& itemLengths()
{
    // A write must carry exactly this many data bytes, and the constructor fills each item with as
    // many zeros.
    static const std::map<uint8_t, int> lengths = {
        {'c', 4},  {'Z', 4},  {'l', 4},  {'m', 4},  {'n', 4},  {'o', 4},  {'r', 2},  {'e', 8},
        {'f', 8},  {'q', 24}, {'p', 24}, {'s', 2},  {'v', 40}, {'w', 4},  {'t', 1},  {'W', 1},
        {'U', 16}, {'V', 16}, {'P', 40}, {'Q', 40}, {'R', 40}, {'S', 40}, {'T', 32}, {'X', 1},
        {'Y', 1},  {0x80, 1}, {0x81, 20}, {0x82, 20}, {0x83, 1}, {'\\', 1}, {'[', 1}, {'g', 1},
        {'h', 4},  {'u', 1},  {0x60, 1}, {'^', 2},  {'k', 6},  {'x', 7},  {'y', 1},  {'}', 1},
        {']', 1},  {'{', 1},  {'d', 2},
    };
    return lengths;
}

// Codes with an effect beyond storing a value. kChannel and kBaud are also ordinary items in the
// table above; the other three are not, so writeLength() gives their sizes itself.
constexpr uint8_t kRegister = 0x7A;
constexpr uint8_t kChannel = 0x83;
constexpr uint8_t kImageMode = '_';
constexpr uint8_t kReboot = 'j';
constexpr uint8_t kBaud = '{';

std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    // Two digits, a space and the terminating zero. The bytes 41 0D come out as "41 0D", once the
    // last space is dropped.
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

std::vector<uint8_t> tokenBytes()
{
    return {kToken.begin(), kToken.end()};
}

// Makes the link point to the device, replacing an old link, or only removes it when the device is
// empty. A link that does not exist yet is no error.
void pointLink(const std::string& link, const std::string& device)
{
    if (link.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(link, ec);
    if (!device.empty())
        std::filesystem::create_symlink(device, link, ec);
    if (ec)
        throw std::runtime_error("cannot link " + link + ": " + ec.message());
}

}  // namespace

const std::array<int, 15>& FakeSerialCamera::rates()
{
    static const std::array<int, 15> table = {300,   600,   1200,  2400,   4800,   9600,   14400, 19200,
                                              28800, 38400, 57600, 115200, 230400, 460800, 921600};
    return table;
}

// Number of data bytes in a write of this code. 0 means the code is unknown, which parse() relies
// on to reject the request.
int FakeSerialCamera::writeLength(uint8_t code)
{
    if (code == kRegister)
        return 2;
    if (code == kImageMode || code == kReboot)
        return 1;
    const auto it = itemLengths().find(code);
    return it == itemLengths().end() ? 0 : it->second;
}

FakeSerialCamera::FakeSerialCamera(Options options) : m_options(options), m_rate(options.rate)
{
    for (const auto& [code, length] : itemLengths())
        m_items[code] = std::vector<uint8_t>(size_t(length), 0);
    static const std::map<int, std::vector<uint8_t>> identity = {
        {1, {3, 38}}, {2, {1, 20}}, {3, {4, 2}}, {4, {2, 21}}, {5, {3, 21}}, {6, {4, 21}}};
    const auto id = identity.find(options.model);
    m_items['d'] = id != identity.end() ? id->second : std::vector<uint8_t>{0, 0};
    m_items['c'] = {4, 2, 10, 0};
    const auto rate = std::find(rates().begin(), rates().end(), options.rate);
    // The item holds an index into rates(), not the rate: 9600 is stored as 5. A rate outside the
    // table is stored as 11, the index of 115200.
    m_items[kBaud] = {uint8_t(rate == rates().end() ? 11 : rate - rates().begin())};
    m_line = std::make_unique<PtyLine>();
    pointLink(m_options.link, m_line->path());
    // Non-blocking at both ends: wake() must never stall its caller, and run() empties the pipe by
    // reading until nothing is left.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe failed");
    // Comes last, since run() needs the items, the line and the pipe to be in place.
    m_thread = std::thread([this] { run(); });
}

FakeSerialCamera::~FakeSerialCamera()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Without this the thread could sleep in poll() for up to a second before it sees m_stop.
    wake();
    m_thread.join();
    close(m_wake[0]);
    close(m_wake[1]);
    std::error_code ec;
    if (!m_options.link.empty())
        std::filesystem::remove(m_options.link, ec);
}

std::string FakeSerialCamera::path() const
{
    // The link name stays the same across unplugging. Without a link the path belongs to the
    // current line and is empty while unplugged.
    if (!m_options.link.empty())
        return m_options.link;
    std::lock_guard lock(m_mutex);
    return m_line ? m_line->path() : std::string();
}

void FakeSerialCamera::unplug()
{
    setPlugged(false);
}

void FakeSerialCamera::plugIn()
{
    setPlugged(true);
}

bool FakeSerialCamera::plugged() const
{
    std::lock_guard lock(m_mutex);
    return m_line != nullptr;
}

void FakeSerialCamera::setPlugged(bool plugged)
{
    // The serving thread polls the line: only it may close or make one.
    std::unique_lock lock(m_mutex);
    m_wantPlugged = plugged;
    wake();
    // Returns only when the thread has really closed or made the line. The wait releases m_mutex,
    // which followPlug() needs held to do so.
    m_plugChanged.wait(lock, [&] { return (m_line != nullptr) == plugged; });
}

// Runs on the serving thread with m_mutex held. Items and registers are left alone, so they
// survive being unplugged.
void FakeSerialCamera::followPlug()
{
    if (!m_wantPlugged && m_line) {
        m_line.reset();
        pointLink(m_options.link, {});
        // Bytes on their way in either direction are lost with the line, so no old answer or half
        // request turns up after plugging in again.
        m_pending.clear();
        m_output.clear();
        m_input.clear();
        log("unplugged", {}, m_rate);
        m_plugChanged.notify_all();
    } else if (m_wantPlugged && !m_line) {
        m_line = std::make_unique<PtyLine>();
        pointLink(m_options.link, m_line->path());
        // A camera powered up again is out of picture mode, at its stored rate.
        m_imageMode = false;
        m_deafUntil = {};
        log("plugged in at " + m_line->path(), {}, m_rate);
        m_plugChanged.notify_all();
    }
}

int FakeSerialCamera::channel() const
{
    const auto it = m_items.find(kChannel);
    // Takes the low two bits, so the result is always 0 to 3 and fits the register banks: a stored
    // 6 selects channel 2. Callers hold m_mutex.
    return it == m_items.end() || it->second.empty() ? 0 : it->second[0] & 3;
}

int FakeSerialCamera::rate() const
{
    std::lock_guard lock(m_mutex);
    return m_rate;
}

void FakeSerialCamera::setRate(int rate)
{
    std::lock_guard lock(m_mutex);
    // Takes effect at once, without touching the stored baud item. A switch that is already
    // pending still happens later.
    m_rate = rate;
}

void FakeSerialCamera::setItem(uint8_t code, std::vector<uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    // The length is not compared with itemLengths(): a read reports the size stored here, while a
    // write still needs the length from the table.
    m_items[code] = std::move(data);
}

std::vector<uint8_t> FakeSerialCamera::item(uint8_t code) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_items.find(code);
    return it == m_items.end() ? std::vector<uint8_t>{} : it->second;
}

void FakeSerialCamera::setRegister(uint8_t reg, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    // Goes to the channel selected at this moment, as a register write from the line does.
    m_registers[size_t(channel())][reg] = value;
}

uint8_t FakeSerialCamera::registerValue(uint8_t reg) const
{
    std::lock_guard lock(m_mutex);
    return m_registers[size_t(channel())][reg];
}

void FakeSerialCamera::setRegister(int channel, uint8_t reg, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    m_registers[size_t(channel & 3)][reg] = value;
}

uint8_t FakeSerialCamera::registerValue(int channel, uint8_t reg) const
{
    std::lock_guard lock(m_mutex);
    return m_registers[size_t(channel & 3)][reg];
}

bool FakeSerialCamera::imageMode() const
{
    std::lock_guard lock(m_mutex);
    return m_imageMode;
}

void FakeSerialCamera::addFaults(std::initializer_list<SerialFault> faults)
{
    std::lock_guard lock(m_mutex);
    // Each answer takes one fault from the front, so a SerialFault::None in the list lets one
    // answer through unspoiled.
    m_faults.insert(m_faults.end(), faults.begin(), faults.end());
}

void FakeSerialCamera::send(std::vector<uint8_t> bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // Goes straight into the queue, so it neither uses up a fault nor passes the hook.
        enqueue({Clock::now(), std::move(bytes), false});
    }
    wake();
}

std::vector<SerialRequest> FakeSerialCamera::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t FakeSerialCamera::bytesHeard() const
{
    std::lock_guard lock(m_mutex);
    return m_heard;
}

std::vector<int> FakeSerialCamera::noiseRates() const
{
    std::lock_guard lock(m_mutex);
    return m_noise;
}

void FakeSerialCamera::clearLog()
{
    std::lock_guard lock(m_mutex);
    // The count from bytesHeard() is kept.
    m_requests.clear();
    m_noise.clear();
}

void FakeSerialCamera::setLogger(std::function<void(const std::string&)> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

void FakeSerialCamera::wake() const
{
    const char c = 1;
    // The result does not matter: a full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
}

void FakeSerialCamera::log(const std::string& what, const std::vector<uint8_t>& bytes, int rate)
{
    if (!m_logger)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
    std::ostringstream line;
    // The three decimals are written digit by digit to keep leading zeros: 5007 ms gives "5.007".
    line << ms / 1000 << '.' << (ms % 1000) / 100 << (ms % 100) / 10 << ms % 10 << " s  " << what
         << "  [" << hex(bytes) << "]  at " << rate << " baud";
    m_logger(line.str());
}

void FakeSerialCamera::run()
{
    // The lock is held for the whole loop except during poll(), so everything called from here,
    // the hook and the logger included, runs with m_mutex held.
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        followPlug();
        const auto now = Clock::now();
        // What falls due now goes out; an answer held for a closed port
        // waits until the program lets go of it.
        while (!m_pending.empty() && m_pending.front().due <= now) {
            // The queue is in order of time, so a held answer also holds back those behind it.
            if (m_pending.front().whenClosed && (!m_line || m_line->heldOpen()))
                break;
            const auto& bytes = m_pending.front().bytes;
            m_output.insert(m_output.end(), bytes.begin(), bytes.end());
            m_pending.pop_front();
        }
        // The new rate applies once no understood bytes have come for quietSwitchMs. A reboot
        // applies it earlier.
        if (m_pendingRate && now - m_lastArrival >= std::chrono::milliseconds(m_options.quietSwitchMs)) {
            m_rate = m_pendingRate;
            m_pendingRate = 0;
        }
        if (!m_line)
            m_output.clear();
        while (!m_output.empty()) {
            // The line may take only part of the bytes. The rest stays in m_output, and POLLOUT is
            // then watched below.
            const ssize_t n = ::write(m_line->master(), m_output.data(), m_output.size());
            if (n <= 0)
                break;
            m_output.erase(m_output.begin(), m_output.begin() + n);
        }

        int timeout = 1000;
        if (!m_pending.empty()) {
            const auto& first = m_pending.front();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first.due - now).count();
            // Nothing signals that the program has closed the port, so a held answer is checked
            // again every 2 ms. Otherwise the sleep lasts until the first answer is due, at most a
            // second.
            timeout = first.whenClosed ? 2 : int(std::clamp<long long>(left, 0, 1000));
        }
        if (m_pendingRate)
            timeout = std::min(timeout, 20);
        // Unplugged, only the wake-up is watched.
        const int master = m_line ? m_line->master() : -1;
        pollfd fds[2] = {{master, short(POLLIN | (m_output.empty() ? 0 : POLLOUT)), 0},
                         {m_wake[0], POLLIN, 0}};
        lock.unlock();
        poll(fds, 2, timeout);
        lock.lock();
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if ((fds[0].revents & POLLIN) && m_line && m_line->master() == master) {
            uint8_t buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                arrived(buf, size_t(n));
                m_heard += size_t(n);
            }
        }
    }
}

void FakeSerialCamera::arrived(const uint8_t* data, size_t size)
{
    const auto at = Clock::now();
    const int rate = m_line->rate();
    const std::vector<uint8_t> bytes(data, data + size);
    // The time is measured from the latest noise, not the first: bytes at 0, 80 and 160 ms are one
    // entry. Returning here also leaves m_lastArrival alone, so noise does not delay a pending
    // rate switch.
    if (at < m_deafUntil || rate != m_rate) {
        // A UART at another rate sees only garbage; a rebooting camera nothing.
        // A request comes in several writes: one burst is one noise entry.
        if (m_noise.empty() || m_noise.back() != rate || at - m_lastNoise > std::chrono::milliseconds(100))
            m_noise.push_back(rate);
        m_lastNoise = at;
        log(at < m_deafUntil ? "ignored while rebooting" : "noise", bytes, rate);
        return;
    }
    m_lastArrival = at;
    m_input.insert(m_input.end(), bytes.begin(), bytes.end());
    parse(at, rate);
}

void FakeSerialCamera::parse(Clock::time_point at, int rate)
{
    // Takes as many whole requests from m_input as it holds. An incomplete one stays there until
    // more bytes arrive.
    while (true) {
        // Resynchronise on "AT+": anything before it is noise.
        const std::string_view text(reinterpret_cast<const char*>(m_input.data()), m_input.size());
        size_t start = text.find("AT+");
        if (start == std::string_view::npos) {
            // Keep a tail that may be the start of the next request.
            const size_t keep = std::min<size_t>(m_input.size(), 2);
            m_input.erase(m_input.begin(), m_input.end() - keep);
            return;
        }
        m_input.erase(m_input.begin(), m_input.begin() + start);
        if (m_input.size() < 4)
            return;
        const char kind = char(m_input[3]);
        size_t length = 0;
        if (kind == 'S') {
            // The CR after a stop request is optional. If it arrives later, it is dropped as noise
            // before the next "AT+".
            length = (m_input.size() > 4 && m_input[4] == kCr) ? 5 : 4;
        } else if (kind == 'R' || kind == 'W') {
            if (m_input.size() < 5)
                return;
            const int payload = kind == 'W' ? writeLength(m_input[4]) : 0;
            if (kind == 'W' && payload == 0) {
                log("unknown write", {m_input.begin(), m_input.begin() + 5}, rate);
                // Drops only the "AT+", so a request that starts inside the rejected bytes is
                // still found.
                m_input.erase(m_input.begin(), m_input.begin() + 3);
                continue;
            }
            // Seven bytes come before the data and a CR after it: a read has 8 bytes, a write of
            // the 4-byte item 'c' has 12.
            length = 7 + size_t(payload) + 1;
            if (m_input.size() < length)
                return;
            if (m_input[length - 1] != kCr) {
                log("request without CR", {m_input.begin(), m_input.begin() + length}, rate);
                m_input.erase(m_input.begin(), m_input.begin() + 3);
                continue;
            }
        } else {
            m_input.erase(m_input.begin(), m_input.begin() + 3);
            continue;
        }
        SerialRequest request{at, {m_input.begin(), m_input.begin() + length}, rate};
        m_input.erase(m_input.begin(), m_input.begin() + length);
        // Only well-formed requests are listed, and they are listed even if no answer follows.
        m_requests.push_back(request);
        log("request", request.bytes, rate);
        answer(request);
    }
}

// Carries out the request and builds its answer. An empty result means the camera stays silent, as
// it does for a stop, a reboot or a read of an unknown item.
std::vector<uint8_t> FakeSerialCamera::replyTo(const SerialRequest& request, bool& isRead)
{
    const auto& b = request.bytes;
    isRead = request.kind() == 'R';
    if (request.kind() == 'S')
        return {};
    const uint8_t code = b[4];
    std::vector<uint8_t> reply = tokenBytes();
    if (request.kind() == 'R') {
        if (code == kRegister) {
            // Byte 5 of the request names the register. The answer's length is 2, for the register
            // number and its value.
            reply.insert(reply.end(), {2, b[5], m_registers[size_t(channel())][b[5]], kCr});
            return reply;
        }
        const auto it = m_items.find(code);
        if (it == m_items.end())
            return {};
        reply.push_back(uint8_t(it->second.size()));
        reply.insert(reply.end(), it->second.begin(), it->second.end());
        reply.push_back(kCr);
        return reply;
    }
    if (request.kind() != 'W')
        return {};
    const std::vector<uint8_t> data(b.begin() + 7, b.end() - 1);
    if (code == kReboot) {
        if (data[0] == 'Y') {
            // Only 'Y' reboots. Until this time arrived() discards all input.
            m_deafUntil = Clock::now() + std::chrono::milliseconds(m_options.rebootSilenceMs);
            if (m_pendingRate) {
                m_rate = m_pendingRate;
                m_pendingRate = 0;
            }
        }
        return {};
    }
    if (code == kRegister) {
        m_registers[size_t(channel())][data[0]] = data[1];
        if (!m_options.acknowledgeRegisterWrites)
            return {};
    }
    else if (code == kImageMode)
        m_imageMode = data[0] != 0;
    else
        m_items[code] = data;
    if (code == kBaud && data[0] < rates().size())
        m_pendingRate = rates()[data[0]];
    reply.push_back(kCr);
    return reply;
}

void FakeSerialCamera::setRequestHook(RequestHook hook)
{
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

void FakeSerialCamera::answer(const SerialRequest& request)
{
    if (request.kind() == 'S')
        std::erase_if(m_pending, [](const Pending& p) { return p.stoppable; });
    if (m_hook) {
        auto pieces = m_hook(request, m_imageMode, m_rate);
        // Pieces from the hook replace the normal handling completely: a write then changes no
        // item, and no fault is used up. With no pieces the request is answered as usual.
        if (!pieces.empty()) {
            const auto now = Clock::now();
            for (auto& piece : pieces)
                enqueue({now + piece.after, std::move(piece.bytes), false, true});
            return;
        }
    }
    bool isRead = false;
    std::vector<uint8_t> reply = replyTo(request, isRead);
    // Silence takes no fault from the list.
    if (reply.empty())
        return;
    schedule(std::move(reply), isRead);
}

void FakeSerialCamera::schedule(std::vector<uint8_t> reply, bool isRead)
{
    SerialFault fault = SerialFault::None;
    if (!m_faults.empty()) {
        fault = m_faults.front();
        m_faults.pop_front();
    }
    auto now = Clock::now();
    bool whenClosed = false;
    switch (fault) {
    case SerialFault::None: break;
    case SerialFault::Silent: return;
    case SerialFault::Late: now += std::chrono::milliseconds(m_options.lateMs); break;
    case SerialFault::LowerCase:
        for (size_t i = 0; i < kToken.size(); ++i)
            reply[i] = uint8_t(std::tolower(reply[i]));
        break;
    // The noise ends in "DU", the start of the token, so the reader sees "DUDUNEL_OK" and must
    // find the token after a false start.
    case SerialFault::AfterNoise: reply.insert(reply.begin(), {0x13, 'z', 'q', 0x00, 'D', 'U'}); break;
    case SerialFault::PartialToken: reply.insert(reply.begin(), {'D', 'U', 'N', 'E', 'L', '_'}); break;
    case SerialFault::WrongLength:
        // The length byte follows the token. An acknowledgement has none and goes out unchanged.
        if (isRead)
            ++reply[kToken.size()];
        break;
    case SerialFault::NoCr:
        // A read answer keeps its size but ends in the wrong byte, whereas an acknowledgement
        // shrinks to the bare token.
        if (isRead)
            reply.back() = 0x0A;
        else
            reply.pop_back();
        break;
    case SerialFault::InPieces: {
        // Pieces go out 15 ms apart. A 14-byte answer is split into 3, 6 and 5 bytes, the first
        // two cuts both falling within the token and its length byte.
        const size_t cuts[] = {3, 9};
        size_t from = 0;
        int piece = 0;
        for (size_t cut : cuts) {
            cut = std::min(cut, reply.size());
            enqueue({now + std::chrono::milliseconds(15 * piece++),
                                 {reply.begin() + from, reply.begin() + cut}, false});
            from = cut;
        }
        enqueue({now + std::chrono::milliseconds(15 * piece), {reply.begin() + from, reply.end()}, false});
        return;
    }
    case SerialFault::WhileClosed: whenClosed = true; break;
    }
    enqueue({now, std::move(reply), whenClosed});
}

void FakeSerialCamera::enqueue(Pending pending)
{
    // In order of time, after those due at the same time.
    const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), pending.due,
                                     [](Clock::time_point due, const Pending& p) { return due < p.due; });
    m_pending.insert(at, std::move(pending));
}

}  // namespace testsupport
