#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

namespace platform {

// What a host lookup found: the host's official name and its first IPv4
// address as dotted text.
struct HostLookupResult {
    bool found = false;
    QString officialName;
    QString address;
};

// Whether a name is one the resolver answers "not found" without asking the
// system: names under ".invalid", which stand where no server is set.
bool IsReservedInvalidName(const QString& name);

// The one way the programs look up host names. A lookup runs on one of the
// shared workers (LookupWorkers); its result is handed to the callback on the GUI thread. A new
// lookup or cancel() drops the result of the one before, and so does the
// resolver's end: a late answer never reaches a callback that moved on. An
// answer that comes once the application ends is dropped.
class HostResolver {
public:
    HostResolver();
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    using Done = std::function<void(const HostLookupResult&)>;
    void lookup(const QString& name, Done done);
    void cancel();
    bool busy() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// Lookups run on a small pool of workers that every resolver shares; this
// many threads are there now (none once they have been idle a while).
int LookupWorkers();

// Tests play the name server: while a service is set, the workers ask it in
// place of the system, and it may take as long as a slow server would.
using NameService = std::function<HostLookupResult(const QString& name)>;
void SetNameServiceForTests(NameService service);

// Tests answer host names themselves, at once, late or never, without a name
// server: while a hook is set, each name that would go to the system goes
// to it first. The hook returns whether it took the name; one it took is
// answered through `answer`, on the GUI thread, whenever the test likes.
using LookupHook = std::function<bool(const QString& name, const HostResolver::Done& answer)>;
void SetLookupHookForTests(LookupHook hook);

}  // namespace platform
