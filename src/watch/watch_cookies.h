// The cookies of one watch, shared by the threads fetched side by side: those the user gave
// (--cookies-file), sent and never written, and those the forums set, kept from round to round
// and in the --cookie-jar file, which is read at the start. Never printed and never in the
// state.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "watch/cookie_jar.h"

namespace velthorn::watch {

// The largest cookies file or jar read.
inline constexpr std::size_t kMaxCookieFileBytes = std::size_t{64} << 20;

// Where the cookies of a file come from: the user's --cookies-file, or the jar file, which
// holds what forums set before.
enum class CookieSource { Given, Kept };

class WatchCookies {
 public:
  // A cookies.txt's bytes (or a file of one Cookie: line); false with the reason.
  bool AddFile(std::string_view bytes, CookieSource source, std::string& problem);
  // The cookies of a thread that names a cookies file of its own (its bytes): those given for
  // every thread and the file's, which win over them, with what forums set kept in this one
  // jar. Null with the reason when the file is refused.
  std::shared_ptr<WatchCookies> ForThread(std::string_view bytes, std::string& problem);
  // The Cookie line's value for a request to `url`: a given Cookie line first, then the
  // cookies that match, a kept one in place of a given one of the same domain, path and name.
  std::string LineFor(std::string_view url);
  // Keeps the cookies a response to `url` sets.
  void TakeResponse(std::string_view url, std::string_view headerText);
  // Writes the kept cookies to the jar file (0600), waiting up to `wait` for a run that
  // holds its lock; false with the reason.
  bool Save(const std::string& file, std::string& problem, std::chrono::milliseconds wait = std::chrono::milliseconds(0));

 private:
  // What forums set: one jar for the watch, whichever thread's request it came with.
  struct Kept {
    std::mutex Mutex;
    CookieJar Jar;
  };

  std::mutex mutex_;  // the given cookies; taken before the kept ones' where both are
  CookieJar given_;
  std::optional<std::string> fixedLine_;  // a file of one Cookie: line, for every address
  std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
};

long long SecondsNow();

}  // namespace velthorn::watch
