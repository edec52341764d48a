// Both are built on the authority as the HTTP layer splits it (http/request_address.h), so
// that watch shows, keeps and groups an address as every request reads it.
#include "watch/shown_address.h"

#include "http/request_address.h"
#include "text/ascii_text.h"
#include "text/utf8.h"

namespace velthorn::watch {

std::string ShownAddressOf(const Text& address) { return ShownAddress(TextToUtf8(address)); }

std::string KeptAddressOf(const Text& address) { return AddressWithoutPassword(TextToUtf8(address)); }

std::string HostOf(std::string_view address) {
  const AddressAuthority parts = AuthorityOf(address);
  std::string host(address.substr(0, parts.Start));
  host += address.substr(parts.HostStart, parts.End - parts.HostStart);
  return AsciiLower(host);
}

}  // namespace velthorn::watch
