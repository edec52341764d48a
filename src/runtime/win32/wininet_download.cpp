// WinINet GET: connect directly, one HTTP/1.0 request for each hop, the last response read to
// the end. The time-outs are set on each request itself, where Wine 8 takes them (it ignores
// a session's); the caller's wait ends at the deadline whatever the stack does.
#include "runtime/win32/wininet_download.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "http/redirect_follower.h"
#include "http/response_header_lines.h"
#include "runtime/win32/win32_text.h"
#include "runtime/win32/wininet_deadline_watch.h"
#include "runtime/win32/wininet_http_get.h"
#include "text/utf8.h"

namespace velthorn {

namespace {

constexpr DWORD kLargestRead = 64 * 1024;

DWORD Milliseconds(std::chrono::milliseconds limit) {
  return static_cast<DWORD>(std::clamp<long long>(limit.count(), 1, MAXDWORD - 1));
}

void SetTimeout(HINTERNET handle, DWORD option, DWORD milliseconds) {
  InternetSetOptionW(handle, option, &milliseconds, sizeof milliseconds);
}

// The response's header block, status line first, each line ended by CR LF, as the follower
// reads it; false when the stack gives none.
bool ResponseHeaderBlock(HINTERNET request, Text& headers) {
  DWORD size = 0;
  if (HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(raw.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &size, nullptr)) return false;
  raw.resize(size / sizeof(wchar_t));
  headers = TextFromWide(raw);
  return true;
}

}  // namespace

// One hop's connection and request, and the watch that ends a call on the request at the
// deadline; closed watch first, connection last.
struct WinInetDownload::OpenHop {
  OpenHop(HINTERNET connection, HINTERNET request, RequestClock::time_point deadline)
      : Connection(connection), Request(request), Watch(Request, deadline) {}
  InternetHandle Connection;
  InternetHandle Request;
  DeadlineWatch Watch;
};

// One call on the hop's request under the deadline watch, timed, with its error.
template <typename Call>
WinInetDownload::CallResult WinInetDownload::CallOnRequest(OpenHop& hop, Call call) {
  const RequestClock::time_point start = RequestClock::now();
  CallResult result;
  result.Succeeded = hop.Watch.Run(call);
  result.Error = result.Succeeded ? 0 : GetLastError();
  result.Took = RequestClock::now() - start;
  return result;
}

bool CrackDownloadAddress(const std::wstring& url, DownloadAddress& parts) {
  URL_COMPONENTSW components{};
  components.dwStructSize = sizeof components;
  components.dwSchemeLength = static_cast<DWORD>(-1);
  components.dwHostNameLength = static_cast<DWORD>(-1);
  components.dwUrlPathLength = static_cast<DWORD>(-1);
  components.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) return false;
  if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (components.lpszHostName == nullptr || components.dwHostNameLength == 0) return false;
  parts.Host.assign(components.lpszHostName, components.dwHostNameLength);
  parts.Port = components.nPort;
  parts.Secure = components.nScheme == INTERNET_SCHEME_HTTPS;
  parts.Object.clear();
  if (components.lpszUrlPath != nullptr) parts.Object.assign(components.lpszUrlPath, components.dwUrlPathLength);
  if (parts.Object.empty()) parts.Object = L"/";
  // The query stays with the object, also when the path itself is empty.
  if (components.lpszExtraInfo != nullptr) parts.Object.append(components.lpszExtraInfo, components.dwExtraInfoLength);
  const std::size_t fragment = parts.Object.find(L'#');
  if (fragment != std::wstring::npos) parts.Object.resize(fragment);
  return true;
}

WinInetDownload::WinInetDownload(Text url, const HttpGetLimits& limits, RequestClock::time_point deadline)
    : url_(std::move(url)), limits_(limits), deadline_(deadline) {}

void WinInetDownload::Run() {
  std::string cause = Transfer();
  const std::lock_guard<std::mutex> lock(mutex_);
  cause_ = std::move(cause);
  done_ = true;
  ended_.notify_all();
}

WinInetDownload::Outcome WinInetDownload::WaitForOutcome() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ended_.wait_until(lock, deadline_, [this] { return done_; })) {
    callerLeft_ = true;
    return {std::move(body_), DeadlineCause(phase_), status_};
  }
  return {std::move(body_), std::move(cause_), status_};
}

// At least 1 ms, and never past the deadline: a time-out of 0 would mean none at all.
DWORD WinInetDownload::WaitLeft(DWORD limitMs) const {
  return std::min(limitMs, static_cast<DWORD>(std::max(1, MillisecondsLeft(deadline_))));
}

bool WinInetDownload::Append(const char* bytes, DWORD count) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (callerLeft_) return false;
  const std::size_t room = kMaxResponseBodyBytes - body_.size();
  body_.append(bytes, std::min<std::size_t>(count, room));
  return count <= room;
}

void WinInetDownload::EnterPhase(RequestPhase phase) {
  const std::lock_guard<std::mutex> lock(mutex_);
  phase_ = phase;
}

