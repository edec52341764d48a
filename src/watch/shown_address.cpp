// The user information is what stands before the last "@" of the authority, the part
// between "://" and the path, query or fragment.
#include "watch/shown_address.h"

#include "text/utf8.h"

namespace velthorn::watch {

std::string ShownAddress(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  const std::size_t start = scheme + 3;
  const std::size_t end = std::min(address.find_first_of("/?#\\", start), address.size());
  const std::size_t at = address.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const std::size_t colon = address.substr(start, at).find(':');
  if (colon == std::string_view::npos) return std::string(address);  // a user name alone is no secret
  std::string shown(address.substr(0, start + colon + 1));
  shown += "***";
  shown += address.substr(start + at);
  return shown;
}

std::string ShownAddressOf(const Text& address) { return ShownAddress(TextToUtf8(address)); }

}  // namespace velthorn::watch
