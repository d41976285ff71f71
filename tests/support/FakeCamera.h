#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

struct ReceivedDatagram {
    Bytes data;
    std::string fromIp;
    uint16_t fromPort = 0;
    std::chrono::steady_clock::time_point at;

    uint8_t kind() const { return data.size() > 1 ? data[1] : 0; }
    uint8_t sub() const { return data.size() > 2 ? data[2] : 0; }
    uint8_t byte(size_t i) const { return i < data.size() ? data[i] : 0; }
};

// The camera's side of the datagram protocol, for tests: a UDP socket on a
// 127.x.y.z address served by a thread of its own. It records every datagram
// it receives and answers from the same port by a script the test sets.
// Unscripted requests get no answer.
class FakeCamera {
public:
    // Port 0 picks a free port.
    explicit FakeCamera(std::string address = "127.0.0.1", uint16_t port = 0);
    ~FakeCamera();
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    const std::string& address() const { return m_address; }
    uint16_t port() const { return m_port; }

    // A handler answers one request with any number of datagrams (none to
    // stay silent). Handlers run on the camera's thread.
    using Handler = std::function<std::vector<Bytes>(const ReceivedDatagram&)>;
    // Handles requests of `kind` (and `sub` when given; a handler for the
    // exact sub-command wins over one for the whole kind).
    void on(uint8_t kind, std::optional<uint8_t> sub, Handler handler);
    // Drops every handler, once none runs any more.
    void clearScript();

    // Ready-made answers.
    // Login replies: each login takes the next code; the last one repeats.
    void answerLogin(std::deque<uint8_t> codes, uint8_t replyKind = 0x89);
    // Status query (sub-command 8): a 32-byte reply with code 15 whose bytes
    // 4-30 are `record` (model code and the rest, as the test sets them).
    void answerStatus(const std::map<size_t, uint8_t>& bytes);
    // Name query (sub-command 7): camera name (code 9) and publisher name
    // (code 13), each 24 bytes at byte 7.
    void answerNames(const std::string& camera, const std::string& publisher);
    // Device information (sub-command 61): code 62 with `info` at bytes 7-14.
    void answerDeviceInfo(const std::array<uint8_t, 8>& info);
    // Next picture (sub-command 0): the datagrams `source` returns.
    void answerPictures(std::function<std::vector<Bytes>()> source);

    // Unsolicited traffic.
    void sendTo(const std::string& ip, uint16_t port, std::span<const uint8_t> data);
    void sendAlarmPush(const std::string& ip, uint16_t port);

    // What arrived so far.
    std::vector<ReceivedDatagram> received() const;
    std::vector<ReceivedDatagram> received(uint8_t kind, std::optional<uint8_t> sub = {}) const;
    void clearReceived();
    // Runs the caller's Qt event loop until `count` datagrams of `kind` (and
    // `sub`) arrived or `timeoutMs` passed.
    bool waitForRequests(size_t count, uint8_t kind, std::optional<uint8_t> sub, int timeoutMs) const;

    // CPU time the camera's serving thread has used, in seconds: what a
    // measurement of the process's CPU takes off to leave the viewer's.
    double cpuSeconds() const;

    // A 32-byte reply of `kind` with `code` at byte 3 and the given bytes.
    static Bytes reply(uint8_t kind, uint8_t sub, uint8_t code, const std::map<size_t, uint8_t>& bytes = {});

private:
    void run();
    void answer(const ReceivedDatagram& d);

    std::string m_address;
    uint16_t m_port = 0;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::optional<clockid_t> m_cpuClock;

    // Recursive: a handler may clear the script itself.
    std::recursive_mutex m_answering;
    mutable std::mutex m_mutex;
    std::vector<ReceivedDatagram> m_received;
    std::map<std::pair<int, int>, Handler> m_handlers;  // sub -1: whole kind
    std::deque<uint8_t> m_loginCodes;
};

}  // namespace testsupport
