// One lock for the jars: threads of a round ask and answer them side by side.
#include "watch/watch_cookies.h"

#include <algorithm>
#include <chrono>

#include "watch/cookie_file.h"

namespace velthorn::watch {

// Fills two cookie jars, one from the user's files and one from forum responses, and builds each
// request's Cookie value from both. The given cookies belong to one object, while the kept jar
// sits behind a shared pointer, so a response taken through one thread's object shows in lines
// built later through another's. Where both locks are needed, mutex_ is taken before the kept
// jar's; the reverse order could deadlock.
long long SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool WatchCookies::AddFile(std::string_view bytes, CookieSource source, std::string& problem) {
  std::optional<CookieFile> file = ParseCookieFile(bytes, problem);
  if (!file) return false;
  const std::lock_guard<std::mutex> held(mutex_);
  // A file without a Cookie line of its own leaves an earlier fixed line in force.
  if (file->CookieLine) fixedLine_ = file->CookieLine;
  const std::lock_guard<std::mutex> keptHeld(kept_->Mutex);
  CookieJar& jar = source == CookieSource::Given ? given_ : kept_->Jar;
  for (StoredCookie& cookie : file->Cookies) jar.Add(std::move(cookie), SecondsNow());
  return true;
}

std::shared_ptr<WatchCookies> WatchCookies::ForThread(std::string_view bytes, std::string& problem) {
  auto own = std::make_shared<WatchCookies>();
  {
    const std::lock_guard<std::mutex> held(mutex_);
    own->given_ = given_;
    own->fixedLine_ = fixedLine_;
    // The pointer is copied, not the jar, so both objects lock the same mutex and see the same
    // forum cookies.
    own->kept_ = kept_;
  }
  if (!own->AddFile(bytes, CookieSource::Given, problem)) return nullptr;
  return own;
}

std::string WatchCookies::LineFor(std::string_view url) {
  const std::lock_guard<std::mutex> held(mutex_);
  const long long now = SecondsNow();
  std::vector<StoredCookie> kept;
  {
    const std::lock_guard<std::mutex> keptHeld(kept_->Mutex);
    kept = kept_->Jar.CookiesFor(url, now);
  }
  std::vector<StoredCookie> going = given_.CookiesFor(url, now);
  // Given sid=1 and kept sid=2 of the same domain and path send sid=2 alone.
  std::erase_if(going, [&](const StoredCookie& given) {
    return std::any_of(kept.begin(), kept.end(), [&](const StoredCookie& each) {
      return each.Domain == given.Domain && each.Path == given.Path && each.Name == given.Name;
    });
  });
  going.insert(going.end(), kept.begin(), kept.end());
  // Longest paths first, as each jar orders its own; the given ones before the kept ones.
  std::stable_sort(going.begin(), going.end(),
                   [](const StoredCookie& a, const StoredCookie& b) { return a.Path.size() > b.Path.size(); });
  std::string line = fixedLine_ ? *fixedLine_ : std::string();
  for (const StoredCookie& cookie : going) {
    if (!line.empty()) line += "; ";
    line += cookie.Name + "=" + cookie.Value;
  }
  return line;
}

void WatchCookies::TakeResponse(std::string_view url, std::string_view headerText) {
  const std::lock_guard<std::mutex> held(kept_->Mutex);
  kept_->Jar.TakeSetCookies(url, headerText, SecondsNow());
}

bool WatchCookies::Save(const std::string& file, std::string& problem, std::chrono::milliseconds wait) {
  // Held through the whole write, so no response changes the jar while it is being saved.
  const std::lock_guard<std::mutex> held(kept_->Mutex);
  return SaveCookieJar(file, kept_->Jar, SecondsNow(), problem, wait);
}

}  // namespace velthorn::watch
