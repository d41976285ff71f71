#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "viewer/link/CameraDatagram.h"

namespace viewer::link {

// The answers that a window's requests wait for. A reply may move a chain
// on only when it is one of them, and each is taken once: a copy of an
// answer already taken, or an answer nobody waits for (a stray), changes
// nothing. Whose answer it is (the endpoint the request went to) the window
// checks before it asks here.
class AwaitedReplies {
public:
    // A reply of `kind` with one of `codes` (any code when there is none) at
    // byte 3, or at byte 18 for login replies, and with every byte of
    // `match` (offset, value) as given. The two kinds of login reply count
    // as one.
    struct Answer {
        uint8_t kind = 0;
        std::vector<uint8_t> codes;
        std::vector<std::pair<size_t, uint8_t>> match;

        bool SharesCodeWith(const Answer& other) const
        {
            if (SameKind(kind) != SameKind(other.kind) || match != other.match)
                return false;
            if (codes.empty() || other.codes.empty())
                return true;
            return std::any_of(codes.begin(), codes.end(), [&](uint8_t c) {
                return std::find(other.codes.begin(), other.codes.end(), c) != other.codes.end();
            });
        }
        bool Fits(std::span<const uint8_t> reply) const
        {
            const size_t at = CodeOffset(kind);
            if (reply.size() <= at || SameKind(reply[1]) != SameKind(kind))
                return false;
            if (!codes.empty() && std::find(codes.begin(), codes.end(), reply[at]) == codes.end())
                return false;
            return std::all_of(match.begin(), match.end(),
                               [&](const auto& m) { return m.first < reply.size() && reply[m.first] == m.second; });
        }
    };

    // Where a reply of `kind` carries its code.
    static constexpr size_t CodeOffset(uint8_t kind) { return SameKind(kind) == Kind::LoginReply ? 18 : 3; }
    // Some firmware answers the login with the other kind.
    static constexpr uint8_t SameKind(uint8_t kind) { return kind == Kind::LoginReplyAlt ? Kind::LoginReply : kind; }

    // A request went out: its answer is waited for. A wait for an answer
    // that shares a code with this one ends, so a request sent again is
    // answered once, not once per send.
    void Await(Answer answer)
    {
        m_waits.erase(std::remove_if(m_waits.begin(), m_waits.end(),
                                     [&](const Answer& w) { return w.SharesCodeWith(answer); }),
                      m_waits.end());
        m_waits.push_back(std::move(answer));
    }
    void Await(uint8_t kind, std::initializer_list<uint8_t> codes,
               std::initializer_list<std::pair<size_t, uint8_t>> match = {})
    {
        Await(Answer{kind, codes, match});
    }

    // Whether `reply` is an answer waited for; if so, its wait is over.
    bool Take(std::span<const uint8_t> reply)
    {
        if (reply.size() < 2)
            return false;
        const auto it =
            std::find_if(m_waits.begin(), m_waits.end(), [&](const Answer& w) { return w.Fits(reply); });
        if (it == m_waits.end())
            return false;
        m_taken = *it;
        m_waits.erase(it);
        return true;
    }
    // Whether a reply like `reply` would be taken now.
    bool Awaits(std::span<const uint8_t> reply) const
    {
        return reply.size() >= 2 &&
               std::any_of(m_waits.begin(), m_waits.end(), [&](const Answer& w) { return w.Fits(reply); });
    }

    // The request of the answer just taken went out again.
    void AwaitAgain()
    {
        if (m_taken)
            Await(*m_taken);
    }
    // No answer of `kind` with any of `codes` is waited for any more.
    void Forget(uint8_t kind, std::initializer_list<uint8_t> codes)
    {
        const Answer gone{kind, codes, {}};
        m_waits.erase(std::remove_if(m_waits.begin(), m_waits.end(),
                                     [&](const Answer& w) { return Answer{w.kind, w.codes, {}}.SharesCodeWith(gone); }),
                      m_waits.end());
    }
    // Nothing is waited for: every answer that comes from now on is a stray.
    void Clear()
    {
        m_waits.clear();
        m_taken.reset();
    }
    bool Empty() const { return m_waits.empty(); }

private:
    std::vector<Answer> m_waits;
    std::optional<Answer> m_taken;
};

}  // namespace viewer::link
