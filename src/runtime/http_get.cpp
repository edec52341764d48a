// HttpGet over libcurl, which follows no redirect itself: the tool's follower does, hop by
// hop, so that a hop from https back to http is refused wherever it occurs in the chain.
#include "runtime/http_get.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "http/redirect_follower.h"
#include "http/request_failure_cause.h"
#include "http/response_header_lines.h"
#include "text/utf8.h"
#include "winapi/winhttp/curl_failure.h"
#include "winapi/winhttp/curl_library.h"
#include "winapi/response_header_limit.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace velthorn {

namespace {

using standin::winhttp::Curl;

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { Curl().easy_cleanup(handle); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};
struct CurlUrlDeleter {
  void operator()(CURLU* url) const { Curl().url_cleanup(url); }
};

// Taking less than was given ends the transfer: a body beyond the limit keeps what came.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
  auto& bytes = *static_cast<ByteBuffer*>(body);
  const size_t given = size * count;
  const size_t room = kMaxResponseBodyBytes - std::min(bytes.size(), kMaxResponseBodyBytes);
  bytes.append(data, std::min(given, room));
  return given <= room ? given : 0;
}

// The header block of the last response (after an interim one), each line ended by CR LF,
// as the follower reads it, within the stack's limit of a header block.
struct HeaderBlock {
  Text Lines;
  bool ExpectingStatusLine = true;
  std::size_t Bytes = 0;  // of the block so far
  bool Final = false;     // the block is a final response's, not an interim (1xx) one's
  bool Ended = false;     // a final response's block has ended: its body comes next
  bool Overflow = false;  // the block outgrew the limit, which ended the transfer
};

// Taking less than was given ends the transfer: a header block beyond the limit fails it.
size_t AppendHeader(char* data, size_t size, size_t count, void* target) {
  auto& block = *static_cast<HeaderBlock*>(target);
  const size_t given = size * count;
  std::string_view line(data, given);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (block.ExpectingStatusLine) {
    block.Lines.clear();
    block.Bytes = 0;
    const std::size_t space = line.find(' ');
    block.Final = space == std::string_view::npos || line.substr(space + 1, 1) != "1";
  }
  block.Bytes += given;
  if (block.Bytes > standin::winhttp::kMaxResponseHeaderBytes) {
    block.Overflow = true;
    return 0;
  }
  block.Lines.append(line).append("\r\n");
  block.ExpectingStatusLine = line.empty();
  if (line.empty() && block.Final) block.Ended = true;
  return given;
}

struct HopFetch {
  bool Failed = false;    // nothing usable: no connection, no response
  bool Complete = false;  // the response came whole: it may redirect
  ByteBuffer Body;
  HeaderBlock Headers;
  std::string Cause;  // why it failed or ended early; empty when it came whole
};

// The cause of a transfer that did not end well, in the words WebRequest uses.
// A response whose status line came but whose header block did not end is still awaited.
std::string CauseOf(CURL* handle, CURLcode result, const char* errorBuffer, const HeaderBlock& headers,
                    const std::string& url, RequestClock::time_point deadline) {
  curl_off_t connectTime = 0;
  Curl().easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectTime);
  const RequestPhase phase = headers.Ended      ? RequestPhase::ReadingBody
                             : connectTime == 0 ? RequestPhase::Connecting
                                                : RequestPhase::WaitingForHeaders;
  char* host = nullptr;
  const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(Curl().url());
  std::string hostName;
  if (parsed && Curl().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      Curl().url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    hostName = host;
    Curl().free(host);
  }
  standin::winhttp::FailureContext context;
  context.Host = hostName;
  context.BodyStarted = headers.Ended;
  context.HeaderOverflow = headers.Overflow;
  return FailedCallCause(standin::winhttp::FailureOfTransfer(handle, result, errorBuffer, context), phase, hostName,
                         deadline);
}

