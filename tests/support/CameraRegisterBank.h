#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/RegisterMaps.h"
#include "tests/support/FakeCamera.h"

namespace testsupport {

// The picture chip's registers behind a fake camera: a register read
// (sub-command 0x40) is answered with code 0x41 and the stored value, a
// write (0x43) is stored and echoed with code 0x44. Also the camera's side of
// the adjust-mode request (sub-command 1), which it grants (0x13) or refuses
// for a wrong password (0x14), of the status query and of the login. Every
// answer can go out more than once, and after strays: the values of the
// other registers before a read's answer, an echo of another value before a
// write's.
class CameraRegisterBank {
public:
    explicit CameraRegisterBank(FakeCamera& camera);

    void set(uint8_t reg, uint8_t value);
    void set(const std::map<uint8_t, uint8_t>& values);
    // 0 for a register never set or written.
    uint8_t value(uint8_t reg) const;
    // Every write request received, in order of arrival.
    std::vector<common::RegisterWrite> writes() const;
    // The supervisor passwords the writes carried (bytes 7-14), in order.
    std::vector<std::array<uint8_t, 8>> writePasswords() const;
    // Writes are stored either way; silent ones are not echoed.
    void echoWrites(bool on);

    // Each adjust-mode request takes the next code; the last one repeats.
    void answerAdjustMode(std::deque<uint8_t> codes);
    // The status reply with version bytes 12, 13, 14, 15.
    void answerVersion(std::array<uint8_t, 4> bytes);
    // Each login takes the next code (byte 18 of the reply); the last one
    // repeats.
    void answerLogin(std::deque<uint8_t> codes);
    // Register reads go unanswered while off.
    void answerReads(bool on);
    void sendCopies(int copies);
    void sendStrays(bool on);

private:
    struct State {
        std::mutex mutex;
        std::map<uint8_t, uint8_t> registers;
        std::vector<common::RegisterWrite> writes;
        std::vector<std::array<uint8_t, 8>> passwords;
        bool echo = true;
        bool reads = true;
        int copies = 1;
        bool strays = false;
        std::deque<uint8_t> adjustCodes;
        std::deque<uint8_t> loginCodes;

        // `answer` as many times as the copies say, after `strays` when on.
        std::vector<Bytes> out(const Bytes& answer, std::vector<Bytes> strayAnswers = {}) const;
    };
    FakeCamera& m_camera;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace testsupport
