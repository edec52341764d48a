// The end of a watch: Ctrl+C or a termination request only raise a flag, and the watch ends
// at its next waiting point (a lock, the fetches, a notification, the pause between rounds),
// with every round it finished saved.
#pragma once

#include <chrono>

namespace velthorn::watch {

// From now on Ctrl+C (SIGINT) and SIGTERM no longer end the process at once.
void CatchInterruptions();

// True once an interruption came.
bool Interrupted();

// Waits for `duration`; returns at once, with true, when an interruption comes first.
bool WaitUnlessInterrupted(std::chrono::milliseconds duration);

// Ends the process at once as the interruption would have ended it had it not been caught
// (killed by its signal; on Windows the status of Ctrl+C), without running destructors that
// threads still waiting on the network may use.
[[noreturn]] void EndAsInterrupted();

}  // namespace velthorn::watch
