#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace serialsetup {

// One entry of the port list: the text shown and the device it opens.
struct PortEntry {
    QString text;
    QString device;
};

// The devices the user named when starting the program (`--port PATH`), then
// "1" to "4" for /dev/ttyS0 to /dev/ttyS3, then the other serial ports the
// system knows (USB, ACM), each shown by its device path. The test-only
// variable KESTRO_SERIAL_PORTS (paths separated by ':') replaces the list.
std::vector<PortEntry> serialPortEntries(const QStringList& named = {});

}  // namespace serialsetup
