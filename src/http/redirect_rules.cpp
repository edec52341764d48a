// Addresses are split as RFC 3986 splits a reference (scheme, authority, path, query,
// fragment) and resolved by its section 5 rules; only http and https ever reach here.
#include "http/redirect_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "text/ascii_text.h"

namespace velthorn {

namespace {

// An absent part differs from an empty one: the reference "?" replaces the base's query with an
// empty one, while a reference with neither path nor query inherits it.
struct Reference {
  std::optional<std::string> Scheme;
  std::optional<std::string> Authority;
  std::string Path;
  std::optional<std::string> Query;
  std::optional<std::string> Fragment;
};

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && AsciiLower(a) == AsciiLower(b); }

Reference Split(std::string_view text) {
  Reference parts;
  // The colon ends a scheme only when it comes before any slash, question mark or hash, so "a/b:c"
  // is all path.
  const std::size_t schemeEnd = text.find_first_of(":/?#");
  if (schemeEnd != std::string_view::npos && schemeEnd > 0 && text[schemeEnd] == ':' &&
      std::isalpha(static_cast<unsigned char>(text[0]))) {
    parts.Scheme = AsciiLower(text.substr(0, schemeEnd));
    text.remove_prefix(schemeEnd + 1);
  }
  if (text.substr(0, 2) == "//") {
    text.remove_prefix(2);
    const std::size_t end = std::min(text.find_first_of("/?#"), text.size());
    parts.Authority = std::string(text.substr(0, end));
    text.remove_prefix(end);
  }
  // The fragment goes before the query is looked for, since a question mark after the hash belongs
  // to the fragment.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    parts.Fragment = std::string(text.substr(hash + 1));
    text = text.substr(0, hash);
  }
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    parts.Query = std::string(text.substr(question + 1));
    text = text.substr(0, question);
  }
  parts.Path = std::string(text);
  return parts;
}

// RFC 3986 5.2.4: "." and ".." segments go, as every client resolves them.
std::string WithoutDotSegments(std::string input) {
  // Segments move from the input to the output one by one, and ".." takes the last one back: for
  // "/a/b/../c" the output grows to "/a/b", is cut to "/a" and ends as "/a/c".
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.erase(0, 3);
    } else if (input.starts_with("./") || input.starts_with("/./")) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input == "/.." ? "/" : input.substr(3);
      const std::size_t last = output.rfind('/');
      // With nothing left to take back the output stays empty, so "/../a" gives "/a" and no path
      // climbs above the root.
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      // A segment is moved with its leading slash, so the search starts behind that slash; finding
      // it at 0 would move nothing and the loop would not end.
      const std::size_t next = input.find('/', input.front() == '/' ? 1 : 0);
      output += input.substr(0, next);
      input.erase(0, next == std::string::npos ? input.size() : next);
    }
  }
  return output;
}

std::string Joined(const Reference& parts) {
  std::string url;
  if (parts.Scheme) url += *parts.Scheme + ":";
  if (parts.Authority) url += "//" + *parts.Authority;
  url += parts.Path;
  if (parts.Query) url += "?" + *parts.Query;
  if (parts.Fragment) url += "#" + *parts.Fragment;
  return url;
}

int StatusCodeOf(const Text& headerText) {
  const std::string_view firstLine = std::string_view(headerText).substr(0, headerText.find("\r\n"));
  const std::size_t space = firstLine.find(' ');
  // A first line of another form counts as status 0, which NextRedirectHop takes for no redirect.
  if (!firstLine.starts_with("HTTP/") || space == std::string_view::npos) return 0;
  return std::atoi(std::string(firstLine.substr(space + 1, 3)).c_str());
}

// The first Location line's value, as the stack reads it (blanks around it removed).
std::string LocationOf(const Text& headerText) {
  // Starting at the first line break skips the status line.
  std::size_t start = headerText.find("\r\n");
  while (start != std::string::npos && start + 2 < headerText.size()) {
    start += 2;
    const std::size_t end = std::min(headerText.find("\r\n", start), headerText.size());
    const std::string_view line = std::string_view(headerText).substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameName(TrimSpacesAndTabs(line.substr(0, colon)), "Location")) {
      return std::string(TrimSpacesAndTabs(line.substr(colon + 1)));
    }
    start = end;
  }
  return {};
}

}  // namespace

