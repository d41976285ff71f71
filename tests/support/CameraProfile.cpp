/*
 * Turns a camera profile into scripted answers on a fake camera. The status, name and
 * device-information answers are fixed when the profile is applied, while each login is judged as
 * it arrives by comparing its password field with the wanted one. Model numbers link the parts:
 * text is parsed into one, and it selects the status bytes.
 */
#include "tests/support/CameraProfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace testsupport {

namespace {
constexpr uint8_t kLoginRequest = 0x8A;
constexpr uint8_t kLoginReply = 0x89;
constexpr size_t kPasswordOffset = 21;
constexpr size_t kPasswordWidth = 8;
constexpr uint8_t kAccepted = 3;
constexpr uint8_t kPublicWanted = 5;

// Status record: family at byte 12, sub-type at 13; byte 31 marks the
// third generation.
constexpr size_t kFamily = 12;
constexpr size_t kSubType = 13;
constexpr size_t kMarker = 31;
}  // namespace

std::map<size_t, uint8_t> StatusBytesForModel(uint8_t model)
{
    // Families 3 and 4 each cover two models, so a second byte separates them: 0xA5 is family 4
    // with the marker, 0xA2 family 4 without it. Unknown models also answer as 0xA2.
    switch (model) {
    case 0xA1: return {{kFamily, 1}};
    case 0xA3: return {{kFamily, 3}, {kSubType, 2}};
    case 0xA4: return {{kFamily, 3}, {kSubType, 3}};
    case 0xA5: return {{kFamily, 4}, {kMarker, 0xA5}};
    case 0xA6: return {{kFamily, 5}};
    case 0xAA: return {{kFamily, 0xAA}};
    default: return {{kFamily, 4}};  // 0xA2
    }
}

std::optional<uint8_t> ParseModel(const std::string& text)
{
    std::string t;
    for (char c : text)
        t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t.rfind("0x", 0) == 0)
        t = t.substr(2);
    // Compares whole text, so "0xA5" becomes "a5" and matches, while "a5 " or "a7" gives nothing.
    for (uint8_t m : {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xAA}) {
        char name[3];
        std::snprintf(name, sizeof name, "%02x", m);
        if (t == name)
            return m;
    }
    return std::nullopt;
}

void ServeAsCamera(FakeCamera& camera, const CameraProfile& profile)
{
    camera.answerStatus(StatusBytesForModel(profile.model));
    camera.answerNames(profile.cameraName, profile.publisherName);
    std::array<uint8_t, 8> info{};
    if (profile.deviceInfo)
        info = *profile.deviceInfo;
    else if (profile.model == 0xA6)
        info = {0, 0, 0, 0, 5, 'X', 1, 9};  // a four-channel server, firmware 05.58.01.09
    camera.answerDeviceInfo(info);

    // Zero-padded and cut to the field's width: "abc" is compared as three letters and five zeros.
    std::array<uint8_t, kPasswordWidth> wanted{};
    std::memcpy(wanted.data(), profile.publicPassword.data(),
                std::min(profile.publicPassword.size(), kPasswordWidth));
    camera.on(kLoginRequest, std::nullopt, [wanted](const ReceivedDatagram& login) {
        std::array<uint8_t, kPasswordWidth> given{};
        for (size_t i = 0; i < kPasswordWidth; ++i)
            given[i] = login.byte(kPasswordOffset + i);
        const uint8_t code = given == wanted ? kAccepted : kPublicWanted;
        return std::vector<Bytes>{FakeCamera::reply(kLoginReply, 0, 0, {{18, code}})};
    });
}

}  // namespace testsupport
