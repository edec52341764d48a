// The limits of the tool's HTTP requests: the longest body read, and the total time limit a
// caller may give a request (its deadline), with what the request routines make of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace velthorn {

// The longest response body read, by WebRequest and the start-up download alike (256 MiB).
// Reading ends there as a broken read does, the first kMaxResponseBodyBytes bytes kept.
inline constexpr std::size_t kMaxResponseBodyBytes = std::size_t{256} << 20;

using RequestClock = std::chrono::steady_clock;

// The moment by which a request must be done, redirects included; none: only the time-outs
// of its waits bound it.
using RequestDeadline = std::optional<RequestClock::time_point>;

// The time left until the deadline in milliseconds: 0 once it has passed, at most INT_MAX.
int MillisecondsLeft(RequestClock::time_point deadline);

// The deadline of a call that allows itself `total` at most: that, or the caller's deadline
// when it comes first.
RequestClock::time_point DeadlineWithin(std::chrono::milliseconds total, const RequestDeadline& callers);

// Whether a wait that just timed out was ended by the deadline: it has passed, or is so near
// that the stack's time-out, shortened to it, is what fired.
bool DeadlineEndedTheWait(const RequestDeadline& deadline);

}  // namespace velthorn
