#pragma once

#include "serialsetup/ChildWindowStandIn.h"

namespace serialsetup {

// Stands in for the window of this name until it is built.
class TformAdjTW9903 : public ChildWindowStandIn {
    Q_OBJECT
public:
    TformAdjTW9903(QWidget* owner, platform::ComPort& port)
        : ChildWindowStandIn(owner, port, QStringLiteral("formAdjTW9903"), QStringLiteral("TW9903 Adjustment"))
    {
    }
};

}  // namespace serialsetup
