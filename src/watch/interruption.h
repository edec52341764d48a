// The end of a repeated watch: Ctrl+C or a termination request only raise a flag, and the
// watch ends at its next waiting point, after its last round has been saved.
#pragma once

#include <chrono>

namespace velthorn::watch {

// From now on Ctrl+C (SIGINT) and SIGTERM no longer end the process at once.
void CatchInterruptions();

// True once an interruption came.
bool Interrupted();

// Waits for `duration`; returns at once, with true, when an interruption comes first.
bool WaitUnlessInterrupted(std::chrono::milliseconds duration);

}  // namespace velthorn::watch
