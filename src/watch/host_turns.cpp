// A turn is handed out under the lock and waited for outside it, so that the waits of one
// forum's threads follow each other while no thread holds another up.
#include "watch/host_turns.h"

#include <random>
#include <thread>

namespace velthorn::watch {

void HostTurns::WaitForTurn() {
  if (delay_.count() <= 0) return;
  Clock::time_point start;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (jitterSeed_ == 0) jitterSeed_ = std::random_device()() | 1u;
    std::minstd_rand jitter(jitterSeed_++);
    // Up to a tenth of the delay more, never less than the delay.
    const auto extra = std::chrono::milliseconds(jitter() % (delay_.count() / 10 + 1));
    const Clock::time_point now = Clock::now();
    start = next_ > now ? next_ : now;
    next_ = start + delay_ + extra;
  }
  std::this_thread::sleep_until(start);
}

}  // namespace velthorn::watch
