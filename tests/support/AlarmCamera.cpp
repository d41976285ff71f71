/*
 * Cuts encoded pictures into alarm-channel fragments and scripts a fake camera to answer picture
 * requests with them. The constructor installs the answers; each picture request then reads the
 * current settings, encodes a fresh picture, splits it, lets the test rearrange the pieces and
 * counts it as served. One mutex guards settings and counters, because requests and test calls may
 * come from different threads. Pushes and end replies go straight to a listener port on the
 * loopback address.
 */
#include "tests/support/AlarmCamera.h"

#include <algorithm>

#include "tests/support/CameraPictures.h"

namespace testsupport {

namespace {
constexpr uint8_t kAlarmChannel = 0x40;
constexpr uint8_t kPadFlag = 0x20;
constexpr size_t kHead = 12;
// 992 is 31 blocks of 32 bytes, so the block count stays in the low five bits of byte 0, clear of
// both flags.
constexpr size_t kMax = 992;
}  // namespace

// A payload of 1010 bytes gives two fragments. The first takes 980 bytes, fills 31 blocks and has
// byte 0 = 0x5F and kind 0xA0. The second takes 30 bytes in two blocks, so 22 bytes are padding,
// byte 0 is 0x62, the kind is 0x60 and the last byte holds 22.
std::vector<Bytes> AlarmFragments(const QByteArray& payload, char sizeCode, uint8_t channel)
{
    std::vector<Bytes> out;
    const size_t total = static_cast<size_t>(payload.size());
    size_t at = 0;
    uint8_t number = 1;
    // The test comes after the body so that an empty payload still yields one padded fragment of
    // kind 0xE0.
    do {
        const size_t take = std::min(kMax - kHead, total - at);
        const bool first = at == 0;
        const bool last = at + take == total;
        const size_t blocks = (kHead + take + 31) / 32;
        Bytes d(blocks * 32, 0);
        const size_t pad = d.size() - kHead - take;
        d[0] = static_cast<uint8_t>(kAlarmChannel | (pad ? kPadFlag : 0) | blocks);
        d[1] = first && last ? 0xE0 : first ? 0xA0 : last ? 0x60 : 0x20;
        d[2] = number++;
        d[3] = channel;
        if (first)
            d[8] = static_cast<uint8_t>(sizeCode);
        std::copy_n(payload.constData() + at, take, d.begin() + kHead);
        if (pad)
            d.back() = static_cast<uint8_t>(pad);
        out.push_back(std::move(d));
        at += take;
    } while (at < total);
    return out;
}

AlarmCamera::AlarmCamera(const std::string& address, const CameraProfile& profile) : m_camera(address)
{
    ServeAsCamera(m_camera, profile);
    m_camera.on(0x92, 0, [this](const ReceivedDatagram&) {
        std::lock_guard lock(m_mutex);
        if (!m_settings.ServePictures)
            return std::vector<Bytes>{};
        const char code = m_settings.SizeCode;
        // An unknown code still sends a picture of some size.
        const char coded = (code == '@' || code == 'A' || code == 'B') ? code : 'B';
        const CameraPicture picture = EncodeCameraPicture(coded, m_seed++);
        std::vector<Bytes> fragments = AlarmFragments(picture.Payload(), code, m_settings.Channel);
        // The callback runs with the mutex held, so it must not call set() or picturesServed(),
        // which would lock the same mutex again.
        if (m_settings.Arrange)
            fragments = m_settings.Arrange(fragments);
        ++m_served;
        return fragments;
    });
    // Stops are only recorded.
    m_camera.on(0x92, 5, [](const ReceivedDatagram&) { return std::vector<Bytes>{}; });
}

void AlarmCamera::set(const AlarmCameraSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

void AlarmCamera::pushTo(uint16_t alarmListenerPort)
{
    m_camera.sendAlarmPush("127.0.0.1", alarmListenerPort);
}

void AlarmCamera::sendEnd(uint16_t alarmListenerPort)
{
    // 0x61 in byte 0 combines the alarm channel flag, the pad flag and a count of one block.
    Bytes end = FakeCamera::reply(0x91, 0, 27);
    end[0] = 0x61;
    m_camera.sendTo("127.0.0.1", alarmListenerPort, end);
}

size_t AlarmCamera::stops() const
{
    return m_camera.received(0x92, 5).size();
}

size_t AlarmCamera::picturesServed() const
{
    std::lock_guard lock(m_mutex);
    return m_served;
}

}  // namespace testsupport
