#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/FakeCamera.h"
#include "viewer/link/SettingsRecords.h"

namespace testsupport {

// The settings a fake camera holds, as its setup requests read and write
// them.
struct CameraSettings {
    viewer::link::NetworkSettingsRecord network;
    viewer::link::MailSettingsRecord mail;
    viewer::link::StatusRecord status;
    viewer::link::MotionUponTriggerRecord motionUpon;
    viewer::link::GprsSettingsRecord gprs;
    uint8_t flowValue = 0;
    // The password that the camera wants from setup requests; empty takes
    // any.
    std::string supervisorPassword;
};

// The setup side of a fake camera: answers the setup dialogs' requests from
// one settings state. Reads answer with the state; writes change it, so a
// later read shows them; the apply request gets no answer and leaves the
// camera silent for a while, as a restarting camera is. A request without
// the right supervisor password is refused where the camera refuses it.
//
// Knobs for the failures a dialog must live with: a delay before each
// answer, answers dropped, a forced reply code, answers from another port or
// address, answers of the wrong length, every answer sent more than once,
// and acknowledgements of writes nobody asked for.
class FakeSetupCamera {
public:
    explicit FakeSetupCamera(FakeCamera& camera);
    ~FakeSetupCamera();
    FakeSetupCamera(const FakeSetupCamera&) = delete;
    FakeSetupCamera& operator=(const FakeSetupCamera&) = delete;

    CameraSettings settings() const;
    void setSettings(const CameraSettings& settings);

    void setDelayMs(int ms) { m_delayMs = ms; }
    void dropAnswers(int count) { m_drop = count; }
    void forceCode(std::optional<uint8_t> code);
    // Answers go out from `other`'s socket (another port or address).
    void answerFrom(FakeCamera* other);
    // Answers grow by 32 bytes that their block byte does not count.
    void sendWrongLength(bool on) { m_wrongLength = on; }
    // How long the camera stays silent after an apply request.
    void setRestartMs(int ms) { m_restartMs = ms; }
    // Every answer goes out `copies` times in a row.
    void sendCopies(int copies) { m_copies = copies; }
    // Each answer comes after strays: the acknowledgements of every write
    // step (mail, network and GPRS writes, the first cameras' trigger
    // commands, the security, schedule, trigger-output and flow writes)
    // that this request is not, as a camera that repeats old answers sends
    // them. A dialog whose chain steps one request at a time waits for none
    // of them.
    void sendStrays(bool on) { m_strays = on; }

private:
    std::vector<Bytes> answer(const ReceivedDatagram& request);
    std::vector<Bytes> setupRequest(const ReceivedDatagram& request);
    std::vector<Bytes> mailRequest(const ReceivedDatagram& request);
    std::vector<Bytes> gprsRequest(const ReceivedDatagram& request);
    std::vector<Bytes> commandRequest(const ReceivedDatagram& request);
    bool passwordOk(const ReceivedDatagram& request, size_t at) const;
    std::vector<Bytes> deliver(const ReceivedDatagram& request, std::vector<Bytes> answers);

    FakeCamera& m_camera;
    mutable std::mutex m_mutex;
    CameraSettings m_settings;
    std::optional<uint8_t> m_forcedCode;
    FakeCamera* m_other = nullptr;
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_drop{0};
    std::atomic<bool> m_wrongLength{false};
    std::atomic<int> m_copies{1};
    std::atomic<bool> m_strays{false};
    std::atomic<int> m_restartMs{300};
    std::chrono::steady_clock::time_point m_silentUntil{};
};

// A fake info server: acknowledges a camera's hello (a DirectoryRequest)
// with a DirectoryReply of the same length and sub-command.
class FakeInfoServer {
public:
    FakeInfoServer();
    FakeCamera& socket() { return m_socket; }

private:
    FakeCamera m_socket;
};

}  // namespace testsupport
