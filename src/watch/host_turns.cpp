// A turn is handed out under the lock and waited for outside it, so that the waits of one
// forum's threads follow each other while no thread holds another up.
#include "watch/host_turns.h"

#include <algorithm>
#include <random>
#include <thread>

namespace velthorn::watch {

void HostTurns::WaitForTurn(std::optional<std::chrono::milliseconds> threadsDelay) {
  const std::chrono::milliseconds delay = threadsDelay.value_or(delay_);
  Clock::time_point start;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    start = Clock::now();
    if (last_ && delay.count() > 0) {
      if (jitterSeed_ == 0) jitterSeed_ = std::random_device()() | 1u;
      std::minstd_rand jitter(jitterSeed_++);
      // Up to a tenth of the delay more, never less than the delay.
      const auto extra = std::chrono::milliseconds(jitter() % (delay.count() / 10 + 1));
      start = std::max(start, *last_ + delay + extra);
    }
    // A request that starts at once never starts before one that waits for its turn.
    if (last_ && start < *last_) start = *last_;
    last_ = start;
  }
  std::this_thread::sleep_until(start);
}

}  // namespace velthorn::watch
