#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class QObject;

namespace viewer::link {

// The host names the viewer has looked up and the addresses they stood for.
// Endpoints of a known name get their last address from here
// (CameraEndpoint.h); nothing ever looks a name up while it waits. A name
// moves (dynamic DNS), so an answer is only trusted for a short while and a
// connect always asks again; a failure is remembered for a few seconds, so
// a dead name server is not asked at every click.
namespace HostNames {

// The text a host is looked up and compared by: blanks around it trimmed,
// and the one trailing dot of a fully qualified name dropped.
QString Clean(const QString& name);

// The address `name` stood for at its last successful lookup.
std::optional<uint32_t> Known(const QString& name);
void Remember(const QString& name, uint32_t address);
// Forgets every name and every failure (for tests).
void ForgetAll();

// The system's resolver reads texts such as "127.1" or "0x7f.0.0.1" as
// addresses of its own making. No real host name ends in a label of digits
// only (or a hexadecimal number), so such a text is no name and is never
// handed to it.
bool LooksNumeric(const QString& name);

// Whether `name` (cleaned) can be a host name at all: dot-separated labels
// of 1 to 63 letters, digits, hyphens or underscores, 253 characters at
// most, and not numeric (LooksNumeric). Anything else (an IPv6 form, a
// blank inside, a doubled dot) is never handed to the resolver.
bool IsHostName(const QString& name);

// How long answers and failures are trusted.
struct Memory {
    int AnswerMs = 60 * 1000;
    int FailureMs = 5 * 1000;
};
Memory CurrentMemory();
// Tests shorten or lengthen the memory.
void SetMemoryForTests(Memory memory);

enum class Freshness {
    // An answer found a short while ago will do (polling, the dialogs).
    Recent,
    // The name is asked again unless it failed a moment ago (a connect).
    Fresh,
};

// Looks `name` up on the shared lookup workers and hands the first IPv4
// address it stands for, or nothing, to `done` on the GUI thread; a found
// address is remembered first. A second lookup of a name being looked up
// joins the first. Names under ".invalid", empty names and names that look
// numeric are never asked about: they are answered "not found" all the
// same, as a posted event, and so are remembered answers. `done` is not
// called once `context` is gone: deleting the context cancels the wait.
void LookUp(const QString& name, const QObject* context, std::function<void(std::optional<uint32_t>)> done,
            Freshness freshness = Freshness::Recent);

// What memory holds of `name` now: a recent answer (an address), a recent
// failure (nothing), or no word (empty) when it is to be asked again.
std::optional<std::optional<uint32_t>> Remembered(const QString& name);

// Whether a lookup of `name` is under way.
bool Running(const QString& name);

}  // namespace HostNames

}  // namespace viewer::link
