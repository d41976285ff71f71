#pragma once

// The camera-alarm side of the fake camera: once started it sends an alarm
// picture unasked to the viewer's alarm listener (fragments of the picture
// stream with the alarm byte set, no alarm-channel flag), answers every
// picture request with the next alarm picture, and keeps the stop commands
// it receives.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/FakeCamera.h"

namespace testsupport {

class CameraAlarmPictures {
public:
    // `alarmByte` 1, or 0xA5 for a camera that reports its model with it.
    explicit CameraAlarmPictures(const std::string& address = "127.0.0.1", uint8_t alarmByte = 1,
                                 char sizeCode = 'A');

    FakeCamera& camera() { return m_camera; }
    void startAlarm(uint16_t alarmListenerPort);
    // The alarm byte of the pictures from now on (0 for ordinary ones).
    void setAlarmByte(uint8_t alarmByte);

    size_t picturesSent() const;
    // Stop commands received: 0x21 0x92 0x03, byte 31 = 1.
    std::vector<ReceivedDatagram> stops() const;

private:
    std::vector<Bytes> nextPicture();

    FakeCamera m_camera;
    mutable std::mutex m_mutex;
    uint8_t m_alarmByte;
    char m_sizeCode;
    uint32_t m_sent = 0;
};

}  // namespace testsupport
