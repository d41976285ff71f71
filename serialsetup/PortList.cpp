#include "serialsetup/PortList.h"

#include <QStringList>

#include "platform/ComPort.h"

namespace serialsetup {

std::vector<PortEntry> serialPortEntries(const QStringList& named)
{
    std::vector<PortEntry> entries;
    const QString replacement = qEnvironmentVariable("KESTRO_SERIAL_PORTS");
    if (!replacement.isEmpty()) {
        for (const QString& path : replacement.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            entries.push_back({path, path});
        return entries;
    }
    // A device the system does not list (a pseudo-terminal, a link to an
    // adapter) is reached only by naming it.
    for (const QString& path : named)
        entries.push_back({path, path});
    for (int n = 0; n < 4; ++n)
        entries.push_back({QString::number(n + 1), QStringLiteral("/dev/ttyS%1").arg(n)});
    for (const QString& path : platform::ComPort::systemPorts()) {
        if (!path.startsWith(QLatin1String("/dev/ttyS")))
            entries.push_back({path, path});
    }
    return entries;
}

}  // namespace serialsetup
