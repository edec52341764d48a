// WinINet GET: crack the address, connect directly, one HTTP/1.0 request, read to the end.
#include "app/runtime/win32/wininet_http_get.h"

#include <windows.h>
#include <wininet.h>

#include <string>

#include "app/runtime/win32/win32_text.h"

namespace velthorn {

namespace {

// Closes a WinINet handle on every way out.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// Time limits so that start-up cannot hang: connecting, and waiting for the next bytes.
constexpr DWORD kConnectTimeoutMs = 60000;
constexpr DWORD kReceiveTimeoutMs = 30000;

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

}  // namespace

ByteBuffer WinInetHttpGet(const Text& address) {
  if (address.empty()) return {};
  AddressParts parts;
  if (!CrackAddress(WideFromText(address), parts)) return {};

  InternetHandle session(InternetOpenW(kHttpGetUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return {};
  DWORD connectTimeout = kConnectTimeoutMs;
  DWORD receiveTimeout = kReceiveTimeoutMs;
  InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof connectTimeout);
  InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout, sizeof receiveTimeout);

  InternetHandle connection(
      InternetConnectW(session.get(), parts.Host.c_str(), parts.Port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};

  const wchar_t* acceptAnyType[] = {L"*/*", nullptr};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
  if (parts.Secure) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(HttpOpenRequestW(connection.get(), L"GET", parts.Object.c_str(), L"HTTP/1.0", nullptr,
                                          acceptAnyType, flags, 0));
  if (!request) return {};
  if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) return {};

  ByteBuffer body;
  char chunk[16384];
  DWORD received = 0;
  while (InternetReadFile(request.get(), chunk, sizeof chunk, &received) && received > 0) {
    body.append(chunk, received);
  }
  return body;
}

}  // namespace velthorn
