#pragma once

#include <QDialog>

#include "platform/ComPort.h"

namespace serialsetup {

// What the picture viewer and the adjustment windows share until they are
// built: a modal window over the main window that takes the port's data
// event while it is open and gives it back when it closes.
class ChildWindowStandIn : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(ChildWindowStandIn)
public:
    ChildWindowStandIn(QWidget* owner, platform::ComPort& port, const QString& name, const QString& caption);
    ~ChildWindowStandIn() override;

    // Bytes that reached this window's data handler.
    int BytesSeen() const { return m_bytesSeen; }

private:
    platform::ComPort& m_port;
    platform::ComPort::TriggerAvail m_previous;
    int m_bytesSeen = 0;
};

}  // namespace serialsetup
