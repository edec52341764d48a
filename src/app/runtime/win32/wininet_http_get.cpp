// WinINet GET: crack the address, connect directly, one HTTP/1.0 request, read to the end,
// all of it within the download's total time limit.
#include "app/runtime/win32/wininet_http_get.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/runtime/win32/win32_text.h"
#include "app/runtime/win32/wininet_deadline_watch.h"
#include "http/request_failure_cause.h"
#include "http/request_limits.h"
#include "text/utf8.h"

namespace velthorn {

namespace {

// Time limits so that start-up cannot hang: connecting, and waiting for the next bytes.
constexpr DWORD kConnectTimeoutMs = 60000;
constexpr DWORD kReceiveTimeoutMs = 30000;
constexpr std::chrono::seconds kTotalLimit(120);
constexpr DWORD kLargestRead = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;

struct AddressParts {
  std::wstring Host;
  INTERNET_PORT Port = 0;
  std::wstring Object;  // path and query, "/" when the path is empty
  bool Secure = false;
};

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

// At least 1: a time-out of 0 would mean none at all.
DWORD WaitLeft(RequestClock::time_point deadline) {
  return static_cast<DWORD>(std::max(1, MillisecondsLeft(deadline)));
}

std::string HostText(const std::wstring& host) { return TextToUtf8(TextFromWide(host)); }

}  // namespace

ByteBuffer WinInetHttpGet(const Text& address) {
  if (address.empty()) {
    SetLastRequestErrorCause("no address");
    return {};
  }
  AddressParts parts;
  if (!CrackAddress(WideFromText(address), parts)) {
    SetLastRequestErrorCause("address not understood");
    return {};
  }
  const RequestClock::time_point deadline = DeadlineWithin(kTotalLimit);
  const std::string host = HostText(parts.Host);
  // A call that the deadline ended (by a shortened time-out or by the watch) is the deadline's.
  const auto causeOfFailure = [&](RequestPhase phase) {
    const SystemError error{GetLastError(), {}};
    return DeadlineEndedTheWait(deadline) ? DeadlineCause(phase) : StackFailureCause(error, phase, host);
  };
  const auto fail = [&](RequestPhase phase) {
    SetLastRequestErrorCause(causeOfFailure(phase));
    return ByteBuffer();
  };

  InternetHandle session(InternetOpenW(kHttpGetUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return fail(RequestPhase::Connecting);
  DWORD connectTimeout = std::min(kConnectTimeoutMs, WaitLeft(deadline));
  DWORD receiveTimeout = std::min(kReceiveTimeoutMs, WaitLeft(deadline));
  InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof connectTimeout);
  InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout, sizeof receiveTimeout);

  InternetHandle connection(
      InternetConnectW(session.get(), parts.Host.c_str(), parts.Port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return fail(RequestPhase::Connecting);

  const wchar_t* acceptAnyType[] = {L"*/*", nullptr};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
  if (parts.Secure) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(HttpOpenRequestW(connection.get(), L"GET", parts.Object.c_str(), L"HTTP/1.0", nullptr,
                                          acceptAnyType, flags, 0));
  if (!request) return fail(RequestPhase::Connecting);

  DeadlineWatch watch(request, deadline);
  if (!watch.Run([&] { return HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0) != FALSE; })) {
    return fail(RequestPhase::WaitingForHeaders);
  }

  // Each read takes what has arrived, so the deadline is looked at between the pieces of a
  // dripping body; what had arrived when it passes is the body.
  ByteBuffer body;
  std::string cause;
  auto piece = std::make_unique<char[]>(kLargestRead);
  while (true) {
    if (RequestClock::now() >= deadline) {
      cause = DeadlineCause(RequestPhase::ReadingBody);
      break;
    }
    DWORD waitMs = std::min(kReceiveTimeoutMs, WaitLeft(deadline));
    DWORD available = 0;
    DWORD received = 0;
    const bool read = watch.Run([&] {
      InternetSetOptionW(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &waitMs, sizeof waitMs);
      return InternetQueryDataAvailable(request.get(), &available, 0, 0) &&
             (available == 0 || InternetReadFile(request.get(), piece.get(), std::min(available, kLargestRead),
                                                 &received));
    });
    if (!read) {
      cause = causeOfFailure(RequestPhase::ReadingBody);
      break;
    }
    if (available == 0 || received == 0) break;
    if (body.size() + received > kMaxBodyBytes) {
      body.append(piece.get(), kMaxBodyBytes - body.size());
      cause = "body limit (" + std::to_string(kMaxBodyBytes >> 20) + " MiB) reached";
      break;
    }
    body.append(piece.get(), received);
  }
  SetLastRequestErrorCause(cause);
  return body;
}

}  // namespace velthorn
