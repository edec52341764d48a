// The deadline arithmetic of the request routines.
#include "http/request_limits.h"

#include <algorithm>
#include <climits>

namespace velthorn {

int MillisecondsLeft(RequestClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RequestClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

RequestClock::time_point DeadlineWithin(std::chrono::milliseconds total, const RequestDeadline& callers) {
  const RequestClock::time_point own = RequestClock::now() + total;
  return callers ? std::min(*callers, own) : own;
}

bool DeadlineEndedTheWait(const RequestDeadline& deadline) {
  constexpr auto kTimerSlack = std::chrono::milliseconds(100);
  return deadline && RequestClock::now() + kTimerSlack >= *deadline;
}

}  // namespace velthorn
