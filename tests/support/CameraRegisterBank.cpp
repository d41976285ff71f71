#include "tests/support/CameraRegisterBank.h"

#include <algorithm>

namespace testsupport {

namespace {
constexpr uint8_t kCommandRequest = 0x92;
constexpr uint8_t kCommandReply = 0x91;
}  // namespace

CameraRegisterBank::CameraRegisterBank(FakeCamera& camera) : m_camera(camera)
{
    auto state = m_state;
    camera.on(kCommandRequest, 0x40, [state](const ReceivedDatagram& d) {
        std::lock_guard lock(state->mutex);
        const uint8_t reg = d.byte(15);
        return std::vector<Bytes>{FakeCamera::reply(kCommandReply, 0x40, 0x41, {{15, reg}, {16, state->registers[reg]}})};
    });
    camera.on(kCommandRequest, 0x43, [state](const ReceivedDatagram& d) {
        std::lock_guard lock(state->mutex);
        const uint8_t reg = d.byte(15);
        const uint8_t value = d.byte(16);
        state->registers[reg] = value;
        state->writes.push_back({reg, value});
        std::array<uint8_t, 8> pw{};
        for (size_t i = 0; i < pw.size(); ++i)
            pw[i] = d.byte(7 + i);
        state->passwords.push_back(pw);
        if (!state->echo)
            return std::vector<Bytes>{};
        return std::vector<Bytes>{FakeCamera::reply(kCommandReply, 0x43, 0x44, {{15, reg}, {16, value}})};
    });
}

void CameraRegisterBank::set(uint8_t reg, uint8_t value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->registers[reg] = value;
}

void CameraRegisterBank::set(const std::map<uint8_t, uint8_t>& values)
{
    for (auto [reg, value] : values)
        set(reg, value);
}

uint8_t CameraRegisterBank::value(uint8_t reg) const
{
    std::lock_guard lock(m_state->mutex);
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
        std::lock_guard lock(m_state->mutex);
        m_state->adjustCodes = std::move(codes);
    }
    auto state = m_state;
    m_camera.on(kCommandRequest, 0x01, [state](const ReceivedDatagram&) {
        std::lock_guard lock(state->mutex);
        if (state->adjustCodes.empty())
            return std::vector<Bytes>{};
        const uint8_t code = state->adjustCodes.front();
        if (state->adjustCodes.size() > 1)
            state->adjustCodes.pop_front();
        return std::vector<Bytes>{FakeCamera::reply(kCommandReply, 0x01, code)};
    });
}

void CameraRegisterBank::answerVersion(std::array<uint8_t, 4> bytes)
{
    m_camera.answerStatus({{12, bytes[0]}, {13, bytes[1]}, {14, bytes[2]}, {15, bytes[3]}});
}

}  // namespace testsupport
