// The plain start-up GET over WinINet: one "GET" over HTTP/1.0 with the old browser user
// agent, any type accepted, never from or into a cache, never through a proxy; within the
// limits of every platform (60 s to connect, 30 s without receiving anything, 120 s in all),
// whatever the server does.
#pragma once

#include "http/request_limits.h"
#include "runtime/http_get_limits.h"
#include "runtime/http_get_result.h"
#include "seams/text_types.h"

namespace velthorn {

inline constexpr wchar_t kHttpGetUserAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The body and its cause, as HttpGet gives them on the other platforms; empty at once for an
// empty address. Redirects are followed hop by hop by the tool's follower (at most
// kMaxRedirectHops, never from https to http: that redirect response itself is the answer
// then), never by WinINet. The limits are the given ones (by default the
// platform's); the total one ends sooner at `deadline` when that comes first.
HttpGetResult WinInetHttpGet(const Text& address, const RequestDeadline& deadline = {});
HttpGetResult WinInetHttpGet(const Text& address, const HttpGetLimits& limits, const RequestDeadline& deadline = {});

}  // namespace velthorn
