#include "serialsetup/TformAdjTW9903.h"

#include <vector>

namespace serialsetup {

TformAdjTW9903::TformAdjTW9903(QWidget* owner, platform::ComPort& port) : QDialog(owner), m_port(port)
{
    setObjectName(QStringLiteral("formAdjTW9903"));
    setWindowTitle(QStringLiteral("TW9903 Adjustment"));
    resize(320, 240);
    m_previous = m_port.setOnTriggerAvail([this](int count) {
        m_bytesSeen += count;
        std::vector<uint8_t> drop(static_cast<size_t>(count));
        m_port.GetBlock(drop);
    });
}

TformAdjTW9903::~TformAdjTW9903()
{
    m_port.setOnTriggerAvail(m_previous);
}

}  // namespace serialsetup
