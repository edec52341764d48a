// The cookies of a watch: those the user gave (a browser's cookies.txt) and those the
// forums set, kept from round to round in memory and, with --cookie-jar, in a file of the
// same Netscape format. Cookies go only where their domain, path and flags let them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velthorn::watch {

struct StoredCookie {
  std::string Domain;      // lower case, without a leading dot
  bool HostOnly = true;    // false: the domain's subdomains get it too
  std::string Path = "/";
  bool Secure = false;     // https only
  bool HttpOnly = false;
  long long Expires = 0;   // seconds since 1970 (UTC); 0: for the session
  std::string Name;
  std::string Value;
};

// A domain keeps at most this many cookies, as browsers keep them: a newer one pushes out the
// domain's oldest, so that no forum can grow the jar without end.
inline constexpr std::size_t kMaxCookiesPerDomain = 180;
// The longest name and value together that a forum may set, as browsers take them.
inline constexpr std::size_t kMaxSetCookieBytes = 4096;

class CookieJar {
 public:
  // Keeps the cookie, in place of one of the same domain, path and name (which keeps its
  // place in the order); an expired one removes that one instead.
  void Add(StoredCookie cookie, long long now);
  // The Set-Cookie lines of a response (raw header text, status line first) to a request
  // for the absolute address `url`, as RFC 6265 takes them; a cookie for another domain
  // than the address's is refused, and so is one longer than kMaxSetCookieBytes. A cookie for
  // an address by number is that address's alone, whatever its Domain attribute says.
  void TakeSetCookies(std::string_view url, std::string_view headerText, long long now);
  // The cookies that go with a request for `url`, longest paths first, then the earliest set
  // first.
  std::vector<StoredCookie> CookiesFor(std::string_view url, long long now) const;
  // "name=value; ..." of those cookies; empty when none goes.
  std::string CookieLineFor(std::string_view url, long long now) const;
  // The jar as a Netscape cookies.txt, expired cookies left out.
  std::string NetscapeText(long long now) const;
  // Every cookie kept, in the order they were first set.
  std::vector<StoredCookie> Cookies() const;

 private:
  struct Kept {
    StoredCookie Cookie;
    std::uint64_t Order = 0;  // when it was first set, counted
  };
  // By domain, so that a cookie is found among its domain's few and a request looks only at
  // the domains of its host.
  std::map<std::string, std::vector<Kept>, std::less<>> byDomain_;
  std::uint64_t nextOrder_ = 0;
};

// Seconds since 1970 of a cookie date ("Mon, 25-Mar-2030 01:15:00 GMT" and the other forms
// servers write, as RFC 6265 reads them); none when it is not one.
std::optional<long long> CookieDate(std::string_view text);

// Writes the jar to `file` (mode 0600, replaced at once) under the file's lock, waiting up to
// `wait` for a run that holds it; false with the reason.
bool SaveCookieJar(const std::string& file, const CookieJar& jar, long long now, std::string& problem,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(0));

}  // namespace velthorn::watch
