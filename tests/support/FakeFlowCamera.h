#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "tests/support/FakeCamera.h"
#include "tests/support/FakeSetupCamera.h"

namespace testsupport {

// A camera as the flow-control window meets it: login codes, a status reply
// with its version digits and flow value, the flow-value request (through
// the setup side, with its supervisor-password check) and a picture of the
// chosen size code for every next-picture request, each with a new frame id.
class FakeFlowCamera {
public:
    FakeFlowCamera();
    ~FakeFlowCamera() { m_camera.clearScript(); }
    FakeFlowCamera(const FakeFlowCamera&) = delete;
    FakeFlowCamera& operator=(const FakeFlowCamera&) = delete;

    FakeCamera& camera() { return m_camera; }
    FakeSetupCamera& setup() { return m_setup; }

    void setVersion(uint8_t first, uint8_t second)
    {
        m_first = first;
        m_second = second;
    }
    void setFlowValue(uint8_t value);
    uint8_t flowValue() const { return m_setup.settings().flowValue; }
    void setSupervisorPassword(const std::string& password);
    // Each login takes the next code; the last one repeats.
    void answerLogin(std::deque<uint8_t> codes);
    void setSizeCode(char code) { m_sizeCode = code; }
    // How long the camera takes to answer the status query.
    void setStatusDelayMs(int ms) { m_statusDelayMs = ms; }
    // Next-picture requests left unanswered from now on.
    void holdPictures(bool on) { m_holdPictures = on; }
    int picturesSent() const { return m_picturesSent; }
    // Every answer but the pictures goes out `copies` times in a row.
    void sendCopies(int copies);
    // Each login answer comes after a stray status reply that names another
    // flow value, and each flow answer after stray acknowledgements.
    void sendStrays(bool on);

private:
    std::vector<Bytes> statusReply(uint8_t flowValue) const;

    struct Login {
        std::mutex mutex;
        std::deque<uint8_t> codes;
    };
    FakeCamera m_camera;
    FakeSetupCamera m_setup;
    std::shared_ptr<Login> m_login = std::make_shared<Login>();
    std::atomic<uint8_t> m_first{3};
    std::atomic<uint8_t> m_second{2};
    std::atomic<char> m_sizeCode{'B'};
    std::atomic<bool> m_holdPictures{false};
    std::atomic<int> m_picturesSent{0};
    std::atomic<int> m_copies{1};
    std::atomic<int> m_statusDelayMs{0};
    std::atomic<bool> m_strays{false};
};

}  // namespace testsupport
