#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "common/RegisterMaps.h"

namespace viewer::panels {

// Register writes waiting for the camera, sent one at a time: the head is
// the pair being written until the camera acknowledges exactly that pair.
class RegisterPairQueue {
public:
    static constexpr size_t Capacity = 200;

    // Appends at the end. A full queue takes no new pair, except that a pair
    // for the register of the last queued one replaces that one's value: a
    // slider moved on and on keeps its latest position without the queue
    // growing.
    void Append(const common::RegisterWrite& write);
    void Append(const common::RegisterWrites& writes);

    bool Empty() const { return m_pairs.empty(); }
    size_t Size() const { return m_pairs.size(); }
    std::optional<common::RegisterWrite> Head() const;
    // Removes the head when `ack` is that very pair; returns whether it did.
    bool Acknowledge(const common::RegisterWrite& ack);
    const std::deque<common::RegisterWrite>& Pairs() const { return m_pairs; }

private:
    std::deque<common::RegisterWrite> m_pairs;
};

}  // namespace viewer::panels
