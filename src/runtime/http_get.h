// The plain start-up GET over libcurl: one request as the platform's simple URL download
// sends it, the raw body back, never a proxy, limited in time so start-up cannot hang: the
// platform's limits for each wait, and a total time limit whatever the server does.
#pragma once

#include "runtime/http_get_limits.h"
#include "seams/text_types.h"

namespace velthorn {

inline constexpr int kHttpGetMaxRedirects = 10;

// The response body of one "GET" (HTTP/1.0) as raw bytes, whatever the status. Empty at
// once for an empty address and when the connection or request fails; what had arrived
// when reading breaks off. Redirects are followed up to 10 hops, never from https to http
// (that redirect response itself is returned then). LastRequestErrorCause tells why a
// download failed or ended early. The limits are the given ones (by default the platform's),
// and the total one ends sooner when the thread's request deadline (ScopedRequestDeadline)
// comes first.
ByteBuffer HttpGet(const Text& address, const HttpGetLimits& limits = {});

}  // namespace velthorn
