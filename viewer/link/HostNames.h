#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class QObject;

namespace viewer::link {

// The host names the viewer has looked up in this run and the addresses they
// stand for. Endpoints of a known name get their address from here
// (CameraEndpoint.h); nothing ever looks a name up while it waits.
namespace HostNames {

std::optional<uint32_t> Known(const QString& name);
void Remember(const QString& name, uint32_t address);
// Forgets every name (for tests).
void ForgetAll();

// The system's resolver reads texts such as "127.1" or "0x7f.0.0.1" as
// addresses of its own making. No real host name ends in a label of digits
// only (or a hexadecimal number), so such a text is no name and is never
// handed to it.
bool LooksNumeric(const QString& name);

// Looks `name` up on a worker thread and hands the first IPv4 address it
// stands for, or nothing, to `done` on the GUI thread; a found address is
// remembered first. A second lookup of a name being looked up joins the
// first. Names under ".invalid" and empty names are never asked about: they
// are answered "not found" all the same, as a posted event. `done` is not
// called once `context` is gone.
void LookUp(const QString& name, const QObject* context, std::function<void(std::optional<uint32_t>)> done);

}  // namespace HostNames

}  // namespace viewer::link
