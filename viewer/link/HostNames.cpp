#include "viewer/link/HostNames.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include "platform/Resolver.h"
#include "viewer/link/CameraEndpoint.h"

namespace viewer::link::HostNames {

namespace {

struct Waiter {
    QPointer<const QObject> Context;
    std::function<void(std::optional<uint32_t>)> Done;
};

struct Running {
    std::unique_ptr<platform::HostResolver> Resolver;
    std::vector<Waiter> Waiters;
};

QString key(const QString& name)
{
    return name.trimmed().toLower();
}

std::map<QString, uint32_t>& known()
{
    static std::map<QString, uint32_t> names;
    return names;
}

std::map<QString, Running>& running()
{
    static std::map<QString, Running> lookups;
    return lookups;
}

void finish(const QString& name, const platform::HostLookupResult& result)
{
    const auto it = running().find(name);
    if (it == running().end())
        return;
    std::optional<uint32_t> address;
    if (result.found)
        address = ParseIpv4(result.address);
    if (address)
        Remember(name, *address);
    // The resolver is freed from inside its own answer: it keeps what it
    // needs alive until the answer has been handed over.
    std::vector<Waiter> waiters = std::move(it->second.Waiters);
    running().erase(it);
    for (Waiter& waiter : waiters)
        if (waiter.Context)
            waiter.Done(address);
}

}  // namespace

bool LooksNumeric(const QString& name)
{
    const QString last = name.trimmed().section(QLatin1Char('.'), -1);
    if (last.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return true;
    return !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
}

std::optional<uint32_t> Known(const QString& name)
{
    const auto it = known().find(key(name));
    if (it == known().end())
        return std::nullopt;
    return it->second;
}

void Remember(const QString& name, uint32_t address)
{
    known()[key(name)] = address;
}

void ForgetAll()
{
    known().clear();
}

void LookUp(const QString& name, const QObject* context, std::function<void(std::optional<uint32_t>)> done)
{
    const QString k = key(name);
    auto [it, fresh] = running().try_emplace(k);
    it->second.Waiters.push_back({context, std::move(done)});
    if (!fresh)
        return;
    it->second.Resolver = std::make_unique<platform::HostResolver>();
    // An empty name is answered "not found" by the resolver itself.
    it->second.Resolver->lookup(LooksNumeric(k) ? QString() : k, [k](const platform::HostLookupResult& result) { finish(k, result); });
}

}  // namespace viewer::link::HostNames
