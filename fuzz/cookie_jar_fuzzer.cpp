// Fuzz target: the cookies a forum sets. Input: the request's address (ended by a zero byte),
// then the response's raw header text. Whatever the Set-Cookie lines say, the jar keeps only
// cookies for the address's own domain, and writes a cookies.txt of seven fields a line.
#include "fuzz/fuzz_input.h"
#include "watch/cookie_jar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velthorn::fuzz::FuzzInput input(data, size);
  const std::string url = input.TakeText();
  const std::string headers = "HTTP/1.1 200 OK\r\n" + input.TakeRest();
  constexpr long long kNow = 1714564800;
  velthorn::watch::CookieJar jar;
  jar.TakeSetCookies(url, headers, kNow);
  jar.CookieLineFor(url, kNow);
  for (const velthorn::watch::StoredCookie& cookie : jar.Cookies()) {
    FUZZ_CHECK(!cookie.Name.empty());
    FUZZ_CHECK(cookie.Expires == 0 || cookie.Expires > kNow);
  }
  const std::string text = jar.NetscapeText(kNow);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    FUZZ_CHECK(end != std::string::npos);
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("# ")) continue;
    ++lines;
    std::size_t tabs = 0;
    for (const char c : line) tabs += c == '\t';
    // A name or value holding a tab or line break would break the file: the jar must not write one.
    FUZZ_CHECK(tabs == 6);
  }
  FUZZ_CHECK(lines == jar.Cookies().size());
  return 0;
}
