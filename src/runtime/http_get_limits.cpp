// The start-up GET's limits and the shorter ones a program is told.
#include "runtime/http_get_limits.h"

#include <algorithm>
#include <charconv>

namespace velthorn {

namespace {

// A positive whole number and nothing else.
bool ParseMilliseconds(std::string_view item, long long& value) {
  // Parsing stops at the first character that is not a digit, so the end check refuses "500ms"; a
  // number too large for long long comes back as an error.
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  return error == std::errc() && end == item.data() + item.size() && value > 0;
}

}  // namespace

// "5000,40000,60000" gives Connect 5000 and Total 60000, while Receive stays at its default 30000.
std::optional<HttpGetLimits> ShortenedHttpGetLimits(std::string_view value) {
  HttpGetLimits limits;
  std::chrono::milliseconds* const targets[] = {&limits.Connect, &limits.Receive, &limits.Total};
  long long values[3] = {};
  std::string_view rest = value;
  for (int index = 0; index < 3; ++index) {
    const std::size_t comma = rest.find(',');
    const bool last = index == 2;
    // A comma must follow the first two items and not the third, which refuses both "1,2" and
    // "1,2,3,4".
    if ((comma == std::string_view::npos) != last || !ParseMilliseconds(rest.substr(0, comma), values[index])) {
      return std::nullopt;
    }
    rest = last ? std::string_view() : rest.substr(comma + 1);
  }
  for (int index = 0; index < 3; ++index) {
    *targets[index] = std::min(*targets[index], std::chrono::milliseconds(values[index]));
  }
  return limits;
}

}  // namespace velthorn
