// The authority is the part between "://" and the path, query or fragment; its user
// information is what stands before its last "@".
#include "watch/shown_address.h"

#include <algorithm>

#include "text/utf8.h"

namespace velthorn::watch {

namespace {

struct Authority {
  std::size_t Start = 0;  // after "://"
  std::size_t End = 0;
  std::size_t At = std::string_view::npos;  // of the user information, relative to Start
};

// None for an address without a scheme.
bool FindAuthority(std::string_view address, Authority& authority) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return false;
  authority.Start = scheme + 3;
  authority.End = std::min(address.find_first_of("/?#\\", authority.Start), address.size());
  authority.At = address.substr(authority.Start, authority.End - authority.Start).rfind('@');
  return true;
}

}  // namespace

std::string ShownAddress(std::string_view address) {
  Authority authority;
  if (!FindAuthority(address, authority) || authority.At == std::string_view::npos) return std::string(address);
  const std::size_t colon = address.substr(authority.Start, authority.At).find(':');
  if (colon == std::string_view::npos) return std::string(address);  // a user name alone is no secret
  std::string shown(address.substr(0, authority.Start + colon + 1));
  shown += "***";
  shown += address.substr(authority.Start + authority.At);
  return shown;
}

std::string ShownAddressOf(const Text& address) { return ShownAddress(TextToUtf8(address)); }

std::string HostOf(std::string_view address) {
  Authority authority;
  std::string host;
  if (FindAuthority(address, authority)) {
    const std::size_t hostStart = authority.At == std::string_view::npos ? authority.Start : authority.Start + authority.At + 1;
    host = std::string(address.substr(0, authority.Start)) + std::string(address.substr(hostStart, authority.End - hostStart));
  } else {
    host = address.substr(0, std::min(address.find_first_of("/?#\\"), address.size()));
  }
  std::transform(host.begin(), host.end(), host.begin(),
                 [](char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; });
  return host;
}

}  // namespace velthorn::watch
