// One lock for the jar: threads of a round ask and answer it side by side.
#include "watch/watch_cookies.h"

#include <chrono>

#include "watch/cookie_file.h"

namespace velthorn::watch {

long long SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool WatchCookies::AddFile(std::string_view bytes, std::string& problem) {
  std::optional<CookieFile> file = ParseCookieFile(bytes, problem);
  if (!file) return false;
  const std::lock_guard<std::mutex> held(mutex_);
  if (file->CookieLine) fixedLine_ = file->CookieLine;
  for (StoredCookie& cookie : file->Cookies) jar_.Add(std::move(cookie), SecondsNow());
  return true;
}

std::string WatchCookies::LineFor(std::string_view url) {
  const std::lock_guard<std::mutex> held(mutex_);
  std::string line = jar_.CookieLineFor(url, SecondsNow());
  if (fixedLine_ && !fixedLine_->empty()) line = line.empty() ? *fixedLine_ : *fixedLine_ + "; " + line;
  return line;
}

void WatchCookies::TakeResponse(std::string_view url, std::string_view headerText) {
  const std::lock_guard<std::mutex> held(mutex_);
  jar_.TakeSetCookies(url, headerText, SecondsNow());
}

bool WatchCookies::Save(const std::string& file, std::string& problem) {
  const std::lock_guard<std::mutex> held(mutex_);
  return SaveCookieJar(file, jar_, SecondsNow(), problem);
}

}  // namespace velthorn::watch
