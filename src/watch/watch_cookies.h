// The cookies of one watch, shared by the threads fetched side by side: those of
// --cookies-file and --cookie-jar at the start, and those the forums set, kept from round to
// round. Never printed and never in the state.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "watch/cookie_jar.h"

namespace velthorn::watch {

// The largest cookies file or jar read.
inline constexpr std::size_t kMaxCookieFileBytes = std::size_t{64} << 20;

class WatchCookies {
 public:
  // A cookies.txt's bytes (from --cookies-file or the jar file); false with the reason.
  bool AddFile(std::string_view bytes, std::string& problem);
  // The Cookie line's value for a request to `url`.
  std::string LineFor(std::string_view url);
  // Keeps the cookies a response to `url` sets.
  void TakeResponse(std::string_view url, std::string_view headerText);
  // Writes the jar file (0600); false with the reason.
  bool Save(const std::string& file, std::string& problem);

 private:
  std::mutex mutex_;
  CookieJar jar_;
  std::optional<std::string> fixedLine_;  // a file of one Cookie: line, for every address
};

long long SecondsNow();

}  // namespace velthorn::watch
