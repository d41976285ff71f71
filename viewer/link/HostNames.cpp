#include "viewer/link/HostNames.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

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

struct Entry {
    std::optional<uint32_t> Address;  // the last address found
    QElapsedTimer FoundAge;           // since that answer
    QElapsedTimer FailedAge;          // since the last failure, when valid
};

QString key(const QString& name)
{
    return Clean(name).toLower();
}

Memory& memory()
{
    static Memory m;
    return m;
}

std::map<QString, Entry>& known()
{
    static std::map<QString, Entry> names;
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
    if (address) {
        Remember(name, *address);
    } else {
        // The last address stays for the endpoints that use it; a connect
        // asks again after the failure is forgotten.
        known()[name].FailedAge.start();
    }
    // The resolver is freed from inside its own answer: it keeps what it
    // needs alive until the answer has been handed over.
    std::vector<Waiter> waiters = std::move(it->second.Waiters);
    running().erase(it);
    for (Waiter& waiter : waiters)
        if (waiter.Context)
            waiter.Done(address);
}

// What memory says of `k` without asking anyone, if it says anything.
std::optional<std::optional<uint32_t>> remembered(const QString& k, Freshness freshness)
{
    const auto it = known().find(k);
    if (it == known().end())
        return std::nullopt;
    const Entry& entry = it->second;
    if (entry.FailedAge.isValid() && entry.FailedAge.elapsed() < memory().FailureMs &&
        (!entry.FoundAge.isValid() || entry.FailedAge.elapsed() < entry.FoundAge.elapsed()))
        return std::optional<uint32_t>();
    if (freshness == Freshness::Recent && entry.Address && entry.FoundAge.elapsed() < memory().AnswerMs)
        return entry.Address;
    return std::nullopt;
}

}  // namespace

QString Clean(const QString& name)
{
    QString text = name.trimmed();
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")))
        text.chop(1);
    return text;
}

bool LooksNumeric(const QString& name)
{
    const QString last = Clean(name).section(QLatin1Char('.'), -1);
    if (last.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return true;
    return !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
}

bool IsHostName(const QString& name)
{
    const QString text = Clean(name);
    if (text.isEmpty() || text.size() > 253 || LooksNumeric(text))
        return false;
    for (const QString& label : text.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63)
            return false;
        for (QChar c : label)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
                return false;
    }
    return true;
}

std::optional<uint32_t> Known(const QString& name)
{
    const auto it = known().find(key(name));
    if (it == known().end())
        return std::nullopt;
    return it->second.Address;
}

void Remember(const QString& name, uint32_t address)
{
    Entry& entry = known()[key(name)];
    entry.Address = address;
    entry.FoundAge.start();
    entry.FailedAge.invalidate();
}

void ForgetAll()
{
    known().clear();
}

Memory CurrentMemory()
{
    return memory();
}

void SetMemoryForTests(Memory m)
{
    memory() = m;
}

std::optional<std::optional<uint32_t>> Remembered(const QString& name)
{
    return remembered(key(name), Freshness::Recent);
}

bool Running(const QString& name)
{
    return running().count(key(name)) != 0;
}

void LookUp(const QString& name, const QObject* context, std::function<void(std::optional<uint32_t>)> done,
            Freshness freshness)
{
    const QString k = key(name);
    if (const auto answer = remembered(k, freshness)) {
        // Posted all the same, so a caller sees the same order of events
        // whether the name was asked or remembered.
        QTimer::singleShot(0, context, [done = std::move(done), address = *answer] { done(address); });
        return;
    }
    auto [it, fresh] = running().try_emplace(k);
    it->second.Waiters.push_back({context, std::move(done)});
    if (!fresh)
        return;
    it->second.Resolver = std::make_unique<platform::HostResolver>();
    // An empty name is answered "not found" by the resolver itself.
    it->second.Resolver->lookup(IsHostName(k) ? k : QString(),
                                [k](const platform::HostLookupResult& result) { finish(k, result); });
}

}  // namespace viewer::link::HostNames
