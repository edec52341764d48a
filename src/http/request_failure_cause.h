// The short English causes that WebRequest and the start-up download give for a failure
// beside their status: what the stack reported, in words a user can act on.
#pragma once

#include <string>

#include "http/request_limits.h"
#include "winapi/last_error.h"

namespace velthorn {

// Where a request was when it failed.
enum class RequestPhase { Connecting, WaitingForHeaders, ReadingBody };

// "time-out while connecting", "... waiting for the headers", "... reading the body".
std::string TimeoutCause(RequestPhase phase);

// The request's total time limit ran out in that phase.
std::string DeadlineCause(RequestPhase phase);

// Reading stopped at kMaxResponseBodyBytes: "body limit (256 MiB) reached".
std::string BodyLimitCause();

// The cause of a failed call of the HTTP stack: its own account when it gave one, else the
// meaning of its error code (host: the host the request was for).
std::string StackFailureCause(const SystemError& error, RequestPhase phase, const std::string& host);

// As StackFailureCause, but a time-out that the deadline shortened is the deadline's.
std::string FailedCallCause(const SystemError& error, RequestPhase phase, const std::string& host,
                            const RequestDeadline& deadline);

}  // namespace velthorn
