// WebRequest: one HTTP or HTTPS request through WinHTTP, returning the response body as text.
// Each call opens and closes its own session, connection and request; failures are reported
// only through StatusText ("701 解析URL地址失败!" and so on) and give the empty result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "seams/text_types.h"

namespace velthorn {

// The longest response body read (256 MiB). A longer body ends reading as a broken read
// does: StatusText "713 读取数据失败!" and the first kMaxResponseBodyBytes bytes as the body.
inline constexpr std::size_t kMaxResponseBodyBytes = std::size_t{256} << 20;

// The seventeen parameters in order. An output (a pointer) that is null is omitted and
// receives nothing; RequestCookies passed (even empty) keeps the stack's own cookie handling
// on and is brought up to date from the response. Every text is code page 936.
Text WebRequest(const Text& Url, std::int32_t MethodIndex = 0, const Text& PostData = {},
                Text* RequestCookies = nullptr, Text* ResponseCookies = nullptr, const Text& ExtraHeaders = {},
                Text* ResponseHeaders = nullptr, bool NoRedirect = false, const Text& SiteUser = {},
                const Text& SitePassword = {}, const Text& ProxyAddress = {}, const Text& ProxyUser = {},
                const Text& ProxyPassword = {}, std::int32_t TimeoutSeconds = 0, Text* RedirectLocation = nullptr,
                Text* StatusText = nullptr, ByteBuffer* ResponseBody = nullptr);

}  // namespace velthorn
