// Fuzz target: the cookies file reader (a browser's cookies.txt, or one "Cookie:" line). Input:
// the file's bytes. A file either gives cookies or names its fault; cookies it gives, written
// by the cookie jar and read back, are the same cookies, and the Cookie line for an address
// never breaks a request's header block.
#include "fuzz/fuzz_input.h"
#include "watch/cookie_file.h"

namespace {

bool SameCookie(const velthorn::watch::StoredCookie& a, const velthorn::watch::StoredCookie& b) {
  return a.Domain == b.Domain && a.HostOnly == b.HostOnly && a.Path == b.Path && a.Secure == b.Secure &&
         a.HttpOnly == b.HttpOnly && a.Expires == b.Expires && a.Name == b.Name && a.Value == b.Value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velthorn::fuzz::FuzzInput input(data, size);
  const std::string bytes = input.TakeRest();
  std::string problem;
  const std::optional<velthorn::watch::CookieFile> file = velthorn::watch::ParseCookieFile(bytes, problem);
  FUZZ_CHECK(file.has_value() == problem.empty());
  if (!file) return 0;
  for (const char* url : {"http://127.0.0.1/", "https://bbs.example/forum/thread-1-1-1.html", "http://example/"}) {
    const std::string line = velthorn::watch::CookieLineFor(*file, url, 1714564800);
    FUZZ_CHECK(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
  }
  // What the jar writes of these cookies reads back as the same cookies (those not expired by
  // the moment it writes).
  velthorn::watch::CookieJar jar;
  constexpr long long kNow = 1;
  for (const velthorn::watch::StoredCookie& cookie : file->Cookies) jar.Add(cookie, kNow);
  const std::string written = jar.NetscapeText(kNow);
  std::string again;
  const std::optional<velthorn::watch::CookieFile> reread = velthorn::watch::ParseCookieFile(written, again);
  FUZZ_CHECK(reread.has_value());
  const std::vector<velthorn::watch::StoredCookie> kept = jar.Cookies();
  FUZZ_CHECK(reread->Cookies.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) FUZZ_CHECK(SameCookie(reread->Cookies[i], kept[i]));
  return 0;
}
