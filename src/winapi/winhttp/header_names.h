// Header lines "Name: value" as the stand-in handles them: names compare with ASCII letter
// case ignored.
#pragma once

#include <strings.h>

#include <string_view>

#ifndef _WIN32
namespace standin::winhttp {

inline bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

inline bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

// The part before the first ":" without trailing blanks (the whole line when it has none).
inline std::string_view HeaderNameOf(std::string_view line) {
  std::string_view name = line.substr(0, line.find(':'));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

}  // namespace standin::winhttp
#endif
