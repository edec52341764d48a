// The handle table of the WinHTTP stand-in: sessions, connections and requests are objects
// behind pointer-sized handles that are never dereferenced, so a stale, foreign or closed
// handle is merely unknown. A child keeps its parents alive, so closing in any order is safe.
#pragma once

#include <memory>
#include <string>

#include "winapi/win_types.h"

#ifndef _WIN32
namespace standin::winhttp {

struct Timeouts {
  int ResolveMs = 0;  // 0 or -1: no limit, as the system stack reads them
  int ConnectMs = 60000;
  int SendMs = 30000;
  int ReceiveMs = 30000;
};

class SessionCookies;  // session_cookies.h

class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

struct Session : HandleObject {
  DWORD AccessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::u16string ProxyList;
  Timeouts DefaultTimeouts;
  std::shared_ptr<SessionCookies> Cookies;  // shared by the session's requests
  std::string ServerSocket;  // see ConnectSessionToServerSocket; empty: the network
};

struct Connection : HandleObject {
  std::shared_ptr<Session> Owner;
  std::u16string Host;
  INTERNET_PORT Port = 0;
};

// A new handle for the object; never 0.
HINTERNET RegisterHandle(std::shared_ptr<HandleObject> object);
// The object behind the handle, or null when the handle is 0, closed or of another kind.
template <typename Kind>
std::shared_ptr<Kind> FindHandle(HINTERNET handle);
// Forgets the handle; false when it was not open.
bool CloseHandle(HINTERNET handle);
// Number of open handles (for tests: every path closes what it opened).
std::size_t OpenHandleCount();

std::shared_ptr<HandleObject> FindAnyHandle(HINTERNET handle);

template <typename Kind>
std::shared_ptr<Kind> FindHandle(HINTERNET handle) {
  return std::dynamic_pointer_cast<Kind>(FindAnyHandle(handle));
}

}  // namespace standin::winhttp
#endif
