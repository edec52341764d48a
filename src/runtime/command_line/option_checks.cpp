// Each check reads the whole value: "10s" or "1e3" is no whole number of seconds.
#include "runtime/command_line/option_checks.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velthorn {

namespace {

// A bound as people write it: 10000000, 0.001.
std::string Written(double value) {
  char text[32];
  // Fifteen significant digits keep 10000000 from being written as 1e+07, which the six of a plain
  // %g would give, and still hide the binary rounding of 0.001.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Begins with a verb because CommandLine::ProblemOf puts the option's name before it: "takes a
// whole number of seconds from 1 to 60, not '10s'".
std::string Refusal(const std::string& kind, const std::string& unit, const std::string& low,
                    const std::string& high, const std::string& value) {
  return "takes " + kind + (unit.empty() ? "" : " of " + unit) + " from " + low + " to " + high + ", not '" + value +
         "'";
}

}  // namespace

// Both bounds are allowed values. The lambda copies the bounds and the unit, as the validator is
// used after this call has returned.
CLI::Validator WholeNumber(std::int64_t low, std::int64_t high, const std::string& unit) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        std::int64_t number = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        // For "10s" from_chars succeeds but stops at the "s", so only `stop == end` refuses it. A
        // number too large for 64 bits is refused through `error`.
        if (!value.empty() && error == std::errc() && stop == end && number >= low && number <= high) return {};
        return Refusal("a whole number", unit, std::to_string(low), std::to_string(high), value);
      },
      "");
}

CLI::Validator DecimalNumber(double low, double high, const std::string& unit) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        double number = 0;
        const char* end = value.data() + value.size();
        // The fixed format takes no exponent: "1e3" is read as 1, stops at the "e" and is refused.
        const auto [stop, error] = std::from_chars(value.data(), end, number, std::chars_format::fixed);
        // from_chars also reads "inf" and "nan", which isfinite turns away whatever the bounds
        // are.
        if (!value.empty() && error == std::errc() && stop == end && std::isfinite(number) && number >= low &&
            number <= high) {
          return {};
        }
        return Refusal("a number", unit, Written(low), Written(high), value);
      },
      "");
}

CLI::Validator OneOf(const std::vector<std::string>& words) {
  std::string listed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Three words are listed as "a, b or c", two as "a or b", and a single one stands alone.
    listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  }
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        for (const std::string& word : words) {
          if (value == word) return {};
        }
        return "takes " + listed + ", not '" + value + "'";
      },
      "");
}

}  // namespace velthorn
