// WebRequest: one HTTP or HTTPS request through WinHTTP, returning the response body as text.
// Each call opens and closes its own session, connection and request; failures are reported
// only through StatusText ("701 解析URL地址失败!" and so on) and give the empty result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "http/request_limits.h"
#include "seams/text_types.h"

namespace velthorn {

class RequestSession;

// Takes the response body as it arrives, in place of WebRequest collecting it (a body too
// large to hold, written to a file as it comes).
class ResponseBodySink {
 public:
  virtual ~ResponseBodySink() = default;
  // False when the bytes could not be taken: reading ends as a broken read does.
  virtual bool Take(std::string_view bytes) = 0;
};

// The eighteen parameters in order. An output (a pointer) that is null is omitted and
// receives nothing; RequestCookies passed (even empty) keeps the stack's own cookie handling
// on and is brought up to date from the response. Every text is code page 936.
// Redirects are followed hop by hop by the tool's own follower (at most kMaxRedirectHops,
// never from https to http); the Cookie line and the server credentials go only to the host
// addressed. A body longer than kMaxResponseBodyBytes ends reading as a broken read does:
// StatusText "713 读取数据失败!" and its first kMaxResponseBodyBytes bytes as the body.
// BodySink given: the body goes there as it arrives and is not kept: ResponseBody receives
// nothing, no recoding takes place and the result is the empty text.
Text WebRequest(const Text& Url, std::int32_t MethodIndex = 0, const Text& PostData = {},
                Text* RequestCookies = nullptr, Text* ResponseCookies = nullptr, const Text& ExtraHeaders = {},
                Text* ResponseHeaders = nullptr, bool NoRedirect = false, const Text& SiteUser = {},
                const Text& SitePassword = {}, const Text& ProxyAddress = {}, const Text& ProxyUser = {},
                const Text& ProxyPassword = {}, std::int32_t TimeoutSeconds = 0, Text* RedirectLocation = nullptr,
                Text* StatusText = nullptr, ByteBuffer* ResponseBody = nullptr,
                ResponseBodySink* BodySink = nullptr);

// Whether the call that gave this StatusText failed: one of WebRequest's own failures ("711 ...",
// codes from 700 on, or no status at all), not an answer of the server, whatever its HTTP
// status. The options' FailureCause then says why.
bool RequestFailed(const Text& StatusText);

// The parameters of one WebRequest by name, for a caller that gives more than the address:
// built once, member by member, then handed over whole. Each member up to BodySink is the
// positional parameter of the same name with its default; a null output is omitted. The two
// after it are this form's own.
struct WebRequestOptions {
  Text Url{};
  std::int32_t MethodIndex = 0;
  Text PostData{};
  Text* RequestCookies = nullptr;
  Text* ResponseCookies = nullptr;
  Text ExtraHeaders{};
  Text* ResponseHeaders = nullptr;
  bool NoRedirect = false;
  Text SiteUser{};
  Text SitePassword{};
  Text ProxyAddress{};
  Text ProxyUser{};
  Text ProxyPassword{};
  std::int32_t TimeoutSeconds = 0;
  Text* RedirectLocation = nullptr;
  Text* StatusText = nullptr;
  ByteBuffer* ResponseBody = nullptr;
  ResponseBodySink* BodySink = nullptr;
  // A total time limit: reached, it ends the call with the status of the phase it was in.
  RequestDeadline Deadline{};
  // The stack's cause of a failure in short English ("connection refused", "host not found:
  // HOST", "certificate not trusted: ...", "time-out while waiting for the headers", "body
  // limit (256 MiB) reached", "more than 10 redirects", ...); empty after a complete response.
  std::string* FailureCause = nullptr;
  // The three below are watch's, for requests the window never makes.
  // ExtraHeaders is the whole header block: none of the routine's default lines is added
  // (the Cookie line of RequestCookies still is).
  bool HeadersAsGiven = false;
  // Asks for the body gzip- or deflate-encoded (br too where the stack decodes it) and gives
  // it decoded: by the stack's own decompression where it has it, else by zlib here. The body
  // bound applies to the decoded body, its Content-Length line to none.
  bool Decompress = false;
  // A session the caller keeps in place of one for this call: its proxy is the one it was
  // opened with (ProxyAddress is not looked at), and it stays open after the call.
  const RequestSession* Session = nullptr;
};

// WebRequest with the options' members as its parameters: the eighteen in their order, then
// the deadline and the failure's cause.
Text WebRequest(const WebRequestOptions& options);

}  // namespace velthorn
