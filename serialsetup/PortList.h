#pragma once

#include <QString>
#include <vector>

namespace serialsetup {

// One entry of the port list: the text shown and the device it opens.
struct PortEntry {
    QString text;
    QString device;
};

// "1" to "4" for /dev/ttyS0 to /dev/ttyS3, then the other serial ports the
// system knows (USB, ACM), shown by their device path. The test-only variable
// KESTRO_SERIAL_PORTS (paths separated by ':') replaces the list.
std::vector<PortEntry> serialPortEntries();

}  // namespace serialsetup
