// Thread-local state only: no lock, and nothing one thread does reaches another.
#include "http/request_limits.h"

#include <algorithm>
#include <climits>

namespace velthorn {

namespace {

thread_local std::optional<RequestClock::time_point> threadDeadline;
thread_local std::string lastErrorCause;

}  // namespace

ScopedRequestDeadline::ScopedRequestDeadline(std::chrono::milliseconds total) : previous_(threadDeadline) {
  const RequestClock::time_point own = RequestClock::now() + total;
  threadDeadline = previous_ ? std::min(*previous_, own) : own;
}

ScopedRequestDeadline::~ScopedRequestDeadline() { threadDeadline = previous_; }

std::string LastRequestErrorCause() { return lastErrorCause; }

std::optional<RequestClock::time_point> CurrentRequestDeadline() { return threadDeadline; }

int MillisecondsLeft(RequestClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RequestClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

RequestClock::time_point DeadlineWithin(std::chrono::milliseconds total) {
  const RequestClock::time_point own = RequestClock::now() + total;
  return threadDeadline ? std::min(*threadDeadline, own) : own;
}

bool DeadlineEndedTheWait(const std::optional<RequestClock::time_point>& deadline) {
  constexpr auto kTimerSlack = std::chrono::milliseconds(100);
  return deadline && RequestClock::now() + kTimerSlack >= *deadline;
}

void SetLastRequestErrorCause(std::string cause) { lastErrorCause = std::move(cause); }

}  // namespace velthorn
