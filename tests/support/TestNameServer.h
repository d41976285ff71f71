#pragma once

// A name server of the test's own, asked by the program's real lookup
// workers in place of the system's: it answers a name with an address or
// "not found", changes its answer when the test says, and can hold a name
// (a slow or dead server) until the test lets it go. Names it was not told
// about are not found; nothing reaches the system's resolver.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <QString>

#include "platform/Resolver.h"

namespace testsupport {

class TestNameServer {
public:
    TestNameServer() : m_state(std::make_shared<State>())
    {
        // The workers hold the state, never the server: a lookup that
        // outlives the test finds it still there.
        platform::SetNameServiceForTests([state = m_state](const QString& name) { return state->resolve(name); });
    }
    ~TestNameServer()
    {
        platform::SetNameServiceForTests(nullptr);
        std::lock_guard lock(m_state->mutex);
        m_state->closing = true;
        m_state->changed.notify_all();
    }
    TestNameServer(const TestNameServer&) = delete;
    TestNameServer& operator=(const TestNameServer&) = delete;

    // `name` stands for the dotted `address` from now on.
    void answer(const QString& name, const QString& address)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->names[name.toLower()].address = address;
    }
    // `name` is not found from now on.
    void fail(const QString& name)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->names[name.toLower()].address.reset();
    }
    // Lookups of `name` wait until release().
    void hold(const QString& name)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->names[name.toLower()].held = true;
    }
    void release(const QString& name)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->names[name.toLower()].held = false;
        m_state->changed.notify_all();
    }
    // Lookups of `name` asked so far, and those waiting in the server now.
    int asked(const QString& name) const
    {
        std::lock_guard lock(m_state->mutex);
        const auto it = m_state->names.find(name.toLower());
        return it == m_state->names.end() ? 0 : it->second.asked;
    }
    int waiting() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->waiting;
    }

private:
    struct Name {
        std::optional<QString> address;
        bool held = false;
        int asked = 0;
    };
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::map<QString, Name> names;
        int waiting = 0;
        bool closing = false;

        platform::HostLookupResult resolve(const QString& asked)
        {
            std::unique_lock lock(mutex);
            const QString key = asked.toLower();
            ++names[key].asked;
            ++waiting;
            changed.wait(lock, [&] { return closing || !names[key].held; });
            --waiting;
            const std::optional<QString> address = closing ? std::nullopt : names[key].address;
            if (!address)
                return {};
            return {true, asked, *address};
        }
    };
    std::shared_ptr<State> m_state;
};

}  // namespace testsupport
