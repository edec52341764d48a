// The address is split at "://", the end of the authority ("/", "?", "#" or a backslash) and
// the last "@" before it, as the HTTP stacks split it.
#include "http/request_address.h"

#include <algorithm>

#include "text/ascii_text.h"

namespace velthorn {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr const char* kAuthorityEnd = "/?#\\";

// Where the user information ends (just after its "@") in an address that starts at `from`;
// `from` when there is none.
std::size_t AfterUserInformation(std::string_view address, std::size_t from) {
  const std::size_t end = std::min(address.find_first_of(kAuthorityEnd, from), address.size());
  const std::size_t at = address.substr(from, end - from).rfind('@');
  return at == std::string_view::npos ? from : from + at + 1;
}

struct Authority {
  std::string_view Host;
  std::optional<std::string_view> Port;
};

Authority HostAndPort(std::string_view address, std::size_t from) {
  const std::size_t start = AfterUserInformation(address, from);
  const std::size_t end = std::min(address.find_first_of(kAuthorityEnd, start), address.size());
  const std::string_view hostAndPort = address.substr(start, end - start);
  Authority authority;
  std::size_t colon = std::string_view::npos;
  if (!hostAndPort.empty() && hostAndPort.front() == '[') {
    const std::size_t close = hostAndPort.find(']');
    authority.Host = hostAndPort.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    if (close != std::string_view::npos && close + 1 < hostAndPort.size() && hostAndPort[close + 1] == ':') {
      colon = close + 1;
    }
  } else {
    colon = hostAndPort.rfind(':');
    authority.Host = hostAndPort.substr(0, colon);
  }
  if (colon != std::string_view::npos) authority.Port = hostAndPort.substr(colon + 1);
  return authority;
}

// The address with the password of its user information shown as "***".
std::string Shown(std::string_view address) {
  const std::size_t schemeEnd = address.find(kSchemeEnd);
  const std::size_t from = schemeEnd == std::string_view::npos ? 0 : schemeEnd + kSchemeEnd.size();
  const std::size_t at = AfterUserInformation(address, from);
  const std::size_t colon = address.substr(from, at - from).find(':');
  if (at == from || colon == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, from + colon + 1)) + "***" + std::string(address.substr(at - 1));
}

}  // namespace

std::optional<std::string> AddressProblem(std::string_view address) {
  const std::string quoted = "'" + Shown(address) + "'";
  const std::size_t schemeEnd = address.find(kSchemeEnd);
  if (schemeEnd == std::string_view::npos) return "the address " + quoted + " has no scheme: begin it with http:// or https://";
  const std::string scheme = AsciiLower(address.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") {
    return "the address " + quoted + " has the scheme '" + std::string(address.substr(0, schemeEnd)) +
           "': only http:// and https:// are requested";
  }
  const Authority authority = HostAndPort(address, schemeEnd + kSchemeEnd.size());
  if (authority.Host.empty()) return "the address " + quoted + " has no host";
  if (authority.Port) {
    const std::string_view port = *authority.Port;
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535) {
      return "the address " + quoted + " has the port '" + std::string(port) + "': a port is a number from 1 to 65535";
    }
  }
  return std::nullopt;
}

}  // namespace velthorn
