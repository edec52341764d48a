// The limits of the plain start-up GET, one set for every platform, so that a dead or
// dripping forum delays the window's appearance alike everywhere.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace velthorn {

struct HttpGetLimits {
  std::chrono::milliseconds Connect{60000};
  // The longest wait for the next bytes, the wait for the response headers included.
  std::chrono::milliseconds Receive{30000};
  // The whole download, redirects included: what had arrived by then is the body.
  std::chrono::milliseconds Total{120000};
};

// The defaults, each one shortened where "CONNECT,RECEIVE,TOTAL" (milliseconds, the value of
// the programs' --first-page-limits) names a shorter one: a limit is never made longer. None
// for a value that is not three positive whole numbers.
std::optional<HttpGetLimits> ShortenedHttpGetLimits(std::string_view value);

}  // namespace velthorn
