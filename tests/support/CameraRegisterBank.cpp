/*
 * Simulates a register bank behind a fake camera: reads and writes work on one shared map, and the
 * writes are also logged for tests to inspect. Read and write handlers exist from construction on;
 * adjust-mode, version and login requests get theirs when the matching method is called. Handlers
 * and setters share one mutex-guarded state, and answers pass through a common step that adds
 * strays and repeats.
 */
#include "tests/support/CameraRegisterBank.h"

#include <algorithm>

namespace testsupport {

namespace {
constexpr uint8_t kCommandRequest = 0x92;
constexpr uint8_t kCommandReply = 0x91;
}  // namespace

// The caller must hold the mutex; locking it here again would deadlock. With two strays and copies
// at 2, four datagrams result, strays first. A count of zero leaves only the strays.
std::vector<Bytes> CameraRegisterBank::State::out(const Bytes& answer, std::vector<Bytes> strayAnswers) const
{
    std::vector<Bytes> all;
    if (strays)
        all = std::move(strayAnswers);
    for (int copy = 0; copy < copies; ++copy)
        all.push_back(answer);
    return all;
}

CameraRegisterBank::CameraRegisterBank(FakeCamera& camera) : m_camera(camera)
{
    auto state = m_state;
    camera.on(kCommandRequest, 0x40, [state](const ReceivedDatagram& d) {
        std::lock_guard lock(state->mutex);
        if (!state->reads)
            return std::vector<Bytes>{};
        const uint8_t reg = d.byte(15);
        std::vector<Bytes> others;
        // Strays carry inverted values, 0x12 as 0xED, so a client that ignores the register number
        // picks up a value that is wrong for that register too.
        for (const auto& [other, value] : state->registers)
            if (other != reg)
                others.push_back(FakeCamera::reply(kCommandReply, 0x40, 0x41,
                                                   {{15, other}, {16, static_cast<uint8_t>(value ^ 0xFF)}}));
        // Reading an unknown register answers 0 and also creates its entry, which then appears
        // among the strays of later reads of other registers.
        return state->out(FakeCamera::reply(kCommandReply, 0x40, 0x41, {{15, reg}, {16, state->registers[reg]}}),
                          std::move(others));
    });
    camera.on(kCommandRequest, 0x43, [state](const ReceivedDatagram& d) {
        std::lock_guard lock(state->mutex);
        const uint8_t reg = d.byte(15);
        const uint8_t value = d.byte(16);
        // Stored and logged before the echo setting is looked at, so a silent write still takes
        // effect. Each write adds one entry to both logs, which keeps their indexes matched.
        state->registers[reg] = value;
        state->writes.push_back({reg, value});
        std::array<uint8_t, 8> pw{};
        for (size_t i = 0; i < pw.size(); ++i)
            pw[i] = d.byte(7 + i);
        state->passwords.push_back(pw);
        if (!state->echo)
            return std::vector<Bytes>{};
        // The stray names the same register with the inverted value, so only a check of the value
        // tells it from the real echo.
        return state->out(FakeCamera::reply(kCommandReply, 0x43, 0x44, {{15, reg}, {16, value}}),
                          {FakeCamera::reply(kCommandReply, 0x43, 0x44,
                                             {{15, reg}, {16, static_cast<uint8_t>(value ^ 0xFF)}})});
    });
}

void CameraRegisterBank::set(uint8_t reg, uint8_t value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->registers[reg] = value;
}

void CameraRegisterBank::set(const std::map<uint8_t, uint8_t>& values)
{
    // The lock is taken per register, not around the loop, because set() locks the same
    // non-recursive mutex. A request handled in between can see part of the new values.
    for (auto [reg, value] : values)
        set(reg, value);
}

uint8_t CameraRegisterBank::value(uint8_t reg) const
{
    std::lock_guard lock(m_state->mutex);
    // Uses find() so that asking for an unknown register adds no entry, unlike a read request.
    const auto it = m_state->registers.find(reg);
    return it == m_state->registers.end() ? 0 : it->second;
}

std::vector<common::RegisterWrite> CameraRegisterBank::writes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->writes;
}

std::vector<std::array<uint8_t, 8>> CameraRegisterBank::writePasswords() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->passwords;
}

void CameraRegisterBank::echoWrites(bool on)
{
    std::lock_guard lock(m_state->mutex);
    m_state->echo = on;
}

void CameraRegisterBank::answerAdjustMode(std::deque<uint8_t> codes)
{
    {
        // The codes are in place before the handler is registered, and the lock is released before
        // the camera is called.
        std::lock_guard lock(m_state->mutex);
        m_state->adjustCodes = std::move(codes);
    }
    auto state = m_state;
    m_camera.on(kCommandRequest, 0x01, [state](const ReceivedDatagram&) {
        std::lock_guard lock(state->mutex);
        if (state->adjustCodes.empty())
            return std::vector<Bytes>{};
        const uint8_t code = state->adjustCodes.front();
        // The last code stays in the queue: {0x14, 0x13} refuses once and then grants every time.
        // An empty queue means silence.
        if (state->adjustCodes.size() > 1)
            state->adjustCodes.pop_front();
        return state->out(FakeCamera::reply(kCommandReply, 0x01, code));
    });
}

void CameraRegisterBank::answerVersion(std::array<uint8_t, 4> bytes)
{
    auto state = m_state;
    // The version bytes are copied into the handler, while the number of copies is still looked up
    // at each request.
    m_camera.on(kCommandRequest, 0x08, [state, bytes](const ReceivedDatagram&) {
        std::lock_guard lock(state->mutex);
        return state->out(FakeCamera::reply(kCommandReply, 0x08, 0x0F,
                                            {{12, bytes[0]}, {13, bytes[1]}, {14, bytes[2]}, {15, bytes[3]}}));
    });
}

void CameraRegisterBank::answerLogin(std::deque<uint8_t> codes)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->loginCodes = std::move(codes);
    }
    auto state = m_state;
    // The login's content is not examined; the queued codes alone decide the outcome.
    m_camera.on(0x8A, std::nullopt, [state](const ReceivedDatagram&) {
        std::lock_guard lock(state->mutex);
        if (state->loginCodes.empty())
            return std::vector<Bytes>{};
        const uint8_t code = state->loginCodes.front();
        if (state->loginCodes.size() > 1)
            state->loginCodes.pop_front();
        return state->out(FakeCamera::reply(0x89, 0, 0, {{18, code}}));
    });
}

void CameraRegisterBank::answerReads(bool on)
{
    std::lock_guard lock(m_state->mutex);
    m_state->reads = on;
}

void CameraRegisterBank::sendCopies(int copies)
{
    std::lock_guard lock(m_state->mutex);
    m_state->copies = copies;
}

void CameraRegisterBank::sendStrays(bool on)
{
    // Affects register reads and writes only, since the other answers pass no strays along.
    std::lock_guard lock(m_state->mutex);
    m_state->strays = on;
}

}  // namespace testsupport
