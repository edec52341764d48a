// The plain start-up GET over libcurl: one request as the platform's simple URL download
// sends it, the raw body back, never a proxy, limited in time so start-up cannot hang: the
// platform's limits for each wait, and a total time limit whatever the server does.
#pragma once

#include "http/request_limits.h"
#include "runtime/http_get_limits.h"
#include "runtime/http_get_result.h"
#include "seams/text_types.h"

namespace velthorn {

// One "GET" (HTTP/1.0); empty at once for an empty address. Redirects are followed hop by
// hop by the tool's follower (at most kMaxRedirectHops, never from https to http: that
// redirect response itself is the answer then). The limits are the given ones (by default
// the platform's); the total one ends sooner at `deadline` when that comes first.
HttpGetResult HttpGet(const Text& address, const RequestDeadline& deadline = {});
HttpGetResult HttpGet(const Text& address, const HttpGetLimits& limits, const RequestDeadline& deadline = {});

}  // namespace velthorn
