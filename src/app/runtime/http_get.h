// The plain start-up GET over libcurl: one request as the platform's simple URL download
// sends it, the raw body back, never a proxy, limited in time so start-up cannot hang: the
// platform's limits for each wait, and a total time limit whatever the server does.
#pragma once

#include <cstddef>

#include "seams/text_types.h"

namespace velthorn {

// Time limits of the platform's plain GET: connecting, and waiting for the next bytes.
inline constexpr long kHttpGetConnectSeconds = 60;
inline constexpr long kHttpGetReceiveSeconds = 30;
// The whole download, redirects included, ends after this long at the latest (sooner when the
// thread's request deadline, ScopedRequestDeadline, comes first): what had arrived is the body.
inline constexpr long kHttpGetTotalSeconds = 120;
inline constexpr int kHttpGetMaxRedirects = 10;
// The longest body kept (256 MiB, as WebRequest's); reading ends there with what had arrived.
inline constexpr std::size_t kHttpGetMaxBodyBytes = std::size_t{256} << 20;

// The response body of one "GET" (HTTP/1.0) as raw bytes, whatever the status. Empty at
// once for an empty address and when the connection or request fails; what had arrived
// when reading breaks off. Redirects are followed up to 10 hops, never from https to http
// (that redirect response itself is returned then). LastRequestErrorCause tells why a
// download failed or ended early.
ByteBuffer HttpGet(const Text& address);

}  // namespace velthorn
