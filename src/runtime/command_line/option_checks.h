// Checks of options' values, as CLI11 validators: a value out of its range is refused with
// a message that names the range ("--timeout takes a whole number of seconds from 1 to
// 2147483, not '-5'").
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace velthorn {

// A whole decimal number from low to high; `unit` names what it counts ("seconds").
CLI::Validator WholeNumber(std::int64_t low, std::int64_t high, const std::string& unit = {});

// A decimal number, fractions allowed, from low to high.
CLI::Validator DecimalNumber(double low, double high, const std::string& unit = {});

// One of the words given, as written.
CLI::Validator OneOf(const std::vector<std::string>& words);

}  // namespace velthorn
