// The plain start-up GET over WinINet: one "GET" over HTTP/1.0 with the old browser user
// agent, any type accepted, never from or into a cache, never through a proxy; within the
// limits of every platform (60 s to connect, 30 s without receiving anything, 120 s in all),
// whatever the server does.
#pragma once

#include "runtime/http_get_limits.h"
#include "seams/text_types.h"

namespace velthorn {

inline constexpr wchar_t kHttpGetUserAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The response body as raw bytes, whatever the status. Empty at once for an empty
// address, empty when the connection or the request fails, what had arrived when reading
// breaks off or the time limit ends it (LastRequestErrorCause tells which).
// The limits are the given ones (by default the platform's); the total one ends sooner at the
// thread's request deadline.
ByteBuffer WinInetHttpGet(const Text& address, const HttpGetLimits& limits = {});

}  // namespace velthorn
