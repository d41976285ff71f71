/*
 * Keeps register writes in sending order. Reading the head does not remove it, so a write can be
 * sent again until its acknowledgement arrives.
 */
#include "viewer/panels/RegisterPairQueue.h"

namespace viewer::panels {

void RegisterPairQueue::Append(const common::RegisterWrite& write)
{
    if (m_pairs.size() < Capacity) {
        m_pairs.push_back(write);
        return;
    }
    // The head may already be on its way; only a later pair is replaced.
    if (m_pairs.size() > 1 && m_pairs.back().Register == write.Register)
        m_pairs.back().Value = write.Value;
}

void RegisterPairQueue::Append(const common::RegisterWrites& writes)
{
    // Each pair meets the capacity limit on its own, so a batch may be queued only in part.
    for (const auto& w : writes)
        Append(w);
}

std::optional<common::RegisterWrite> RegisterPairQueue::Head() const
{
    if (m_pairs.empty())
        return std::nullopt;
    return m_pairs.front();
}

bool RegisterPairQueue::Acknowledge(const common::RegisterWrite& ack)
{
    // An acknowledgement that differs from the head in register or value leaves the queue
    // unchanged.
    if (m_pairs.empty() || m_pairs.front() != ack)
        return false;
    m_pairs.pop_front();
    return true;
}

}  // namespace viewer::panels
