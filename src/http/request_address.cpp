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

// The user information, without its "@"; none when the address has none.
std::optional<std::string_view> UserInformation(std::string_view address, const AddressAuthority& parts) {
  if (parts.HostStart == parts.Start) return std::nullopt;
  return address.substr(parts.Start, parts.HostStart - parts.Start - 1);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

// What user information may hold as it is (RFC 3986's unreserved characters and
// sub-delimiters); every other byte is escaped.
std::string PercentEncodedUserPart(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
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

std::string AddressWithoutPassword(std::string_view address) {
  const AddressAuthority parts = AuthorityOf(address);
  const std::optional<std::string_view> user = UserInformation(address, parts);
  const std::size_t colon = user ? user->find(':') : std::string_view::npos;
  if (colon == std::string_view::npos) return std::string(address);
  std::string kept(address.substr(0, parts.Start + colon));
  kept += address.substr(parts.HostStart - 1);
  return kept;
}

std::optional<AddressUser> UserOf(std::string_view address) {
  const std::optional<std::string_view> user = UserInformation(address, AuthorityOf(address));
  if (!user) return std::nullopt;
  const std::size_t colon = user->find(':');
  AddressUser found{PercentDecoded(user->substr(0, colon)), std::nullopt};
  if (colon != std::string_view::npos) found.Password = PercentDecoded(user->substr(colon + 1));
  return found;
}

std::string AddressWithPassword(std::string_view address, std::string_view password) {
  const AddressAuthority parts = AuthorityOf(address);
  const std::optional<std::string_view> user = UserInformation(address, parts);
  if (!user) return std::string(address);
  std::string given(address.substr(0, parts.Start));
  given += user->substr(0, user->find(':'));
  given += ':';
  given += PercentEncodedUserPart(password);
  given += address.substr(parts.HostStart - 1);
  return given;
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