std::string WinInetDownload::CauseOfFailedCall(const CallResult& call, RequestPhase phase, DWORD waitMs) const {
  if (DeadlineEndedTheWait(deadline_)) return DeadlineCause(phase);
  // Wine 8 reports a time-out as a broken connection: a call that failed once its time-out
  // had passed timed out.
  if (call.Took >= std::chrono::milliseconds(waitMs)) return TimeoutCause(phase);
  return StackFailureCause({call.Error, {}}, phase, TextToUtf8(TextFromWide(host_)));
}

std::string WinInetDownload::CauseOfFailedSetUp() const {
  return StackFailureCause({GetLastError(), {}}, RequestPhase::Connecting, TextToUtf8(TextFromWide(host_)));
}

std::string WinInetDownload::Transfer() {
  DownloadAddress address;
  CrackDownloadAddress(WideFromText(url_), address);  // WinInetHttpGet made sure it splits
  host_ = address.Host;
  InternetHandle session(InternetOpenW(kHttpGetUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return CauseOfFailedSetUp();
  SetTimeout(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, WaitLeft(Milliseconds(limits_.Connect)));
  SetTimeout(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, WaitLeft(Milliseconds(limits_.Receive)));

  std::unique_ptr<OpenHop> open;
  std::optional<std::string> failure;
  DownloadAddress next;
  const auto requestHop = [&](const Hop& hop) {
    if (hop.Redirects > 0) address = std::move(next);
    host_ = address.Host;
    open.reset();  // a redirect's own body is never read: its request closes before the next one opens
    std::string problem;
    open = SendHop(session.get(), address, problem);
    HopResponse response;
    if (!open) failure = std::move(problem);
    response.Ends = !open || !ResponseHeaderBlock(open->Request.get(), response.Headers);
    if (!response.Headers.empty()) {
      const std::lock_guard<std::mutex> lock(mutex_);
      status_ = StatusTextOf(response.Headers);
    }
    return response;
  };
  // A redirect to an address WinINet cannot split is not followed: its response is the answer.
  const auto lookAtRedirect = [&](const Hop&, const Text&, const Hop& nextHop) {
    return CrackDownloadAddress(WideFromText(nextHop.Url), next) ? RedirectVerdict::Follow : RedirectVerdict::Answer;
  };
  const ChainOutcome chain = FollowRedirects({.Url = url_, .Verb = "GET"}, requestHop, lookAtRedirect);
  if (failure) return *failure;
  if (chain.End == ChainEnd::TooManyRedirects) return TooManyRedirectsCause();
  EnterPhase(RequestPhase::ReadingBody);
  return ReadBody(*open);
}

std::unique_ptr<WinInetDownload::OpenHop> WinInetDownload::SendHop(HINTERNET session, const DownloadAddress& address,
                                                                   std::string& failure) {
  InternetHandle connection(InternetConnectW(session, address.Host.c_str(), address.Port, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) {
    failure = CauseOfFailedSetUp();
    return nullptr;
  }
  const wchar_t* acceptAnyType[] = {L"*/*", nullptr};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (address.Secure) flags |= INTERNET_FLAG_SECURE;
  HINTERNET request = HttpOpenRequestW(connection.get(), L"GET", address.Object.c_str(), L"HTTP/1.0", nullptr,
                                       acceptAnyType, flags, 0);
  if (request == nullptr) {
    failure = CauseOfFailedSetUp();
    return nullptr;
  }
  const DWORD connectMs = WaitLeft(Milliseconds(limits_.Connect));
  const DWORD receiveMs = WaitLeft(Milliseconds(limits_.Receive));
  SetTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, connectMs);
  SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, receiveMs);
  SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  auto hop = std::make_unique<OpenHop>(connection.get(), request, deadline_);
  connection.Forget();

  const CallResult sent =
      CallOnRequest(*hop, [&] { return HttpSendRequestW(hop->Request.get(), nullptr, 0, nullptr, 0) != FALSE; });
  if (!sent.Succeeded) {
    failure = CauseOfFailedCall(sent, RequestPhase::WaitingForHeaders, receiveMs);
    return nullptr;
  }
  return hop;
}

// Each read takes what has arrived, so the deadline is looked at between the pieces of a
// dripping body; what had arrived when it passes is the body.
std::string WinInetDownload::ReadBody(OpenHop& hop) {
  auto piece = std::make_unique<char[]>(kLargestRead);
  while (true) {
    if (RequestClock::now() >= deadline_) return DeadlineCause(RequestPhase::ReadingBody);
    const DWORD waitMs = WaitLeft(Milliseconds(limits_.Receive));
    DWORD available = 0;
    DWORD received = 0;
    const CallResult read = CallOnRequest(hop, [&] {
      SetTimeout(hop.Request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, waitMs);
      return InternetQueryDataAvailable(hop.Request.get(), &available, 0, 0) &&
             (available == 0 ||
              InternetReadFile(hop.Request.get(), piece.get(), std::min(available, kLargestRead), &received));
    });
    if (!read.Succeeded) return CauseOfFailedCall(read, RequestPhase::ReadingBody, waitMs);
    if (available == 0 || received == 0) return {};
    // (Once the caller has left, the cause goes unread.)
    if (!Append(piece.get(), received)) return BodyLimitCause();
  }
}

}  // namespace velthorn
