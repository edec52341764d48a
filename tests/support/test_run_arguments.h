// The arguments a test hands velthorn-cli: a watch that names no --delay of its own gets
// --delay 0, so that only the tests of the delay wait between requests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string> ArgumentsOfTestRun(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != "watch") return arguments;
  const bool named = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument == "--delay" || argument.starts_with("--delay=");
  });
  if (named) return arguments;
  std::vector<std::string> given{arguments.front(), "--delay", "0"};
  given.insert(given.end(), arguments.begin() + 1, arguments.end());
  return given;
}
