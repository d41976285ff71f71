#pragma once

#include <functional>

namespace platform {

// Runs the event loop for `ms` milliseconds, sleeping between events, so
// timers and socket events keep running. Returns early when the program is
// terminating.
void pumpFor(int ms);

// Runs the event loop until `done` holds or `timeoutMs` pass. Returns
// whether `done` held.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);

// Asks the program to end: every pending pumped wait returns and the event
// loop quits.
void requestTerminate();
bool terminating();
// Forgets a termination request, for tests that run on after one.
void clearTerminate();

}  // namespace platform
