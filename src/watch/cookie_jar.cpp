// Set-Cookie lines are read as RFC 6265 section 5.2 reads them, and cookies matched by its
// domain and path rules (5.1.3, 5.1.4).
#include "watch/cookie_jar.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "http/redirect_rules.h"
#include "text/ascii_text.h"
#include "runtime/whole_file.h"
#include "watch/shared_file.h"

namespace velthorn::watch {

namespace {

bool IsIpAddress(std::string_view host) {
  return host.find_first_not_of("0123456789.") == std::string_view::npos || host.find(':') != std::string_view::npos;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return !IsIpAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath == cookiePath) return true;
  return requestPath.starts_with(cookiePath) &&
         (cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/');
}

// The directory of a request's path, the path a cookie gets when it names none.
std::string DefaultPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return "/";
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

std::optional<long long> CookieDate(std::string_view text) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  std::optional<int> hour, minute, second, day, month, year;
  const auto isDelimiter = [](char c) {
    return c == '\t' || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  };
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isDelimiter(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !isDelimiter(text[end])) ++end;
    const std::string_view token = text.substr(at, end - at);
    at = end;
    if (token.empty()) continue;
    // hh:mm:ss (each one or two digits)
    if (!hour && token.find(':') != std::string_view::npos) {
      const std::size_t first = token.find(':');
      const std::size_t last = token.find(':', first + 1);
      if (last != std::string_view::npos) {
        const std::string_view h = token.substr(0, first);
        const std::string_view m = token.substr(first + 1, last - first - 1);
        std::string_view s = token.substr(last + 1);
        while (!s.empty() && !(s.back() >= '0' && s.back() <= '9')) s.remove_suffix(1);
        if (AllDigits(h) && AllDigits(m) && AllDigits(s) && h.size() <= 2 && m.size() <= 2 && s.size() <= 2) {
          hour = Number(h), minute = Number(m), second = Number(s);
          continue;
        }
      }
    }
    std::size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    if (!day && digits >= 1 && digits <= 2) {
      day = Number(token.substr(0, digits));
      continue;
    }
    if (!month && token.size() >= 3) {
      const std::string name = AsciiLower(token.substr(0, 3));
      const auto found = std::find(std::begin(kMonths), std::end(kMonths), name);
      if (found != std::end(kMonths)) {
        month = static_cast<int>(found - std::begin(kMonths)) + 1;
        continue;
      }
    }
    if (!year && digits >= 2 && digits <= 4) year = Number(token.substr(0, digits));
  }
  if (!hour || !day || !month || !year) return std::nullopt;
  if (*year >= 70 && *year <= 99) *year += 1900;
  if (*year >= 0 && *year <= 69) *year += 2000;
  if (*day < 1 || *day > 31 || *year < 1601 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return DaysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 + *hour * 3600 +
         *minute * 60 + *second;
}

void CookieJar::Add(StoredCookie cookie, long long now) {
  const bool expired = cookie.Expires != 0 && cookie.Expires <= now;
  auto domain = byDomain_.find(cookie.Domain);
  if (domain == byDomain_.end()) {
    if (expired) return;
    domain = byDomain_.emplace(cookie.Domain, std::vector<Kept>()).first;
  }
  std::vector<Kept>& kept = domain->second;
  const auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept& each) {
    return each.Cookie.Path == cookie.Path && each.Cookie.Name == cookie.Name;
  });
  if (same != kept.end()) {
    if (expired) {
      kept.erase(same);
      if (kept.empty()) byDomain_.erase(domain);
    } else {
      same->Cookie = std::move(cookie);
    }
    return;
  }
  if (expired) return;
  kept.push_back({std::move(cookie), nextOrder_++});
  if (kept.size() > kMaxCookiesPerDomain) {
    kept.erase(std::min_element(kept.begin(), kept.end(),
                                [](const Kept& a, const Kept& b) { return a.Order < b.Order; }));
  }
}

void CookieJar::TakeSetCookies(std::string_view url, std::string_view headerText, long long now) {
  const AddressParts address = PartsOfAddress(std::string(url));
  std::size_t start = headerText.find("\r\n");
  while (start != std::string_view::npos && start + 2 < headerText.size()) {
    start += 2;
    const std::size_t end = std::min(headerText.find("\r\n", start), headerText.size());
    const std::string_view line = headerText.substr(start, end - start);
    start = end;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || AsciiLower(TrimSpacesAndTabs(line.substr(0, colon))) != "set-cookie") continue;
    std::string_view rest = line.substr(colon + 1);
    const std::string_view pair = rest.substr(0, rest.find(';'));
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    StoredCookie cookie;
    cookie.Name = std::string(TrimSpacesAndTabs(pair.substr(0, equals)));
    cookie.Value = std::string(TrimSpacesAndTabs(pair.substr(equals + 1)));
    // A control character has no place in a cookie (and a tab or line break would break the
    // cookies.txt line): such a cookie is refused, as browsers refuse it.
    const auto hasControl = [](const std::string& text) {
      return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    };
    if (cookie.Name.empty() || hasControl(cookie.Name) || hasControl(cookie.Value) ||
        cookie.Name.size() + cookie.Value.size() > kMaxSetCookieBytes) {
      continue;
    }
    cookie.Domain = address.Host;
    cookie.Path = DefaultPath(address.Path);
    std::optional<long long> maxAge;
    bool refused = false;
    for (std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos;) {
      rest.remove_prefix(semicolon + 1);
      semicolon = rest.find(';');
      const std::string_view attribute = rest.substr(0, semicolon);
      const std::size_t attributeEquals = attribute.find('=');
      const std::string name = AsciiLower(TrimSpacesAndTabs(attribute.substr(0, attributeEquals)));
      const std::string_view value =
          attributeEquals == std::string_view::npos ? std::string_view() : TrimSpacesAndTabs(attribute.substr(attributeEquals + 1));
      if (name == "expires") {
        if (const std::optional<long long> date = CookieDate(value); date && !maxAge) cookie.Expires = *date;
      } else if (name == "max-age") {
        long long seconds = 0;
        const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error == std::errc() && stop == value.data() + value.size() && !value.empty()) {
          maxAge = seconds;
          cookie.Expires = seconds <= 0 ? 1 : now + seconds;
        }
      } else if (name == "domain" && !value.empty()) {
        std::string domain = AsciiLower(value.front() == '.' ? value.substr(1) : value);
        if (!DomainMatches(address.Host, domain)) refused = true;
        cookie.Domain = std::move(domain);
        // An address by number has no subdomains to share the cookie with.
        cookie.HostOnly = IsIpAddress(address.Host);
      } else if (name == "path" && !value.empty() && value.front() == '/') {
        cookie.Path = std::string(value);
      } else if (name == "secure") {
        cookie.Secure = true;
      } else if (name == "httponly") {
        cookie.HttpOnly = true;
      }
    }
    if (!refused && !hasControl(cookie.Domain) && !hasControl(cookie.Path)) Add(std::move(cookie), now);
  }
}

