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
    // box, another push) can give the camera a second slot.
    Claim ClaimFor(const QString& host, int port);

    // Frees a slot that was claimed but could not start recording.
    void Release(int slot);

private:
    TriggerSlotArray& m_slots;
};

}  // namespace viewer::mainwindow
