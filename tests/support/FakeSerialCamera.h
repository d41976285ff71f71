#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PtyLine.h"

namespace testsupport {

// What the fake camera does with the answer to one request.
enum class SerialFault {
    None,
    Silent,        // no answer
    Late,          // the answer after Options::lateMs
    LowerCase,     // "dunel_ok"
    AfterNoise,    // noise bytes before the answer
    PartialToken,  // the start of a token, then the whole answer
    WrongLength,   // a read's length byte one too high (the data as usual)
    NoCr,          // a write's token without CR; a read's last byte LF in place of CR
    InPieces,      // the answer in three pieces, a few milliseconds apart
    WhileClosed,   // the answer once the program has closed its port
};

// One request as the camera parsed it.
struct SerialRequest {
    std::chrono::steady_clock::time_point at;
    std::vector<uint8_t> bytes;  // the whole request, CR included
    int rate = 0;                // the program's line rate when it came
    char kind() const { return bytes.size() > 3 ? char(bytes[3]) : 0; }  // 'R', 'W', 'S'
    uint8_t code() const { return bytes.size() > 4 ? bytes[4] : 0; }
};

// The camera's side of the serial line, on a pseudo-terminal of its own,
// served by a thread: it parses "AT+R", "AT+W" and "AT+S" requests
// (resynchronising on "AT+"), answers from an item store and a register file
// preloaded for a model, and applies the faults a test queues, one per
// answered request. Bytes sent at a rate other than the camera's are noise:
// logged, never answered. The decoder keeps its registers per video input
// (the channel item picks the bank). It can be unplugged (its device goes
// away, as a USB adapter pulled out) and plugged in again, behind the same
// link when it has one.
class FakeSerialCamera {
public:
    struct Options {
        int model = 1;              // 1 to 6: the identity pair it answers
        int rate = 115200;
        int lateMs = 300;           // SerialFault::Late
        int rebootSilenceMs = 3000; // deaf after a reboot command
        int quietSwitchMs = 500;    // a written rate applies after this much quiet
        bool acknowledgeRegisterWrites = true;  // off: register writes go unanswered
        std::string link;           // a symbolic link to the device, kept across re-plugs
    };

    explicit FakeSerialCamera(Options options);
    FakeSerialCamera() : FakeSerialCamera(Options{}) {}
    ~FakeSerialCamera();
    FakeSerialCamera(const FakeSerialCamera&) = delete;
    FakeSerialCamera& operator=(const FakeSerialCamera&) = delete;

    // The device the program opens: the link when there is one.
    std::string path() const;
    int rate() const;
    void setRate(int rate);

    // The device goes away: both ends of its pseudo-terminal close (the
    // program's end hangs up), the link goes, answers not yet sent are lost.
    // Plugging in makes a new device (behind the link) with the store and
    // registers as they were; the camera has restarted out of image mode.
    void unplug();
    void plugIn();
    bool plugged() const;

    void setItem(uint8_t code, std::vector<uint8_t> data);
    std::vector<uint8_t> item(uint8_t code) const;
    // Registers of the input the channel item selects, or of `channel`.
    void setRegister(uint8_t reg, uint8_t value);
    uint8_t registerValue(uint8_t reg) const;
    void setRegister(int channel, uint8_t reg, uint8_t value);
    uint8_t registerValue(int channel, uint8_t reg) const;
    bool imageMode() const;

    // Faults for the next answered requests, in order.
    void addFaults(std::initializer_list<SerialFault> faults);
    // Unsolicited bytes, sent at once.
    void send(std::vector<uint8_t> bytes);

    std::vector<SerialRequest> requests() const;
    // Every byte read from the line so far, noise included; a request is in
    // the log by the time its bytes count here. The log's clearing leaves it.
    size_t bytesHeard() const;
    // Bursts of bytes that came at a wrong rate or while rebooting, by rate.
    std::vector<int> noiseRates() const;
    void clearLog();
    // Each log line: time, what came (hex), rate. The standalone program
    // prints them.
    void setLogger(std::function<void(const std::string&)> logger);

    // The data length of an item write, by code; 0 for an unknown code.
    static int writeLength(uint8_t code);
    static const std::array<int, 15>& rates();

    // Answers to requests the item store does not serve (picture frames):
    // pieces sent `after` the request; a stop request ("AT+S") drops those
    // still waiting. An empty answer leaves the request to the item store.
    // Runs on the serving thread with the camera locked: it must not call
    // back into the camera.
    struct TimedPiece {
        std::chrono::microseconds after{0};
        std::vector<uint8_t> bytes;
    };
    using RequestHook = std::function<std::vector<TimedPiece>(const SerialRequest& request, bool imageMode, int rate)>;
    void setRequestHook(RequestHook hook);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
        bool whenClosed = false;
        bool stoppable = false;
    };

    void run();
    void arrived(const uint8_t* data, size_t size);
    void parse(Clock::time_point at, int rate);
    void answer(const SerialRequest& request);
    std::vector<uint8_t> replyTo(const SerialRequest& request, bool& isRead);
    void schedule(std::vector<uint8_t> reply, bool isRead);
    void enqueue(Pending pending);
    void log(const std::string& what, const std::vector<uint8_t>& bytes, int rate);
    void wake() const;
    void followPlug();
    void setPlugged(bool plugged);
    int channel() const;

    Options m_options;
    std::unique_ptr<PtyLine> m_line;
    bool m_wantPlugged = true;
    std::condition_variable m_plugChanged;
    int m_wake[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::map<uint8_t, std::vector<uint8_t>> m_items;
    std::array<std::array<uint8_t, 256>, 4> m_registers{};
    bool m_imageMode = false;
    int m_rate;
    int m_pendingRate = 0;
    Clock::time_point m_lastArrival;
    Clock::time_point m_lastNoise;
    Clock::time_point m_deafUntil;
    std::deque<SerialFault> m_faults;
    std::vector<uint8_t> m_input;
    std::deque<Pending> m_pending;  // by time due
    std::vector<uint8_t> m_output;
    std::vector<SerialRequest> m_requests;
    std::vector<int> m_noise;
    size_t m_heard = 0;
    std::function<void(const std::string&)> m_logger;
    RequestHook m_hook;
    Clock::time_point m_start = Clock::now();
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace testsupport
