/*
 * Turns the fake camera's request log into plain register records, from which the read and write
 * lists are filtered, and keeps a camera's line busy from a background thread until the owning
 * object is destroyed.
 */
#include "tests/support/SerialRegisterLog.h"

namespace testsupport {

namespace {

constexpr uint8_t kRegisterCode = 0x7A;

}  // namespace

std::vector<RegisterRequest> RegisterRequests(const FakeSerialCamera& camera)
{
    std::vector<RegisterRequest> out;
    for (const auto& r : camera.requests()) {
        // The fixed indexes below rely on this length check. A write's value is taken from index 8
        // once there are 10 bytes; a shorter write stays in the list with Value 0.
        if ((r.kind() != 'R' && r.kind() != 'W') || r.code() != kRegisterCode || r.bytes.size() < 8)
            continue;
        RegisterRequest q{r.kind(), r.bytes[5], r.bytes[6], 0};
        if (q.Kind == 'W' && r.bytes.size() >= 10)
            q.Value = r.bytes[8];
        out.push_back(q);
    }
    return out;
}

std::vector<std::pair<uint8_t, uint8_t>> RegisterReads(const FakeSerialCamera& camera)
{
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (const auto& q : RegisterRequests(camera))
        if (q.Kind == 'R')
            out.emplace_back(q.Register, q.Third);
    return out;
}

std::vector<std::pair<uint8_t, uint8_t>> RegisterWrites(const FakeSerialCamera& camera)
{
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (const auto& q : RegisterRequests(camera))
        if (q.Kind == 'W')
            out.emplace_back(q.Register, q.Value);
    return out;
}

NeverQuietLine::NeverQuietLine(FakeSerialCamera& camera, int periodMs)
    : m_thread([this, &camera, periodMs] {
          while (!m_stop.load()) {
              camera.send({0x00, 0x55, 0xAA});
              std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
          }
      })
{
}

NeverQuietLine::~NeverQuietLine()
{
    // The thread looks at the flag once per round, so join can wait about one period. The camera
    // must outlive this object.
    m_stop.store(true);
    m_thread.join();
}

}  // namespace testsupport
