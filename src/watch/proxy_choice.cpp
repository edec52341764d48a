// A proxy's address is an absolute http address whose authority alone counts; a bare
// "host:port", as environment variables often hold it, is taken as http://host:port.
#include "watch/proxy_choice.h"

#include <algorithm>
#include <cctype>

#include "http/request_address.h"

namespace velthorn::watch {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The parameter is unsigned because tolower is undefined for a negative char, which a UTF-8 byte
  // may be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string WithScheme(std::string_view address) {
  return address.find("://") == std::string_view::npos ? "http://" + std::string(address) : std::string(address);
}

// The host and the port of an absolute address (the port its scheme's default when none).
std::pair<std::string, std::string> HostAndPort(std::string_view address) {
  const AddressAuthority authority = AuthorityOf(address);
  std::string_view hostPort = address.substr(authority.HostStart, authority.End - authority.HostStart);
  std::string port = Lower(address.substr(0, address.find("://"))) == "https" ? "443" : "80";
  const std::size_t bracket = hostPort.rfind(']');
  const std::size_t colon = hostPort.rfind(':');
  // A colon inside the brackets of an IPv6 host is no port separator: "[::1]:8080" gives "[::1]"
  // and "8080", while "[::1]" alone keeps its scheme's default port.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    port = std::string(hostPort.substr(colon + 1));
    hostPort = hostPort.substr(0, colon);
  }
  return {Lower(hostPort), port};
}

ProxyRoute RouteOf(std::string_view address, const std::optional<std::string>& password) {
  const std::string absolute = WithScheme(address);
  // An address that ProxyProblem refuses gives the empty route, the same value ProxyFor returns
  // for no proxy.
  if (ProxyProblem("", absolute)) return {};
  const auto [host, port] = HostAndPort(absolute);
  ProxyRoute route{host + ":" + port, {}, {}};
  if (const std::optional<AddressUser> user = UserOf(absolute)) {
    route.User = user->Name;
    // The password passed in wins over the one in the address, and either counts only when the
    // address names a user.
    route.Password = password ? *password : user->Password.value_or("");
  }
  return route;
}

}  // namespace

std::optional<std::string> ProxyProblem(std::string_view option, std::string_view address) {
  const std::string prefix = option.empty() ? std::string() : std::string(option) + ": ";
  const std::size_t scheme = address.find("://");
  // A bare "host:port" is refused here, so a caller that accepts one has to put it through
  // WithScheme first, as RouteOf does.
  if (scheme == std::string_view::npos || Lower(address.substr(0, scheme)) != "http") {
    return prefix + "only http:// proxies are supported, not '" + ShownAddress(address) + "'";
  }
  if (AddressProblem(address)) return prefix + "'" + ShownAddress(address) + "' names no proxy host";
  const AddressAuthority authority = AuthorityOf(address);
  const std::string_view rest = address.substr(authority.End);
  if (!rest.empty() && rest != "/") return prefix + "a proxy's address is its host and port alone, not '" +
                                           ShownAddress(address) + "'";
  return std::nullopt;
}

bool ProxyHoldsPassword(std::string_view address) {
  const std::optional<AddressUser> user = UserOf(WithScheme(address));
  return user && user->Password;
}

bool BypassesProxy(std::string_view noProxy, std::string_view address) {
  const auto [host, port] = HostAndPort(address);
  std::size_t start = 0;
  // The last entry ends at the value's size, which puts start one past it and ends the loop. An
  // empty value makes one pass with an empty entry and matches nothing.
  while (start <= noProxy.size()) {
    const std::size_t end = std::min(noProxy.find(',', start), noProxy.size());
    std::string entry = Lower(noProxy.substr(start, end - start));
    start = end + 1;
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    if (entry == "*") return true;
    if (entry.empty()) continue;
    // Just one colon and no bracket means a port: "example.org:8080" is passed over for port 80,
    // and for 8080 goes on as "example.org". Entries with more colons are IPv6 addresses and are
    // compared whole.
    if (const std::size_t colon = entry.rfind(':');
        colon != std::string::npos && entry.find(']') == std::string::npos && entry.find(':') == colon) {
      if (entry.substr(colon + 1) != port) continue;
      entry.resize(colon);
    }
    if (entry.front() == '.') entry.erase(0, 1);
    if (host == entry || (host.size() > entry.size() && host.ends_with("." + entry))) return true;
  }
  return false;
}

ProxyRoute ProxyFor(const ProxySettings& settings, std::string_view address) {
  // The order is the precedence: no_proxy overrides even the proxy given by --proxy, which in turn
  // overrides the environment's.
  if (BypassesProxy(settings.NoProxy, address)) return {};
  if (!settings.Given.empty()) return RouteOf(settings.Given, settings.GivenPassword);
  const bool secure = Lower(address.substr(0, address.find("://"))) == "https";
  const std::string& fromEnvironment = secure ? settings.HttpsProxy : settings.HttpProxy;
  if (fromEnvironment.empty()) return {};
  // GivenPassword belongs to --proxy's user, so a proxy from the environment has just the password
  // in its own address.
  return RouteOf(fromEnvironment, std::nullopt);
}

}  // namespace velthorn::watch
