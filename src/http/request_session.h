// A WinHTTP session that a caller keeps across many WebRequest calls (watch keeps one for each
// forum), so that the stack may keep the connections of one request alive for the next; the
// window never passes one. Opened with the proxy its requests go through, closed with the
// object.
#pragma once

#include "seams/text_types.h"
#include "winapi/win_types.h"

namespace velthorn {

// The session WebRequest opens for an address: through `proxyAddress` ("host:port", code page
// 936; empty: none) for every scheme when `secure`, else for http only. Null when the stack
// refuses it.
HINTERNET OpenRequestSession(const Text& proxyAddress, bool secure);

class RequestSession {
 public:
  RequestSession(const Text& proxyAddress, bool secure);
  ~RequestSession();
  RequestSession(const RequestSession&) = delete;
  RequestSession& operator=(const RequestSession&) = delete;

  // Null when the stack refused the session: each request through it then fails as a
  // session that cannot be opened.
  HINTERNET Handle() const { return handle_; }

 private:
  HINTERNET handle_ = nullptr;
};

}  // namespace velthorn
