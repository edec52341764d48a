// WinINet GET: connect directly, one HTTP/1.0 request, read to the end. The time-outs are set
// on the request itself, where Wine 8 takes them (it ignores a session's); the caller's wait
// ends at the deadline whatever the stack does.
#include "runtime/win32/wininet_download.h"

#include <algorithm>
#include <memory>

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

}  // namespace

bool CrackAddress(const std::wstring& url, AddressParts& parts) {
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
  if (components.lpszUrlPath != nullptr) parts.Object.assign(components.lpszUrlPath, components.dwUrlPathLength);
  if (parts.Object.empty()) parts.Object = L"/";
  // The query stays with the object, also when the path itself is empty.
  if (components.lpszExtraInfo != nullptr) parts.Object.append(components.lpszExtraInfo, components.dwExtraInfoLength);
  const std::size_t fragment = parts.Object.find(L'#');
  if (fragment != std::wstring::npos) parts.Object.resize(fragment);
  return true;
}

WinInetDownload::WinInetDownload(AddressParts address, const HttpGetLimits& limits,
                                 RequestClock::time_point deadline)
    : address_(std::move(address)), limits_(limits), deadline_(deadline) {}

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
    return {std::move(body_), DeadlineCause(phase_)};
  }
  return {std::move(body_), std::move(cause_)};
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
  return StackFailureCause({call.Error, {}}, phase, TextToUtf8(TextFromWide(address_.Host)));
}

std::string WinInetDownload::Transfer() {
  const auto failedSetUp = [this] {
    return StackFailureCause({GetLastError(), {}}, RequestPhase::Connecting, TextToUtf8(TextFromWide(address_.Host)));
  };
  InternetHandle session(InternetOpenW(kHttpGetUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return failedSetUp();
  const DWORD connectMs = WaitLeft(Milliseconds(limits_.Connect));
  const DWORD receiveMs = WaitLeft(Milliseconds(limits_.Receive));
  SetTimeout(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, connectMs);
  SetTimeout(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);

  InternetHandle connection(InternetConnectW(session.get(), address_.Host.c_str(), address_.Port, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return failedSetUp();

  const wchar_t* acceptAnyType[] = {L"*/*", nullptr};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
  if (address_.Secure) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(HttpOpenRequestW(connection.get(), L"GET", address_.Object.c_str(), L"HTTP/1.0", nullptr,
                                          acceptAnyType, flags, 0));
  if (!request) return failedSetUp();
  SetTimeout(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, connectMs);
  SetTimeout(request.get(), INTERNET_OPTION_SEND_TIMEOUT, receiveMs);
  SetTimeout(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);

  // One call on the request under the deadline watch, timed, with its error.
  DeadlineWatch watch(request, deadline_);
  const auto callOnRequest = [&watch](auto call) {
    const RequestClock::time_point start = RequestClock::now();
    CallResult result;
    result.Succeeded = watch.Run(call);
    result.Error = result.Succeeded ? 0 : GetLastError();
    result.Took = RequestClock::now() - start;
    return result;
  };
  const CallResult sent =
      callOnRequest([&] { return HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0) != FALSE; });
  if (!sent.Succeeded) return CauseOfFailedCall(sent, RequestPhase::WaitingForHeaders, receiveMs);
  EnterPhase(RequestPhase::ReadingBody);

  // Each read takes what has arrived, so the deadline is looked at between the pieces of a
  // dripping body; what had arrived when it passes is the body.
  auto piece = std::make_unique<char[]>(kLargestRead);
  while (true) {
    if (RequestClock::now() >= deadline_) return DeadlineCause(RequestPhase::ReadingBody);
    const DWORD waitMs = WaitLeft(Milliseconds(limits_.Receive));
    DWORD available = 0;
    DWORD received = 0;
    const CallResult read = callOnRequest([&] {
      SetTimeout(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, waitMs);
      return InternetQueryDataAvailable(request.get(), &available, 0, 0) &&
             (available == 0 ||
              InternetReadFile(request.get(), piece.get(), std::min(available, kLargestRead), &received));
    });
    if (!read.Succeeded) return CauseOfFailedCall(read, RequestPhase::ReadingBody, waitMs);
    if (available == 0 || received == 0) return {};
    // (Once the caller has left, the cause goes unread.)
    if (!Append(piece.get(), received)) return BodyLimitCause();
  }
}

}  // namespace velthorn
