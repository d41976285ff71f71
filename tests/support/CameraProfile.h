#pragma once

// A fake camera that behaves as a whole camera of one model: it answers
// status, name and device-information queries and checks the login
// password. Used by tests and by the fake_camera program.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tests/support/FakeCamera.h"

namespace testsupport {

struct CameraProfile {
    // 0xA1 ... 0xA6 or 0xAA.
    uint8_t model = 0xA5;
    std::string cameraName = "Fake camera";
    std::string publisherName = "Kestro tests";
    // Empty: every login is accepted. Otherwise a login without this public
    // password is answered with "public password wanted" (5).
    std::string publicPassword;
    // Device information (bytes 7-14 of reply 62); the model's own when
    // not given.
    std::optional<std::array<uint8_t, 8>> deviceInfo;
};

// The status-reply bytes that make the viewer detect `model`.
std::map<size_t, uint8_t> StatusBytesForModel(uint8_t model);
// A model named "a1" ... "a6", "aa" (or "0xa5"); nothing when unknown.
std::optional<uint8_t> ParseModel(const std::string& text);

// Scripts `camera` to answer as the profile says. Logins carry their
// password at bytes 21-28.
void ServeAsCamera(FakeCamera& camera, const CameraProfile& profile);

}  // namespace testsupport
