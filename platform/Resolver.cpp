#include "platform/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>

namespace platform {

// Lives as long as the resolver or any worker still holds it. Only the GUI
// thread reads or writes its fields; workers only hold the pointer.
struct HostResolver::Shared {
    uint64_t current = 0;  // the lookup whose result is still wanted
    Done done;
    // The same number for the workers, which may read it: a lookup still
    // queued when its resolver moved on is never handed to the system.
    std::shared_ptr<std::atomic<uint64_t>> wanted = std::make_shared<std::atomic<uint64_t>>(0);
};

namespace {

LookupHook& lookupHook()
{
    static LookupHook hook;
    return hook;
}

std::mutex& nameServiceMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const NameService>& nameService()
{
    static std::shared_ptr<const NameService> service;
    return service;
}

void endLookups();

// Where answers go: an object of the GUI thread that ends with the
// application. A worker posts to it under the lock, and the application's end
// takes it away under the same lock, before the application's event loop is
// torn down: an answer that comes while the program ends is dropped, never
// posted into an application half destroyed.
class Delivery {
public:
    static Delivery& instance()
    {
        // Never destroyed: a worker may answer during static destruction.
        static Delivery* delivery = new Delivery;
        return *delivery;
    }

    // On the GUI thread, before a lookup: a target for this application.
    void prepare()
    {
        std::lock_guard lock(m_mutex);
        if (m_target || !QCoreApplication::instance())
            return;
        m_target = new QObject;
        qAddPostRoutine(&Delivery::applicationEnds);
    }

    template <typename Answer>
    void post(Answer&& answer)
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, std::forward<Answer>(answer), Qt::QueuedConnection);
    }

private:
    static void applicationEnds()
    {
        Delivery& delivery = instance();
        QObject* target = nullptr;
        {
            std::lock_guard lock(delivery.m_mutex);
            std::swap(target, delivery.m_target);
        }
        delete target;  // and the answers still waiting for it
        endLookups();
    }

    std::mutex m_mutex;
    QObject* m_target = nullptr;
};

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

// The workers every resolver of the process shares. A lookup in the system
// resolver cannot be stopped, so its count is bounded instead: a slow name
// server holds at most kMaxWorkers threads, however many lookups are asked
// and dropped; a worker left idle ends after a while.
class LookupPool {
public:
    static LookupPool& instance()
    {
        // Never destroyed: a worker may still wait for the system resolver
        // when the program ends.
        static LookupPool* pool = new LookupPool;
        return *pool;
    }

    struct Job {
        std::shared_ptr<std::atomic<uint64_t>> wanted;
        uint64_t id = 0;
        std::string name;
        std::function<void(const HostLookupResult&)> deliver;
    };

    void submit(Job job)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_idle == 0 && m_workers < kMaxWorkers) {
            ++m_workers;
            std::thread([this] { work(); }).detach();
        } else {
            m_wake.notify_one();
        }
    }

    int workers() const
    {
        std::lock_guard lock(m_mutex);
        return m_workers;
    }

    // The application ends: what waits its turn is dropped, idle workers end
    // now, and a worker still asking ends as soon as its answer comes, which
    // is waited for a moment. One that the system resolver holds longer
    // cannot be stopped; it ends with the process, its answer dropped.
    void end()
    {
        std::unique_lock lock(m_mutex);
        m_jobs.clear();
        m_ending = true;
        m_wake.notify_all();
        m_ended.wait_for(lock, kEndWait, [this] { return m_workers == 0; });
        m_ending = false;
    }

private:
    static constexpr int kMaxWorkers = 4;
    static constexpr auto kIdleEnd = std::chrono::seconds(5);
    static constexpr auto kEndWait = std::chrono::seconds(1);

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            const bool woken = m_wake.wait_for(lock, kIdleEnd, [this] { return !m_jobs.empty() || m_ending; });
            --m_idle;
            if (!woken || m_ending) {
                --m_workers;
                m_ended.notify_all();
                return;
            }
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            if (job.wanted->load() != job.id)
                continue;  // dropped while it waited its turn
            lock.unlock();
            std::shared_ptr<const NameService> service;
            {
                std::lock_guard serviceLock(nameServiceMutex());
                service = nameService();
            }
            const HostLookupResult result =
                service ? (*service)(QString::fromStdString(job.name)) : lookupNow(job.name);
            Delivery::instance().post([deliver = std::move(job.deliver), result] { deliver(result); });
            lock.lock();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::deque<Job> m_jobs;
    int m_workers = 0;
    int m_idle = 0;
    bool m_ending = false;
};

void endLookups()
{
    LookupPool::instance().end();
}

}  // namespace

void SetNameServiceForTests(NameService service)
{
    std::lock_guard lock(nameServiceMutex());
    nameService() = service ? std::make_shared<const NameService>(std::move(service)) : nullptr;
}

int LookupWorkers()
{
    return LookupPool::instance().workers();
}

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
    m_shared->wanted->store(m_shared->current);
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
    Delivery::instance().prepare();
    if (IsReservedInvalidName(name) || name.trimmed().isEmpty()) {
        // Posted all the same, so a caller sees the same order of events
        // whatever the name.
        Delivery::instance().post([deliver] { deliver({}); });
        return;
    }
    if (lookupHook() && lookupHook()(name.trimmed(), deliver))
        return;
    LookupPool::instance().submit({m_shared->wanted, id, name.trimmed().toStdString(), deliver});
}

}  // namespace platform
