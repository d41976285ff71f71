/*
 * Puts its own handler on the port's data event, counts and discards the bytes that arrive, and
 * restores the earlier handler on destruction, so nested windows have to go in reverse order of
 * opening.
 */
#include "serialsetup/ChildWindowStandIn.h"

#include <vector>

namespace serialsetup {

ChildWindowStandIn::ChildWindowStandIn(QWidget* owner, platform::ComPort& port, const QString& name,
                                       const QString& caption)
    : QDialog(owner), m_port(port)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(320, 240);
    m_previous = m_port.setOnTriggerAvail([this](int count) {
        m_bytesSeen += count;
        std::vector<uint8_t> drop(static_cast<size_t>(count));
        m_port.GetBlock(drop);
    });
}

ChildWindowStandIn::~ChildWindowStandIn()
{
    m_port.setOnTriggerAvail(m_previous);
}

}  // namespace serialsetup
