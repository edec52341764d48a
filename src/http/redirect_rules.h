// The rules of the tool's redirect follower (redirect_follower.h), the same on every platform
// and for every client: which responses redirect and where to, the verb and body of the next
// hop, how many hops at most, and which hosts count as the one the caller addressed (its
// Cookie line and credentials go nowhere else).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

// Hops followed at most; one more redirect fails the request.
inline constexpr int kMaxRedirectHops = 10;

struct RedirectHop {
  Text Url;          // absolute
  Text Verb;         // the next hop's verb
  bool KeepsBody;    // the request body goes along (307, 308, and 301/302 of other verbs than POST)
};

// The next hop for a response (its raw header text, status line first) to a request of
// `verb` for the absolute address `from`; none when the response is no redirect or the
// redirect is not to be followed (no Location, a scheme other than http and https, or from
// https down to http): that response is then the answer.
std::optional<RedirectHop> NextRedirectHop(const Text& headerText, const Text& from, std::string_view verb);

// The absolute address that a Location value names, resolved against `base` as browsers do.
Text ResolveReference(const Text& base, const Text& reference);

// The scheme and host of an absolute address with the host in lower case and the port
// spelled out ("http://forum.example:80"): two addresses with the same origin are one host.
Text OriginOf(const Text& url);

// What cookies are matched by: the scheme and host in lower case (no user information, no
// port) and the path ("/" when the address has none).
struct AddressParts {
  std::string Scheme;
  std::string Host;
  std::string Path;
};
AddressParts PartsOfAddress(const Text& url);

// The header block without the lines that belong to the addressed host alone: Cookie and
// Authorization (names in any letter case).
Text WithoutHostBoundLines(const Text& headerBlock);

}  // namespace velthorn