HopFetch FetchOnce(const std::string& url, curl_slist* headers, const HttpGetLimits& limits,
                   RequestClock::time_point deadline) {
  HopFetch hop;
  std::unique_ptr<CURL, CurlEasyDeleter> curl(Curl().easy_init());
  if (!curl) {
    hop.Failed = true;
    return hop;
  }
  CURL* handle = curl.get();
  Curl().easy_setopt(handle, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  Curl().easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  Curl().easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
  Curl().easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  // An empty proxy name switches proxies off, the *_proxy environment variables included.
  Curl().easy_setopt(handle, CURLOPT_PROXY, "");
  Curl().easy_setopt(handle, CURLOPT_NOPROXY, "*");
  Curl().easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // The same extra trust anchors as the WinHTTP layer (the README's VELTHORN_CA_BUNDLE).
  if (const char* bundle = std::getenv(standin::kCaBundleVariable); bundle != nullptr && *bundle != '\0') {
    Curl().easy_setopt(handle, CURLOPT_CAINFO, bundle);
  }
  Curl().easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);  // the follower does, hop by hop
  Curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.Connect.count()));
  // The receive limit: give up when no byte at all has come for that long (whole seconds).
  const auto receiveSeconds = std::chrono::ceil<std::chrono::seconds>(limits.Receive).count();
  Curl().easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl().easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(receiveSeconds));
  // The total limit: however the server drips its bytes, the transfer ends at the deadline.
  Curl().easy_setopt(handle, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(MillisecondsLeft(deadline))));
  Curl().easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
  Curl().easy_setopt(handle, CURLOPT_WRITEDATA, &hop.Body);
  Curl().easy_setopt(handle, CURLOPT_HEADERFUNCTION, &AppendHeader);
  Curl().easy_setopt(handle, CURLOPT_HEADERDATA, &hop.Headers);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Curl().easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode result = Curl().easy_perform(handle);
  long status = 0;
  Curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && hop.Body.size() >= kMaxResponseBodyBytes)) {
    hop.Cause = CauseOf(handle, result, errorBuffer, hop.Headers, url, deadline);
  } else if (result != CURLE_OK) {
    hop.Cause = BodyLimitCause();
  }
  // No response at all (an interim one at most): the connection or the request failed.
  hop.Failed = status < 200 && result != CURLE_OK;
  hop.Complete = status >= 200 && result == CURLE_OK;
  return hop;
}

}  // namespace

HttpGetResult HttpGet(const Text& address, const RequestDeadline& deadline) {
  return HttpGet(address, HttpGetLimits{}, deadline);
}

HttpGetResult HttpGet(const Text& address, const HttpGetLimits& limits, const RequestDeadline& callersDeadline) {
  if (address.empty()) return {{}, "no address"};
  curl_slist* list = nullptr;
  for (const char* header : {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
    list = Curl().slist_append(list, header);
  }
  std::unique_ptr<curl_slist, CurlListDeleter> headers(list);

  const RequestClock::time_point deadline = DeadlineWithin(limits.Total, callersDeadline);
  HopFetch last;
  Text status;
  const ChainOutcome chain = FollowRedirects({.Url = TextToUtf8(address), .Verb = "GET"}, [&](const Hop& hop) {
    last = HopFetch();
    if (RequestClock::now() >= deadline) {
      last.Failed = true;
      last.Cause = DeadlineCause(RequestPhase::Connecting);
    } else {
      last = FetchOnce(hop.Url, headers.get(), limits, deadline);
    }
    status = StatusTextOf(last.Headers.Lines);
    // A response that broke off is the answer as it stands, redirect or not.
    return last.Complete ? HopResponse{.Ends = false, .Headers = std::move(last.Headers.Lines)}
                         : HopResponse{.Ends = true};
  });
  if (last.Failed) return {{}, std::move(last.Cause)};
  if (chain.End == ChainEnd::TooManyRedirects) return {{}, TooManyRedirectsCause()};
  return {std::move(last.Body), std::move(last.Cause), std::move(status)};
}

}  // namespace velthorn
