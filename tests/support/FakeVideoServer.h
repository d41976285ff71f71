#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "tests/support/FakeCamera.h"

namespace testsupport {

// The server side of the video-server setup dialogs on top of a fake
// camera's socket: a settings image (network, video, names, MAC, the 256-byte
// mail record, status with its clock, trigger outputs) that reads answer
// from and writes replace. Reads are answered from the port the request
// reached; the apply request makes the server silent for a while, as a
// restarting server is.
//
// Knobs for what a dialog must live with: the first N of a request dropped,
// a request never answered, refusals until the right password, a forced
// error code, answers from another port, short or misframed mail replies,
// every answer sent more than once, and answers nobody asked for.
class FakeVideoServer {
public:
    explicit FakeVideoServer(FakeCamera& socket);
    ~FakeVideoServer();
    FakeVideoServer(const FakeVideoServer&) = delete;
    FakeVideoServer& operator=(const FakeVideoServer&) = delete;

    // Images of whole datagrams (framing bytes are ignored): bytes 12 on of
    // the 128-byte records, of the 256-byte mail record, 4-30 of the status.
    using Image128 = std::array<uint8_t, 128>;
    Image128 network() const;
    Image128 video() const;
    Image128 names() const;
    std::array<uint8_t, 6> mac() const;
    std::array<uint8_t, 256> mail() const;
    std::array<uint8_t, 32> status() const;
    std::array<uint8_t, 4> outputs() const;
    void setNetwork(const Image128& image);
    void setVideo(const Image128& image);
    void setNames(const Image128& image);
    void setMac(const std::array<uint8_t, 6>& mac);
    void setMail(const std::array<uint8_t, 256>& image);
    void setStatus(const std::array<uint8_t, 32>& image);

    // A request is named by kind and sub-command.
    using Request = std::pair<uint8_t, uint8_t>;
    void dropFirst(Request request, int count);
    void neverAnswer(Request request);
    // Setup reads 0 and 0x10 are refused (codes 5 and 18) until they carry
    // `password`; `shortRefusal` sends the refusal as 32 bytes.
    void requirePassword(const std::string& password, bool shortRefusal = false);
    // Setup requests are answered with code 15.
    void failSetup(bool on) { m_fail = on; }
    void answerFrom(FakeCamera* other);
    enum class MailForm { Long, Short160, Misframed };
    void setMailForm(MailForm form) { m_mailForm = form; }
    void setRestartMs(int ms) { m_restartMs = ms; }
    // The channel-selection answers: 86 picture, 88 no signal.
    void answerChannelSelect(std::optional<uint8_t> code);
    // Every answer goes out `copies` times in a row.
    void sendCopies(int copies) { m_copies = copies; }
    // Each answer comes after strays of the other direction: an answer to a
    // read after the acknowledgements of every write, an answer to a write
    // after the data replies of every read (the settings as the server
    // holds them before that write). A transfer that reads does not wait
    // for a write's answer, nor one that writes for a read's.
    void sendStrays(bool on) { m_strays = on; }

private:
    std::vector<Bytes> answer(const ReceivedDatagram& request);
    std::vector<Bytes> setupRequest(const ReceivedDatagram& r);
    std::vector<Bytes> mailRequest(const ReceivedDatagram& r);
    std::vector<Bytes> commandRequest(const ReceivedDatagram& r);
    std::vector<Bytes> strays(bool forRead);

    FakeCamera& m_socket;
    mutable std::mutex m_mutex;
    Image128 m_network{}, m_video{}, m_names{};
    std::array<uint8_t, 6> m_mac{0x02, 0xA7, 0x5C, 0x01, 0x02, 0x03};
    std::array<uint8_t, 256> m_mail{};
    std::array<uint8_t, 32> m_status{};
    std::array<uint8_t, 4> m_outputs{};
    std::map<Request, int> m_drop;
    std::set<Request> m_never;
    std::optional<std::string> m_password;
    bool m_shortRefusal = false;
    FakeCamera* m_other = nullptr;
    std::optional<uint8_t> m_channelAnswer;
    std::atomic<bool> m_fail{false};
    std::atomic<MailForm> m_mailForm{MailForm::Long};
    std::atomic<int> m_restartMs{300};
    std::atomic<int> m_copies{1};
    std::atomic<bool> m_strays{false};
    std::chrono::steady_clock::time_point m_silentUntil{};
};

}  // namespace testsupport
