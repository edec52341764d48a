// The limits that the HTTP requests of one thread share: a total time limit that a scope sets
// for every WebRequest and HttpGet made on its thread, and the cause of the thread's last
// failed request. Both are per thread, so requests on separate threads never see each other's.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velthorn {

// A total time limit for every WebRequest and HttpGet made on the calling thread while it lives.
// Scopes nest: the earliest deadline in force counts.
class ScopedRequestDeadline {
 public:
  explicit ScopedRequestDeadline(std::chrono::milliseconds total);
  ~ScopedRequestDeadline();
  ScopedRequestDeadline(const ScopedRequestDeadline&) = delete;
  ScopedRequestDeadline& operator=(const ScopedRequestDeadline&) = delete;

 private:
  std::optional<std::chrono::steady_clock::time_point> previous_;
};

// The stack's cause of the last failed WebRequest or HttpGet on this thread, in short
// English ("connection refused", "host not found", "certificate not trusted: ...",
// "time-out while waiting for the headers", "body limit", "CA bundle file missing: PATH"...);
// empty when the last call got a complete response.
std::string LastRequestErrorCause();

// For the request routines themselves.
using RequestClock = std::chrono::steady_clock;

// The earliest deadline in force on this thread; none while no scope lives.
std::optional<RequestClock::time_point> CurrentRequestDeadline();

// The time left until the deadline in milliseconds: 0 once it has passed, at most INT_MAX.
int MillisecondsLeft(RequestClock::time_point deadline);

// The deadline of a call that allows itself `total` at most: that, or the thread's deadline
// when it comes first.
RequestClock::time_point DeadlineWithin(std::chrono::milliseconds total);

// Whether a wait that just timed out was ended by the deadline: it has passed, or is so near
// that the stack's time-out, shortened to it, is what fired.
bool DeadlineEndedTheWait(const std::optional<RequestClock::time_point>& deadline);

// Records the outcome of a request on this thread (empty: a complete response).
void SetLastRequestErrorCause(std::string cause);

}  // namespace velthorn
