#pragma once

#include <QDialog>

#include "platform/ComPort.h"

namespace serialsetup {

// Stands in for the window of this name until it is built: it takes the
// port's data event while it is open and gives it back when it closes, so
// the steps around it behave as they will.
class TformGetImage : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TformGetImage)
public:
    TformGetImage(QWidget* owner, platform::ComPort& port);
    ~TformGetImage() override;

    // Bytes that reached this window's data handler.
    int BytesSeen() const { return m_bytesSeen; }

private:
    platform::ComPort& m_port;
    platform::ComPort::TriggerAvail m_previous;
    int m_bytesSeen = 0;
};

}  // namespace serialsetup
