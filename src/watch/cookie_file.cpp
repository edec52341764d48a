// cookies.txt: one cookie a line, seven fields separated by tabs (domain, include
// subdomains, path, secure, expiry, name, value); lines starting with "#" are comments, except
// that "#HttpOnly_" before a domain marks an HttpOnly cookie. The cookie jar matches them.
#include "watch/cookie_file.h"

#include <algorithm>
#include <charconv>

#include "text/ascii_text.h"

namespace velthorn::watch {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr std::string_view kCookieHeader = "cookie:";

// The lines of the file without their line ends (LF or CR LF).
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<bool> Switch(std::string_view field) {
  const std::string lower = AsciiLower(field);
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

// The cookie of one line; none with the reason in `problem`.
std::optional<StoredCookie> CookieOfLine(std::string_view line, std::string& problem) {
  StoredCookie cookie;
  if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) {
    cookie.HttpOnly = true;
    line.remove_prefix(kHttpOnlyPrefix.size());
  }
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() != 7) {
    problem = "it has " + std::to_string(fields.size()) + " fields separated by tabs, not 7";
    return std::nullopt;
  }
  std::string_view domain = fields[0];
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  cookie.Domain = AsciiLower(domain);
  const std::optional<bool> subdomains = Switch(fields[1]);
  const std::optional<bool> secure = Switch(fields[3]);
  const char* expiresEnd = fields[4].data() + fields[4].size();
  const auto [stop, error] = std::from_chars(fields[4].data(), expiresEnd, cookie.Expires);
  if (cookie.Domain.empty() || !subdomains || !secure || error != std::errc() || stop != expiresEnd ||
      fields[2].empty() || fields[5].empty()) {
    problem = "its fields are not a domain, TRUE or FALSE, a path, TRUE or FALSE, an expiry time, a name and a value";
    return std::nullopt;
  }
  // A ";" ends a cookie in the request's Cookie line, and a name ends at its "=": the rest
  // would go to the forum as a cookie of its own.
  if (fields[5].find_first_of(";=") != std::string_view::npos) {
    problem = "its name holds a \";\" or \"=\", which no name may hold";
    return std::nullopt;
  }
  if (fields[6].find(';') != std::string_view::npos) {
    problem = "its value holds a \";\", which would end the cookie there";
    return std::nullopt;
  }
  // A leading dot is the old way of saying that subdomains share the cookie.
  cookie.HostOnly = !*subdomains && fields[0].front() != '.';
  cookie.Path = std::string(fields[2]);
  cookie.Secure = *secure;
  cookie.Name = std::string(fields[5]);
  cookie.Value = std::string(fields[6]);
  return cookie;
}

}  // namespace

std::optional<CookieFile> ParseCookieFile(std::string_view bytes, std::string& problem) {
  const std::vector<std::string_view> lines = Lines(bytes);
  CookieFile file;
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    const std::string_view line = lines[number - 1];
    // A control character would break the request's header block (a CR starts a header line
    // of its own): no cookie may hold one. The tabs are the format's own.
    if (std::any_of(line.begin(), line.end(), [](char c) {
          return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        })) {
      problem = "line " + std::to_string(number) + " holds a control character, which no cookie may hold";
      return std::nullopt;
    }
    const std::string_view trimmed = TrimSpacesAndTabs(line);
    if (trimmed.empty()) continue;
    if (AsciiLower(trimmed.substr(0, kCookieHeader.size())) == kCookieHeader) {
      if (file.CookieLine || !file.Cookies.empty()) {
        problem = "line " + std::to_string(number) + ": a file of a Cookie line holds nothing else";
        return std::nullopt;
      }
      file.CookieLine = std::string(TrimSpacesAndTabs(trimmed.substr(kCookieHeader.size())));
      continue;
    }
    if (trimmed.front() == '#' && line.substr(0, kHttpOnlyPrefix.size()) != kHttpOnlyPrefix) continue;
    if (file.CookieLine) {
      problem = "line " + std::to_string(number) + ": a file of a Cookie line holds nothing else";
      return std::nullopt;
    }
    std::string reason;
    std::optional<StoredCookie> cookie = CookieOfLine(line, reason);
    if (!cookie) {
      problem = "line " + std::to_string(number) + " is no cookie of a cookies.txt file: " + reason;
      return std::nullopt;
    }
    file.Cookies.push_back(std::move(*cookie));
  }
  return file;
}

std::string CookieLineFor(const CookieFile& file, std::string_view url, long long now) {
  if (file.CookieLine) return *file.CookieLine;
  CookieJar jar;
  for (const StoredCookie& cookie : file.Cookies) jar.Add(cookie, now);
  return jar.CookieLineFor(url, now);
}

}  // namespace velthorn::watch
