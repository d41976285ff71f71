#pragma once

#include "serialsetup/ChildWindowStandIn.h"

namespace serialsetup {

// Stands in for the window of this name until it is built.
class TformAdjOV7620 : public ChildWindowStandIn {
    Q_OBJECT
public:
    TformAdjOV7620(QWidget* owner, platform::ComPort& port)
        : ChildWindowStandIn(owner, port, QStringLiteral("formAdjOV7620"), QStringLiteral("OV7620 Adjustment"))
    {
    }
};

}  // namespace serialsetup
