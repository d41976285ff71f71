/*
 * Produces numbered alarm pictures and sends them either unasked or as answers to picture
 * requests. Both ways draw on the same generator, so one running number serves as frame id,
 * picture seed and count of pictures sent. The mutex guards that number and the alarm byte, which
 * a test may change between pictures. Stop commands are not tracked here but filtered from the
 * camera's log when asked for.
 */
#include "tests/support/CameraAlarmPictures.h"

#include "tests/support/CameraPictures.h"

namespace testsupport {

CameraAlarmPictures::CameraAlarmPictures(const std::string& address, uint8_t alarmByte, char sizeCode)
    : m_camera(address), m_alarmByte(alarmByte), m_sizeCode(sizeCode)
{
    m_camera.answerPictures([this] { return nextPicture(); });
}

std::vector<Bytes> CameraAlarmPictures::nextPicture()
{
    uint8_t alarmByte = 0;
    uint32_t id = 0;
    {
        // The lock covers just the shared values, so the slow encoding below does not block the
        // other methods.
        std::lock_guard lock(m_mutex);
        alarmByte = m_alarmByte;
        id = ++m_sent;
    }
    std::vector<Bytes> out;
    for (const QByteArray& f : SplitIntoFragments(EncodeCameraPicture(m_sizeCode, int(id)),
                                                  {.FrameId = id, .AlarmByte = alarmByte}))
        out.emplace_back(f.begin(), f.end());
    return out;
}

void CameraAlarmPictures::startAlarm(uint16_t alarmListenerPort)
{
    for (const Bytes& fragment : nextPicture())
        m_camera.sendTo("127.0.0.1", alarmListenerPort, fragment);
}

void CameraAlarmPictures::setAlarmByte(uint8_t alarmByte)
{
    std::lock_guard lock(m_mutex);
    m_alarmByte = alarmByte;
}

size_t CameraAlarmPictures::picturesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<ReceivedDatagram> CameraAlarmPictures::stops() const
{
    std::vector<ReceivedDatagram> out;
    // The size is tested first, so that byte 31 exists when it is read.
    for (const ReceivedDatagram& d : m_camera.received(0x92, 3))
        if (d.data.size() == 32 && d.byte(0) == 0x21 && d.byte(31) == 1)
            out.push_back(d);
    return out;
}

}  // namespace testsupport
