/*
 * Hands out the alarm recording slots in a trigger slot array that it references but does not own.
 * ClaimFor marks a slot for a camera; Release clears it at once, while Free clears it and then
 * keeps it unavailable for a rest period.
 */
#include "viewer/mainwindow/AlarmSlots.h"

namespace viewer::mainwindow {

namespace {
constexpr int kBusySlotsForMax = 3;
}  // namespace

// Both sides are the socket's dotted sender text, which is canonical
// already: a plain comparison is the address comparison.
int AlarmSlots::Find(const QString& host, int port) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].CameraAddress == host && m_slots[i].Port == port)
            return static_cast<int>(i);
    return -1;
}

int AlarmSlots::RestMs = 1000;

AlarmSlots::Claim AlarmSlots::ClaimFor(const QString& host, int port, std::chrono::steady_clock::time_point now)
{
    Claim claim;
    if (Find(host, port) >= 0) {
        claim.AlreadyHeld = true;
        return claim;
    }
    int busyPassed = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        stRecStatus& slot = m_slots[i];
        // The rest ends exactly at RestUntil: a slot freed at time 0 with RestMs 1000 can be
        // claimed again from 1000 ms on.
        const bool busy = slot.InUse || slot.RestUntil > now;
        if (busy || slot.CameraAddress == host || slot.Port == port) {
            // With slots 0 to 2 busy, the flag is set and slot 3 can still be taken. Busy slots
            // behind the one taken are not counted.
            if (busy && ++busyPassed == kBusySlotsForMax)
                claim.MaxReached = true;
            continue;
        }
        slot.InUse = true;
        slot.CameraAddress = host;
        slot.Port = port;
        claim.Slot = static_cast<int>(i);
        return claim;
    }
    return claim;
}

void AlarmSlots::Release(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(m_slots.size()))
        m_slots[static_cast<size_t>(slot)] = {};
}

void AlarmSlots::Free(int slot, std::chrono::steady_clock::time_point now)
{
    // Release resets the whole entry, RestUntil included, so the rest must be set after it.
    Release(slot);
    if (slot >= 0 && slot < static_cast<int>(m_slots.size()))
        m_slots[static_cast<size_t>(slot)].RestUntil = now + std::chrono::milliseconds(RestMs);
}

}  // namespace viewer::mainwindow
