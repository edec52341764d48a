// The address is split at "://" (or a leading "//"), the end of the authority ("/", "?", "#"
// or a backslash) and the last "@" before it, as the HTTP stacks split it.
#include "http/request_address.h"

#include <algorithm>

#include "text/ascii_text.h"

namespace velthorn {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr const char* kAuthorityEnd = "/?#\\";

// A letter, then letters, digits, "+", "-" and "."; so a "://" in the query of an address
// without a scheme ("u:p@forum/t?from=http://...") starts no authority.
bool IsScheme(std::string_view text) {
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return !text.empty() && isLetter(text.front()) && std::all_of(text.begin(), text.end(), [&](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

struct Authority {
  std::string_view Host;
  std::optional<std::string_view> Port;
};

Authority HostAndPort(std::string_view address) {
  const AddressAuthority parts = AuthorityOf(address);
  const std::string_view hostAndPort = address.substr(parts.HostStart, parts.End - parts.HostStart);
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

}  // namespace

AddressAuthority AuthorityOf(std::string_view address) {
  AddressAuthority parts;
  const std::size_t schemeEnd = address.find(kSchemeEnd);
  if (schemeEnd != std::string_view::npos && IsScheme(address.substr(0, schemeEnd))) {
    parts.Start = schemeEnd + kSchemeEnd.size();
  } else if (address.starts_with("//")) {
    parts.Start = 2;
  }
  parts.End = std::min(address.find_first_of(kAuthorityEnd, parts.Start), address.size());
  const std::size_t at = address.substr(parts.Start, parts.End - parts.Start).rfind('@');
  parts.HostStart = at == std::string_view::npos ? parts.Start : parts.Start + at + 1;
  return parts;
}

std::string ShownAddress(std::string_view address) {
  const AddressAuthority parts = AuthorityOf(address);
  const std::string_view user = address.substr(parts.Start, parts.HostStart - parts.Start);
  const std::size_t colon = user.find(':');
  if (colon == std::string_view::npos) return std::string(address);  // a user name alone is no secret
  std::string shown(address.substr(0, parts.Start + colon + 1));
  shown += "***";
  shown += address.substr(parts.HostStart - 1);
  return shown;
}

std::optional<std::string> AddressProblem(std::string_view address) {
  std::string quoted = "'";
  quoted += ShownAddress(address);
  quoted += "'";
  const std::size_t schemeEnd = address.find(kSchemeEnd);
  if (schemeEnd == std::string_view::npos) return "the address " + quoted + " has no scheme: begin it with http:// or https://";
  const std::string scheme = AsciiLower(address.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") {
    return "the address " + quoted + " has the scheme '" + std::string(address.substr(0, schemeEnd)) +
           "': only http:// and https:// are requested";
  }
  const Authority authority = HostAndPort(address);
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
