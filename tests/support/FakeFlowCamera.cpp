/*
 * Scripts a FakeCamera as the flow-control window needs it and shares that camera with a
 * FakeSetupCamera, which holds the settings. The flow value is read from those settings for each
 * status reply, so a change made on the setup side shows in the next one. Handlers run on the
 * camera's thread while tests set the options, hence the atomics and the mutex around the login
 * codes.
 */
#include "tests/support/FakeFlowCamera.h"

#include <thread>

#include "tests/support/CameraPictures.h"

namespace testsupport {

FakeFlowCamera::FakeFlowCamera() : m_setup(m_camera)
{
    answerLogin({3});
    m_camera.on(0x92, 8, [this](const ReceivedDatagram&) {
        // Sleeps on the camera's only serving thread, so later requests wait as well.
        if (m_statusDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_statusDelayMs.load()));
        return statusReply(m_setup.settings().flowValue);
    });
    m_camera.answerPictures([this] {
        std::vector<Bytes> out;
        if (m_holdPictures)
            return out;
        // Frame ids start at 1, and a held request uses none up.
        const int frame = ++m_picturesSent;
        for (const QByteArray& d : CameraPictureDatagrams(m_sizeCode, static_cast<uint32_t>(frame), frame))
            out.emplace_back(d.begin(), d.end());
        return out;
    });
}

std::vector<Bytes> FakeFlowCamera::statusReply(uint8_t flowValue) const
{
    const Bytes d = FakeCamera::reply(0x91, 8, 15, {{12, m_first.load()}, {13, m_second.load()}, {16, flowValue}});
    return std::vector<Bytes>(static_cast<size_t>(m_copies.load()), d);
}

void FakeFlowCamera::answerLogin(std::deque<uint8_t> codes)
{
    {
        std::lock_guard lock(m_login->mutex);
        m_login->codes = std::move(codes);
    }
    // The handler shares ownership of the codes, so they live as long as it does.
    m_camera.on(0x8A, std::nullopt, [this, login = m_login](const ReceivedDatagram&) {
        uint8_t code = 0;
        {
            std::lock_guard lock(login->mutex);
            if (login->codes.empty())
                return std::vector<Bytes>{};
            code = login->codes.front();
            if (login->codes.size() > 1)
                login->codes.pop_front();
        }
        // The stray goes out once, whatever m_copies says. The XOR always changes the value: 0x0F
        // becomes 0x5A.
        std::vector<Bytes> out;
        // A status reply before the login is answered: no window asked
        // for it yet, and its flow value is not the camera's.
        if (m_strays)
            out.push_back(FakeCamera::reply(0x91, 8, 15,
                                            {{12, m_first.load()}, {13, m_second.load()},
                                             {16, static_cast<uint8_t>(m_setup.settings().flowValue ^ 0x55)}}));
        for (int copy = 0; copy < m_copies; ++copy)
            out.push_back(FakeCamera::reply(0x89, 0, 0, {{18, code}}));
        return out;
    });
}

void FakeFlowCamera::sendCopies(int copies)
{
    m_copies = copies;
    m_setup.sendCopies(copies);
}

void FakeFlowCamera::sendStrays(bool on)
{
    m_strays = on;
    m_setup.sendStrays(on);
}

void FakeFlowCamera::setFlowValue(uint8_t value)
{
    // Reads all settings and writes them back, so that the others keep their values.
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
