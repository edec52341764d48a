// How long a forum that answered 429 or 503 is left alone: the time its Retry-After names,
// doubled for each such answer in a row, within bounds.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace velthorn::watch {

// The wait a Retry-After value names: a number of seconds, or an HTTP date (counted from
// `now`; 0 for one passed). None for a value that is neither.
std::optional<long long> RetryAfterSeconds(std::string_view value, std::chrono::system_clock::time_point now);

// Without a Retry-After, a forum is left alone this long at first.
inline constexpr long long kDefaultWaitSeconds = 60;
// The doubling stops here; a Retry-After that names a longer wait is kept to up to a week.
inline constexpr long long kLongestBackOffSeconds = 6 * 3600;
inline constexpr long long kLongestWaitSeconds = 7 * 24 * 3600;

// The wait after the `answersInARow`th such answer (from 1): the forum's own, doubled from the
// second on, up to the longest back-off (never less than the forum's own).
long long WaitAfterLimit(std::optional<long long> retryAfter, long long answersInARow);

}  // namespace velthorn::watch
