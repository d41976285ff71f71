#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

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
    void answerLogin(std::deque<uint8_t> codes) { m_camera.answerLogin(std::move(codes)); }
    void setSizeCode(char code) { m_sizeCode = code; }
    // Next-picture requests left unanswered from now on.
    void holdPictures(bool on) { m_holdPictures = on; }
    int picturesSent() const { return m_picturesSent; }

private:
    FakeCamera m_camera;
    FakeSetupCamera m_setup;
    std::atomic<uint8_t> m_first{3};
    std::atomic<uint8_t> m_second{2};
    std::atomic<char> m_sizeCode{'B'};
    std::atomic<bool> m_holdPictures{false};
    std::atomic<int> m_picturesSent{0};
};

}  // namespace testsupport
