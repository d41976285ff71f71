#include "serialsetup/TformGetImage.h"

#include <vector>

namespace serialsetup {

TformGetImage::TformGetImage(QWidget* owner, platform::ComPort& port) : QDialog(owner), m_port(port)
{
    setObjectName(QStringLiteral("formGetImage"));
    setWindowTitle(QStringLiteral("Get Image"));
    resize(320, 240);
    m_previous = m_port.setOnTriggerAvail([this](int count) {
        m_bytesSeen += count;
        std::vector<uint8_t> drop(static_cast<size_t>(count));
        m_port.GetBlock(drop);
    });
}

TformGetImage::~TformGetImage()
{
    m_port.setOnTriggerAvail(m_previous);
}

}  // namespace serialsetup
