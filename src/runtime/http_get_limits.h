// The limits of the plain start-up GET, one set for every platform, so that a dead or
// dripping forum delays the window's appearance alike everywhere.
#pragma once

#include <chrono>

namespace velthorn {

struct HttpGetLimits {
  std::chrono::milliseconds Connect{60000};
  // The longest wait for the next bytes, the wait for the response headers included.
  std::chrono::milliseconds Receive{30000};
  // The whole download, redirects included: what had arrived by then is the body.
  std::chrono::milliseconds Total{120000};
};

// For tests only: shorter limits, "CONNECT,RECEIVE,TOTAL" in milliseconds, so that a test of
// the whole program sees the start-up limits pass within seconds.
inline constexpr char kHttpGetTestLimitsVariable[] = "VELTHORN_TEST_HTTP_GET_LIMITS_MS";

// The limits of this run: the defaults, each one shortened where kHttpGetTestLimitsVariable
// names a shorter one. The variable never lengthens a limit; a value that is not three
// positive numbers counts as unset.
HttpGetLimits HttpGetLimitsInForce();

// The same from a given value of the variable (null: unset).
HttpGetLimits HttpGetLimitsFrom(const char* testLimits);

}  // namespace velthorn
