/*
 * Plays the camera side of a name-block store by registering three request handlers when it is
 * constructed. The handlers and the public methods meet in one mutex-guarded state, so a changed
 * setting applies to later requests without registering anything again. Writes update the blocks
 * that later reads return.
 */
#include "tests/support/CameraRZ62Store.h"

#include <algorithm>
#include <thread>

namespace testsupport {

namespace {
constexpr uint8_t kNameBlockRequest = 0xB2;
constexpr uint8_t kNameBlockReply = 0xB1;
constexpr uint8_t kCommandRequest = 0x92;
constexpr uint8_t kCommandReply = 0x91;
constexpr uint8_t kSwitchFrame = 0x51;
// Directly behind the names: five of 40 bytes from 14 on end at 213.
constexpr size_t kBlockNumber = 214;

Bytes reply(const CameraRZ62Store::Block& stored, uint8_t sub, uint8_t type, uint8_t n)
{
    // The header, block number and last byte are overwritten in the copy, so whatever the stored
    // block holds there never goes out.
    Bytes d(stored.begin(), stored.end());
    d[0] = 0x27;
    d[1] = kNameBlockReply;
    d[2] = sub;
    d[3] = type;
    d[kBlockNumber] = n;
    d[CameraRZ62Store::BlockSize - 1] = 1;
    return d;
}
}  // namespace

CameraRZ62Store::CameraRZ62Store(FakeCamera& camera)
{
    // The handlers share ownership of the state instead of capturing this, so they stay valid if
    // the store is destroyed before the camera.
    auto state = m_state;
    auto pause = [state] {
        int ms = 0;
        {
            // Only the delay is read under the lock; sleeping with it held would block the setters
            // and getters for the whole wait.
            std::lock_guard lock(state->mutex);
            ms = state->delayMs;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    camera.on(kNameBlockRequest, 0, [state, pause](const ReceivedDatagram& d) {
        pause();
        std::lock_guard lock(state->mutex);
        const uint8_t n = d.byte(kBlockNumber);
        if (state->reads == ReadAnswer::Silent || n >= state->blocks.size())
            return std::vector<Bytes>{};
        if (state->reads == ReadAnswer::Password)
            return std::vector<Bytes>{reply(Block{}, 0, 2, n)};
        return std::vector<Bytes>{reply(state->blocks[n], 0, 1, n)};
    });
    camera.on(kNameBlockRequest, 3, [state, pause](const ReceivedDatagram& d) {
        pause();
        std::lock_guard lock(state->mutex);
        // Recorded before the checks, so a write with a bad block number or length still shows up
        // in writes().
        state->writes.push_back(d.data);
        const uint8_t n = d.byte(kBlockNumber);
        // Only bytes 12 to 213 are taken over, the ID and names. The length test keeps the copy
        // inside the datagram.
        if (n < state->blocks.size() && d.data.size() >= BlockSize)
            std::copy(d.data.begin() + 12, d.data.begin() + kBlockNumber, state->blocks[n].begin() + 12);
        if (state->writeType == 0)
            return std::vector<Bytes>{};
        return std::vector<Bytes>{reply(Block{}, 3, state->writeType, n)};
    });
    camera.on(kCommandRequest, kSwitchFrame, [state, pause](const ReceivedDatagram&) {
        pause();
        std::lock_guard lock(state->mutex);
        if (!state->switchCode)
            return std::vector<Bytes>{};
        return std::vector<Bytes>{FakeCamera::reply(kCommandReply, kSwitchFrame, *state->switchCode)};
    });
}

void CameraRZ62Store::setBlock(uint8_t n, std::array<uint8_t, 2> id, const std::array<std::string, 5>& names)
{
    std::lock_guard lock(m_state->mutex);
    // Throws std::out_of_range for a block number above 2.
    Block& b = m_state->blocks.at(n);
    b.fill(0);
    b[12] = id[0];
    b[13] = id[1];
    // Name i starts at 14 + 40 * i, the last at 174. A name of 40 bytes or more gets no
    // terminating zero.
    for (size_t i = 0; i < names.size(); ++i)
        std::copy_n(names[i].begin(), std::min<size_t>(names[i].size(), 40), b.begin() + 14 + 40 * i);
}

CameraRZ62Store::Block CameraRZ62Store::block(uint8_t n) const
{
    std::lock_guard lock(m_state->mutex);
    Bytes d = reply(m_state->blocks.at(n), 0, 1, n);
    Block b{};
    std::copy(d.begin(), d.end(), b.begin());
    return b;
}

void CameraRZ62Store::answerReads(ReadAnswer answer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->reads = answer;
}

void CameraRZ62Store::answerWrites(uint8_t type)
{
    std::lock_guard lock(m_state->mutex);
    m_state->writeType = type;
}

void CameraRZ62Store::answerSwitch(std::optional<uint8_t> code)
{
    std::lock_guard lock(m_state->mutex);
    m_state->switchCode = code;
}

void CameraRZ62Store::delayAnswers(int ms)
{
    std::lock_guard lock(m_state->mutex);
    m_state->delayMs = ms;
}

std::vector<Bytes> CameraRZ62Store::writes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->writes;
}

}  // namespace testsupport