std::vector<StoredCookie> CookieJar::CookiesFor(std::string_view url, long long now) const {
  const AddressParts address = PartsOfAddress(std::string(url));
  // The host itself, then the domains it lies in ("bbs.example", "example"); an address by
  // number lies in none.
  std::vector<std::string_view> domains = {address.Host};
  if (!IsIpAddress(address.Host)) {
    for (std::size_t dot = address.Host.find('.'); dot != std::string::npos; dot = address.Host.find('.', dot + 1)) {
      domains.push_back(std::string_view(address.Host).substr(dot + 1));
    }
  }
  std::vector<const Kept*> going;
  for (const std::string_view domain : domains) {
    const auto found = byDomain_.find(domain);
    if (found == byDomain_.end()) continue;
    for (const Kept& kept : found->second) {
      const StoredCookie& cookie = kept.Cookie;
      if (cookie.Expires != 0 && cookie.Expires <= now) continue;
      if (cookie.Secure && address.Scheme != "https") continue;
      if (cookie.HostOnly && address.Host != cookie.Domain) continue;
      if (!PathMatches(address.Path, cookie.Path)) continue;
      going.push_back(&kept);
    }
  }
  std::sort(going.begin(), going.end(), [](const Kept* a, const Kept* b) {
    return a->Cookie.Path.size() != b->Cookie.Path.size() ? a->Cookie.Path.size() > b->Cookie.Path.size()
                                                          : a->Order < b->Order;
  });
  std::vector<StoredCookie> cookies;
  cookies.reserve(going.size());
  for (const Kept* kept : going) cookies.push_back(kept->Cookie);
  return cookies;
}

std::string CookieJar::CookieLineFor(std::string_view url, long long now) const {
  std::string line;
  for (const StoredCookie& cookie : CookiesFor(url, now)) {
    if (!line.empty()) line += "; ";
    line += cookie.Name + "=" + cookie.Value;
  }
  return line;
}

std::vector<StoredCookie> CookieJar::Cookies() const {
  std::vector<const Kept*> all;
  for (const auto& [domain, kept] : byDomain_) {
    for (const Kept& each : kept) all.push_back(&each);
  }
  std::sort(all.begin(), all.end(), [](const Kept* a, const Kept* b) { return a->Order < b->Order; });
  std::vector<StoredCookie> cookies;
  cookies.reserve(all.size());
  for (const Kept* kept : all) cookies.push_back(kept->Cookie);
  return cookies;
}

std::string CookieJar::NetscapeText(long long now) const {
  std::string text = "# Netscape HTTP Cookie File\n# Written by velthorn-cli watch: the cookies of its forums.\n";
  for (const StoredCookie& cookie : Cookies()) {
    if (cookie.Expires != 0 && cookie.Expires <= now) continue;
    text += (cookie.HttpOnly ? "#HttpOnly_" : "") + std::string(cookie.HostOnly ? "" : ".") + cookie.Domain + "\t" +
            (cookie.HostOnly ? "FALSE" : "TRUE") + "\t" + cookie.Path + "\t" + (cookie.Secure ? "TRUE" : "FALSE") +
            "\t" + std::to_string(cookie.Expires) + "\t" + cookie.Name + "\t" + cookie.Value + "\n";
  }
  return text;
}

bool SaveCookieJar(const std::string& file, const CookieJar& jar, long long now, std::string& problem,
                   std::chrono::milliseconds wait) {
  SharedFile shared(file, "the cookie jar");
  if (shared.Take(wait, problem) != SharedFile::Taking::Taken) return false;
  if (!shared.Replace(jar.NetscapeText(now), NewFileReaders::OwnerAlone, problem)) return false;
  // Cookies are secrets: the owner's alone, whatever mode the file had.
  std::error_code error;
  std::filesystem::permissions(shared.Target(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace | std::filesystem::perm_options::nofollow, error);
  if (error) {
    problem = error.message();
    return false;
  }
  return true;
}

}  // namespace velthorn::watch
