#include "platform/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <thread>

#include <QCoreApplication>

namespace platform {

// Lives as long as the resolver or any worker still holds it. Only the GUI
// thread reads or writes its fields; workers only hold the pointer.
struct HostResolver::Shared {
    uint64_t current = 0;  // the lookup whose result is still wanted
    Done done;
};

namespace {

LookupHook& lookupHook()
{
    static LookupHook hook;
    return hook;
}

HostLookupResult lookupNow(const std::string& name)
{
    HostLookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr)
        return result;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addr == nullptr)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        result.found = true;
        result.address = QString::fromLatin1(text);
        break;
    }
    result.officialName =
        list->ai_canonname != nullptr ? QString::fromLatin1(list->ai_canonname) : QString::fromStdString(name);
    freeaddrinfo(list);
    return result;
}

}  // namespace

void SetLookupHookForTests(LookupHook hook)
{
    lookupHook() = std::move(hook);
}

bool IsReservedInvalidName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return n == "invalid" || n == "invalid." || n.endsWith(".invalid") || n.endsWith(".invalid.");
}

HostResolver::HostResolver() : m_shared(std::make_shared<Shared>()) {}

HostResolver::~HostResolver()
{
    cancel();
}

void HostResolver::cancel()
{
    ++m_shared->current;
    m_shared->done = nullptr;
}

bool HostResolver::busy() const
{
    return static_cast<bool>(m_shared->done);
}

void HostResolver::lookup(const QString& name, Done done)
{
    cancel();
    const uint64_t id = m_shared->current;
    m_shared->done = std::move(done);
    std::weak_ptr<Shared> weak = m_shared;
    auto deliver = [weak, id](const HostLookupResult& result) {
        const auto shared = weak.lock();
        if (!shared || shared->current != id || !shared->done)
            return;  // cancelled, replaced or gone
        Done done = std::move(shared->done);
        shared->done = nullptr;
        done(result);
    };
    if (IsReservedInvalidName(name) || name.trimmed().isEmpty()) {
        // Posted all the same, so a caller sees the same order of events
        // whatever the name.
        QMetaObject::invokeMethod(qApp, [deliver] { deliver({}); }, Qt::QueuedConnection);
        return;
    }
    if (lookupHook() && lookupHook()(name.trimmed(), deliver))
        return;
    std::thread([deliver, name = name.trimmed().toStdString()] {
        const HostLookupResult result = lookupNow(name);
        QMetaObject::invokeMethod(qApp, [deliver, result] { deliver(result); }, Qt::QueuedConnection);
    }).detach();
}

}  // namespace platform
