#pragma once

#include "serialsetup/ChildWindowStandIn.h"

namespace serialsetup {

// Stands in for the window of this name until it is built.
class TformGetImage : public ChildWindowStandIn {
    Q_OBJECT
public:
    TformGetImage(QWidget* owner, platform::ComPort& port)
        : ChildWindowStandIn(owner, port, QStringLiteral("formGetImage"), QStringLiteral("Get Image"))
    {
    }
};

}  // namespace serialsetup
