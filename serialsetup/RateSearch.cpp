/*
 * Steps down the rate table, opening the port afresh and sending one probe at each entry, until
 * the camera answers, the caller cancels, the program ends or the table is used up. The status
 * texts for a lost device and for a fruitless search stand beside it.
 */
#include "serialsetup/RateSearch.h"

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/SerialLink.h"

namespace serialsetup {

RateSearchEnd SearchCameraRate(platform::ComPort& port, const RateSearchSteps& steps)
{
    for (int index = kFirstProbedRate; index >= 0; --index) {
        port.setDevice(steps.device());
        port.setBaud(BaudRateTable[size_t(index)]);
        port.open();
        if (steps.probing)
            steps.probing(BaudRateTable[size_t(index)]);
        if (BaudProbe(port))
            return RateSearchEnd::Found;
        if (platform::terminating())
            return RateSearchEnd::Terminating;
        const bool cancelled = steps.cancelled && steps.cancelled();
        // The last rate returns ahead of the flush and close, so the port stays open at 300 baud;
        // a cancel seen there still closes it.
        if (index == 0 && !cancelled)
            return RateSearchEnd::NoAnswer;
        port.FlushInBuffer();
        port.FlushOutBuffer();
        port.close();
        if (cancelled)
            return RateSearchEnd::Cancelled;
    }
    return RateSearchEnd::NoAnswer;
}

QString DeviceLostText()
{
    return QStringLiteral("Device Lost ! The next command looks for the camera again.");
}

QString DeviceLostShortText()
{
    return QStringLiteral("Device Lost !");
}

QString CameraNotFoundText()
{
    return QStringLiteral("No camera answered from %1 down to %2 baud.")
        .arg(BaudRateTable[kFirstProbedRate])
        .arg(BaudRateTable[0]);
}

}  // namespace serialsetup
