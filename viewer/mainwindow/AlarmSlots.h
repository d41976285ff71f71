#pragma once

#include <QString>

#include "viewer/mainwindow/stRecStatus.h"

namespace viewer::mainwindow {

// Which camera records in which of the four alarm slots. A camera is its
// address and port; it holds at most one slot.
class AlarmSlots {
public:
    explicit AlarmSlots(TriggerSlotArray& triggerSlots) : m_slots(triggerSlots) {}

    // The slot that the camera holds, or -1.
    int Find(const QString& host, int port) const;

    struct Claim {
        // The slot now taken for the camera; -1 when it already holds one or
        // none is free.
        int Slot = -1;
        bool AlreadyHeld = false;
        // The scan passed three busy slots: the user is told that the last
        // recording is starting, or that none could.
        bool MaxReached = false;
    };
    // Takes the first free slot for an alarm push from the camera, in one
    // step, so that nothing that runs before the recording starts (a message
    // box, another push) can give the camera a second slot. A resting slot
    // counts as busy.
    Claim ClaimFor(const QString& host, int port,
                   std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

    // Frees a slot that was claimed but could not start recording.
    void Release(int slot);
    // Frees a slot whose recording ended: it rests for `RestMs` first.
    void Free(int slot, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // How long a freed slot rests; tests shorten it.
    static int RestMs;

private:
    TriggerSlotArray& m_slots;
};

}  // namespace viewer::mainwindow
