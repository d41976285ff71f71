#include "tests/support/FakeFlowCamera.h"

#include "tests/support/CameraPictures.h"

namespace testsupport {

FakeFlowCamera::FakeFlowCamera() : m_setup(m_camera)
{
    m_camera.answerLogin({3});
    m_camera.on(0x92, 8, [this](const ReceivedDatagram&) {
        return std::vector<Bytes>{FakeCamera::reply(
            0x91, 8, 15, {{12, m_first.load()}, {13, m_second.load()}, {16, m_setup.settings().flowValue}})};
    });
    m_camera.answerPictures([this] {
        std::vector<Bytes> out;
        if (m_holdPictures)
            return out;
        const int frame = ++m_picturesSent;
        for (const QByteArray& d : CameraPictureDatagrams(m_sizeCode, static_cast<uint32_t>(frame), frame))
            out.emplace_back(d.begin(), d.end());
        return out;
    });
}

void FakeFlowCamera::setFlowValue(uint8_t value)
{
    auto cs = m_setup.settings();
    cs.flowValue = value;
    m_setup.setSettings(cs);
}

void FakeFlowCamera::setSupervisorPassword(const std::string& password)
{
    auto cs = m_setup.settings();
    cs.supervisorPassword = password;
    m_setup.setSettings(cs);
}

}  // namespace testsupport
