#pragma once

// The alarm side of the fake camera: after its push it serves pictures on
// the alarm channel to whoever asks, answers the name query to its source,
// can end the recording with reply 27, and keeps every stop it received.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>

#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"

namespace testsupport {

// The fragments of one alarm-channel picture: byte 0 the alarm channel flag
// and the block count (the pad flag on a padded last fragment, its last
// byte the pad count), byte 1 the fragment kind, byte 2 the fragment
// number, byte 3 the channel, byte 8 of the first the size code, the
// payload from byte 12.
std::vector<Bytes> AlarmFragments(const QByteArray& payload, char sizeCode, uint8_t channel);

struct AlarmCameraSettings {
    char SizeCode = 'B';
    uint8_t Channel = 0;
    // Picks and orders the fragments of each picture sent (numbers from 1);
    // all in order when empty.
    std::function<std::vector<Bytes>(const std::vector<Bytes>&)> Arrange;
    bool ServePictures = true;
};

class AlarmCamera {
public:
    explicit AlarmCamera(const std::string& address, const CameraProfile& profile = {});

    FakeCamera& camera() { return m_camera; }
    void set(const AlarmCameraSettings& settings);
    void pushTo(uint16_t alarmListenerPort);
    // Reply 27 on the alarm channel.
    void sendEnd(uint16_t alarmListenerPort);

    size_t stops() const;
    size_t picturesServed() const;

private:
    FakeCamera m_camera;
    mutable std::mutex m_mutex;
    AlarmCameraSettings m_settings;
    size_t m_served = 0;
    int m_seed = 0;
};

}  // namespace testsupport
