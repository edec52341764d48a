// Cookies travel between a session and its transfers as libcurl lists them (one cookie-file
// line each), so that nothing of their attributes is parsed here.
#include "winapi/winhttp/session_cookies.h"

#include "winapi/winhttp/curl_library.h"

namespace standin::winhttp {

void SessionCookies::GiveTo(CURL* easy) const {
  Curl().easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the engine, without a file to read
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& line : lines_) Curl().easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
}

void SessionCookies::TakeFrom(CURL* easy) {
  curl_slist* list = nullptr;
  if (Curl().easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return;
  std::vector<std::string> lines;
  for (const curl_slist* item = list; item != nullptr; item = item->next) lines.emplace_back(item->data);
  Curl().slist_free_all(list);
  const std::lock_guard<std::mutex> lock(mutex_);
  lines_ = std::move(lines);
}

}  // namespace standin::winhttp
