// A file of cookies a user exported from a browser: the Netscape cookies.txt format that
// browsers' exporters and curl write (and the cookie jar writes), or a file of one "Cookie:"
// line. Parsing takes the file's bytes; the Cookie line for a request is then picked by the
// request's address.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "watch/cookie_jar.h"

namespace velthorn::watch {

struct CookieFile {
  std::vector<StoredCookie> Cookies;
  // The value of the file's one "Cookie:" line, sent to every address, when the file is one.
  std::optional<std::string> CookieLine;
};

// The file's cookies; none when the bytes are neither format, with the reason (naming the
// line) in `problem`.
std::optional<CookieFile> ParseCookieFile(std::string_view bytes, std::string& problem);

// The value of the Cookie line for a request to `url` at `now` (seconds since 1970): the
// cookies whose domain and path match the address, not expired, secure ones only over https,
// longer paths first, as browsers send them; empty when none matches.
std::string CookieLineFor(const CookieFile& file, std::string_view url, long long now);

}  // namespace velthorn::watch
