// libcurl connects over the Unix socket instead of TCP when one is named; the host name then
// only goes into the request's Host line.
#include "winapi/winhttp/test_connections.h"

#include "winapi/winhttp/curl_library.h"

namespace standin {

namespace {

std::string& TestServerSocket() {
  static std::string name;
  return name;
}

}  // namespace

void SetTestServerSocketForTesting(std::string abstractSocketName) { TestServerSocket() = std::move(abstractSocketName); }

namespace winhttp {

void UseTestServerSocketIfSet(CURL* easy) {
  if (TestServerSocket().empty()) return;
  Curl().easy_setopt(easy, CURLOPT_ABSTRACT_UNIX_SOCKET, TestServerSocket().c_str());
}

}  // namespace winhttp

}  // namespace standin