Text ResolveReference(const Text& base, const Text& reference) {
  const Reference from = Split(base);
  Reference to = Split(reference);
  Reference target;
  if (to.Scheme) {
    target = std::move(to);
    target.Path = WithoutDotSegments(target.Path);
    return Joined(target);
  }
  target.Scheme = from.Scheme;
  target.Fragment = to.Fragment;
  if (to.Authority) {
    target.Authority = to.Authority;
    target.Path = WithoutDotSegments(to.Path);
    target.Query = to.Query;
    return Joined(target);
  }
  target.Authority = from.Authority;
  if (to.Path.empty()) {
    target.Path = from.Path;
    target.Query = to.Query ? to.Query : from.Query;
  } else {
    if (to.Path.front() == '/') {
      target.Path = WithoutDotSegments(to.Path);
    } else if (from.Authority && from.Path.empty()) {
      target.Path = WithoutDotSegments("/" + to.Path);
    } else {
      const std::size_t slash = from.Path.rfind('/');
      target.Path = WithoutDotSegments((slash == std::string::npos ? "" : from.Path.substr(0, slash + 1)) + to.Path);
    }
    target.Query = to.Query;
  }
  return Joined(target);
}

namespace {

// The host and the port of an authority, user information left off.
std::pair<std::string_view, std::string_view> HostAndPort(std::string_view authority) {
  // The last "@" is the one that counts, so one inside the user information does not end it early.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 literal keeps its brackets; the port follows the last colon outside them.
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // In "[::1]:8080" the last colon follows the bracket and starts the port; in "[::1]" it lies
  // inside, so there is no port.
  const bool hasPort = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  if (!hasPort) return {authority, {}};
  return {authority.substr(0, colon), authority.substr(colon + 1)};
}

}  // namespace

Text OriginOf(const Text& url) {
  const Reference parts = Split(url);
  const std::string scheme = parts.Scheme.value_or("");
  // Both views point into the authority held by parts, which must outlive them.
  const auto [host, givenPort] = HostAndPort(parts.Authority ? std::string_view(*parts.Authority) : std::string_view());
  std::string port(givenPort);
  if (port.empty()) port = scheme == "https" ? "443" : "80";
  return scheme + "://" + AsciiLower(host) + ":" + port;
}

AddressParts PartsOfAddress(const Text& url) {
  const Reference parts = Split(url);
  const auto host = HostAndPort(parts.Authority ? std::string_view(*parts.Authority) : std::string_view()).first;
  return {parts.Scheme.value_or(""), AsciiLower(host), parts.Path.empty() ? "/" : parts.Path};
}

std::optional<RedirectHop> NextRedirectHop(const Text& headerText, const Text& from, std::string_view verb) {
  const int status = StatusCodeOf(headerText);
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return std::nullopt;
  const std::string location = LocationOf(headerText);
  // An empty Location counts as none; otherwise it would resolve to the requested address itself
  // and be followed in a circle.
  if (location.empty()) return std::nullopt;
  RedirectHop hop{ResolveReference(from, location), Text(verb), true};
  // Checked after resolving, because a relative Location takes its scheme from the address
  // requested. Split lowers the scheme, so "HTTPS" passes too.
  const std::string scheme = Split(hop.Url).Scheme.value_or("");
  if (scheme != "http" && scheme != "https") return std::nullopt;
  if (scheme == "http" && Split(from).Scheme == "https") return std::nullopt;  // never down to plain http
  // 303 asks for a GET; 301 and 302 turn a POST into a GET, as every browser does.
  if ((status == 303 && verb != "HEAD") || ((status == 301 || status == 302) && verb == "POST")) {
    // Verb and body change together. A 303 turns a PUT into a GET but leaves a HEAD alone; a 302
    // leaves a PUT as it is, body included.
    hop.Verb = "GET";
    hop.KeepsBody = false;
  }
  return hop;
}

Text WithoutHostBoundLines(const Text& headerBlock) {
  Text kept;
  std::size_t start = 0;
  while (start < headerBlock.size()) {
    const std::size_t end = std::min(headerBlock.find("\r\n", start), headerBlock.size());
    const std::string_view line = std::string_view(headerBlock).substr(start, end - start);
    // A line without a colon counts as a name in full, so it is kept unless it is exactly one of
    // the two names.
    const std::string_view name = TrimSpacesAndTabs(line.substr(0, line.find(':')));
    if (!SameName(name, "Cookie") && !SameName(name, "Authorization")) {
      kept.append(line);
      // The line break is added only where the block had one, so a last line without it stays that
      // way.
      if (end < headerBlock.size()) kept.append("\r\n");
    }
    start = end + 2;
  }
  return kept;
}

}  // namespace velthorn
