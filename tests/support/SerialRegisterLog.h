#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/support/FakeSerialCamera.h"

namespace testsupport {

// A register request as the fake serial camera logged it: its three command
// bytes (the register code, the register, the third byte) and, for a write,
// the value it carried.
struct RegisterRequest {
    char Kind = 0;  // 'R' or 'W'
    uint8_t Register = 0;
    uint8_t Third = 0;  // a read: the value the program held; a write: the value again
    uint8_t Value = 0;  // a write's data value
    bool operator==(const RegisterRequest&) const = default;
};

// Every register request in the camera's log, in order.
std::vector<RegisterRequest> RegisterRequests(const FakeSerialCamera& camera);
// Only the reads, as (register, third byte) pairs; only the writes, as
// (register, value) pairs.
std::vector<std::pair<uint8_t, uint8_t>> RegisterReads(const FakeSerialCamera& camera);
std::vector<std::pair<uint8_t, uint8_t>> RegisterWrites(const FakeSerialCamera& camera);

// A camera whose line never goes quiet: while it lives, a few bytes go out
// every `periodMs`.
class NeverQuietLine {
public:
    explicit NeverQuietLine(FakeSerialCamera& camera, int periodMs = 50);
    ~NeverQuietLine();
    NeverQuietLine(const NeverQuietLine&) = delete;
    NeverQuietLine& operator=(const NeverQuietLine&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace testsupport
