#include "serialsetup/TformAdjOV7620.h"

#include <vector>

namespace serialsetup {

TformAdjOV7620::TformAdjOV7620(QWidget* owner, platform::ComPort& port) : QDialog(owner), m_port(port)
{
    setObjectName(QStringLiteral("formAdjOV7620"));
    setWindowTitle(QStringLiteral("OV7620 Adjustment"));
    resize(320, 240);
    m_previous = m_port.setOnTriggerAvail([this](int count) {
        m_bytesSeen += count;
        std::vector<uint8_t> drop(static_cast<size_t>(count));
        m_port.GetBlock(drop);
    });
}

TformAdjOV7620::~TformAdjOV7620()
{
    m_port.setOnTriggerAvail(m_previous);
}

}  // namespace serialsetup
