// Thread-local state only: no lock, and nothing one thread does reaches another.
#include "http/request_limits.h"

#include <algorithm>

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

bool DeadlineEndedTheWait(const std::optional<RequestClock::time_point>& deadline) {
  constexpr auto kTimerSlack = std::chrono::milliseconds(100);
  return deadline && RequestClock::now() + kTimerSlack >= *deadline;
}

void SetLastRequestErrorCause(std::string cause) { lastErrorCause = std::move(cause); }

}  // namespace velthorn
