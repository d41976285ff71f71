#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeCamera.h"

namespace testsupport {

// The camera's side of an attached RZ62 controller, on top of the fake
// camera: three stored name blocks that reads (0xB2 sub 0) are answered
// from with type-1 blocks and writes (0xB2 sub 3) go into, acknowledged
// with type 4 or 5; and switch frames (0x92 sub 0x51), answered with a
// command reply. Every answer can be delayed, withheld, or, for reads,
// replaced by a password request (type 2).
class CameraRZ62Store {
public:
    static constexpr size_t BlockSize = 224;
    using Block = std::array<uint8_t, BlockSize>;

    explicit CameraRZ62Store(FakeCamera& camera);

    // Stores block `n`: the ID bytes and five names (cut at 40 bytes).
    void setBlock(uint8_t n, std::array<uint8_t, 2> id, const std::array<std::string, 5>& names);
    // The stored block `n` as a read would answer it.
    Block block(uint8_t n) const;

    enum class ReadAnswer { Data, Silent, Password };
    void answerReads(ReadAnswer answer);
    // Type 4 or 5; 0 stays silent. Writes are stored either way.
    void answerWrites(uint8_t type);
    // The command reply code a switch frame gets (82, 83, 84); none for
    // silence.
    void answerSwitch(std::optional<uint8_t> code);
    // Every answer waits this long first.
    void delayAnswers(int ms);

    // The name blocks written so far, whole, in order.
    std::vector<Bytes> writes() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::array<Block, 3> blocks{};
        ReadAnswer reads = ReadAnswer::Data;
        uint8_t writeType = 4;
        std::optional<uint8_t> switchCode = 82;
        int delayMs = 0;
        std::vector<Bytes> writes;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace testsupport
