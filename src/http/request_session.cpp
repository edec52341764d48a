// Without a proxy the platform takes no proxy name at all (WINHTTP_NO_PROXY_NAME).
#include "http/request_session.h"

#include "http/request_handles.h"
#include "seams/system_bindings.h"
#include "text/text_operations.h"

namespace velthorn {

HINTERNET OpenRequestSession(const Text& proxy, bool secure) {
  const DWORD accessType = proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  const WideString proxyList(proxy.empty() ? Text() : secure ? proxy : TextConcat("http=", proxy));
  return bound::WinHttpOpen(nullptr, accessType, proxy.empty() ? nullptr : proxyList.get(), nullptr, 0);
}

RequestSession::RequestSession(const Text& proxyAddress, bool secure)
    : handle_(OpenRequestSession(proxyAddress, secure)) {}

RequestSession::~RequestSession() { bound::WinHttpCloseHandle(handle_); }

}  // namespace velthorn
