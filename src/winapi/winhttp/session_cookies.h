// The cookie store of one WinHTTP session: every request of the session that keeps cookies
// on starts from it and leaves what its response set there, as the system stack keeps
// cookies per session. Each transfer's own libcurl cookie engine does the parsing and the
// matching; the store keeps its cookies between transfers, so that no libcurl share is
// needed for them and every transfer can use the connection share instead.
#pragma once

#ifndef _WIN32
#include <mutex>
#include <string>
#include <vector>

typedef void CURL;

namespace standin::winhttp {

class SessionCookies {
 public:
  // The session's cookies into the transfer's engine (which this switches on).
  void GiveTo(CURL* easy) const;
  // The transfer engine's cookies, after its response's headers, as the session's.
  void TakeFrom(CURL* easy);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // in the cookie-file format libcurl lists them in
};

}  // namespace standin::winhttp
#endif
