// The HTTP date is read by the standard library's time parsing, as IMF-fixdate spells it
// ("Sun, 06 Nov 1994 08:49:37 GMT"): the form every server sends.
#include "watch/retry_after.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace velthorn::watch {

namespace {

std::optional<std::chrono::system_clock::time_point> HttpDate(std::string_view value) {
  std::istringstream stream{std::string(value)};
  // The names of days and months are English whatever the program's global locale is.
  stream.imbue(std::locale::classic());
  std::tm parts{};
  stream >> std::get_time(&parts, "%a, %d %b %Y %H:%M:%S");
  std::string zone;
  stream >> zone;
  if (stream.fail() || zone != "GMT") return std::nullopt;
  using namespace std::chrono;
  // std::tm counts years from 1900 and months from 0, so November 1994 arrives as 94 and 10. The
  // check below refuses days that no month has, such as 30 February.
  const year_month_day day{year(parts.tm_year + 1900), month(static_cast<unsigned>(parts.tm_mon + 1)),
                           std::chrono::day(static_cast<unsigned>(parts.tm_mday))};
  if (!day.ok()) return std::nullopt;
  return sys_days(day) + hours(parts.tm_hour) + minutes(parts.tm_min) + seconds(parts.tm_sec);
}

}  // namespace

std::optional<long long> RetryAfterSeconds(std::string_view value, std::chrono::system_clock::time_point now) {
  if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // With nothing but digits in the value, the one possible error is overflow, which counts as
    // the longest wait.
    return error == std::errc() ? seconds : kLongestWaitSeconds;
  }
  const std::optional<std::chrono::system_clock::time_point> date = HttpDate(value);
  if (!date) return std::nullopt;
  // Rounded up, so that the wait never ends before the date: 0.2 seconds left become 1.
  return std::max(0LL, static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(*date - now).count()));
}

long long WaitAfterLimit(std::optional<long long> retryAfter, long long answersInARow) {
  const long long own = std::min(retryAfter.value_or(kDefaultWaitSeconds), kLongestWaitSeconds);
  // At least 1, since doubling 0 would never lengthen the wait.
  long long wait = std::max(own, 1LL);
  // From 60, the fourth answer in a row gives 480. Stopping at the bound also keeps a long row
  // from overflowing; the tenth reaches 30720 and is cut to 21600.
  for (long long answer = 1; answer < answersInARow && wait < kLongestBackOffSeconds; ++answer) wait *= 2;
  // A forum that names 86400 keeps it, though the back-off alone would be cut to 21600.
  return std::max(own, std::min(wait, kLongestBackOffSeconds));
}

}  // namespace velthorn::watch
