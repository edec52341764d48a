// The least delay between the starts of two requests to one forum, whichever of its threads
// makes them: each request waits for its turn, a little jitter added so that a watch of many
// forums does not knock on them all in step.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace velthorn::watch {

class HostTurns {
 public:
  explicit HostTurns(std::chrono::milliseconds delay) : delay_(delay) {}
  HostTurns(const HostTurns&) = delete;
  HostTurns& operator=(const HostTurns&) = delete;

  // Returns when the next request may start: at least the delay (the forum's, or the one a
  // thread names for its own requests) after the start of the one before it; at once for the
  // first, and always without a delay.
  void WaitForTurn(std::optional<std::chrono::milliseconds> threadsDelay = std::nullopt);

 private:
  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::optional<Clock::time_point> last_;  // guarded by mutex_: the last request's start
  unsigned jitterSeed_ = 0;   // guarded by mutex_
};

}  // namespace velthorn::watch
