// Proxy selection by scheme, as the system stack reads its named proxy list.
#include "winapi/winhttp/proxy_list.h"

#include <strings.h>

namespace standin::winhttp {

namespace {

bool SameScheme(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A colon counts as a port separator only when it follows the last "]", so "[::1]" has no port
// while "[::1]:8080" and "proxy:8080" have one.
bool HasPort(std::string_view server) {
  const std::size_t bracket = server.rfind(']');
  const std::size_t colon = server.rfind(':');
  return colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
}

}  // namespace

std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme) {
  std::string_view specific, general;
  std::size_t position = 0;
  while (position < proxyList.size()) {
    // The end is clamped to the list's size, so the last entry needs no separator after it.
    const std::size_t end = std::min(proxyList.find_first_of("; \t", position), proxyList.size());
    std::string_view entry = proxyList.substr(position, end - position);
    position = end + 1;
    // Separators in a row, such as "; ", give empty entries, which are skipped.
    if (entry.empty()) continue;
    std::string_view entryScheme;
    const std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos) {
      entryScheme = entry.substr(0, equals);
      entry.remove_prefix(equals + 1);
    }
    constexpr std::string_view kHttpPrefix = "http://";
    if (entry.size() > kHttpPrefix.size() && SameScheme(entry.substr(0, kHttpPrefix.size()), kHttpPrefix)) {
      entry.remove_prefix(kHttpPrefix.size());
    }
    if (entry.empty()) continue;
    if (entryScheme.empty()) {
      // The first entry wins; later duplicates are ignored.
      if (general.empty()) general = entry;
    } else if (SameScheme(entryScheme, scheme) && specific.empty()) {
      specific = entry;
    }
  }
  const std::string_view chosen = specific.empty() ? general : specific;
  if (chosen.empty()) return {};
  std::string proxy = "http://" + std::string(chosen);
  if (!HasPort(chosen)) proxy += ":80";
  return proxy;
}

}  // namespace standin::winhttp
