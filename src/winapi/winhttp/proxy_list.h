// Picks the proxy that a system proxy list names for one scheme.
#pragma once

#include <string>
#include <string_view>

#ifndef _WIN32
namespace standin::winhttp {

// The list holds entries separated by ";" or white space, each "[scheme=][http://]host[:port]".
// An entry "scheme=..." applies to that scheme only, an entry without one to every scheme;
// the scheme's own entry wins. The result is "http://host:port" (port 80 when none is given),
// or the empty text when the list names no proxy for the scheme.
std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme);

}  // namespace standin::winhttp
#endif
