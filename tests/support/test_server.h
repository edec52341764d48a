// Starts the local forum server (tests/fixtures/forum_server.py, python3 from PATH) on free
// loopback ports, waits until it reports them, and stops it when the object goes away.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace velthorn::testing {

class TestServer {
 public:
  // demoOnly: only the plain-HTTP port (the demo forum), as ./run demo uses it.
  explicit TestServer(bool demoOnly = false);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // One server for the whole test program, started on first use and stopped at exit. It
  // also names its test CA in VELTHORN_CA_BUNDLE, so HTTPS requests trust the server.
  static TestServer& Shared();

  // False when the server could not be started (the reason went to stderr).
  bool Ready() const { return httpPort_ != 0; }

  int HttpPort() const { return httpPort_; }
  int OtherHttpPort() const { return otherHttpPort_; }  // counts as another host
  int HttpsPort() const { return httpsPort_; }
  int ProxyPort() const { return proxyPort_; }
  int AuthProxyPort() const { return authProxyPort_; }
  const std::string& CaBundle() const { return caBundle_; }

  // "http://127.0.0.1:PORT" followed by the path (which starts with "/").
  std::string HttpUrl(std::string_view path) const;
  std::string OtherHttpUrl(std::string_view path) const;
  std::string HttpsUrl(std::string_view path) const;

  // Credentials that the server's /auth page and the auth proxy expect.
  static constexpr const char* kServerUser = "velthorn";
  static constexpr const char* kServerPassword = "pa55word";
  static constexpr const char* kProxyUser = "proxyuser";
  static constexpr const char* kProxyPassword = "proxypass";

 private:
  // Takes the ports from the server's ready line (JSON); false when it names none.
  bool TakeReadyLine(const std::string& line);

  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int httpPort_ = 0;
  int otherHttpPort_ = 0;
  int httpsPort_ = 0;
  int proxyPort_ = 0;
  int authProxyPort_ = 0;
  std::string caBundle_;
};

}  // namespace velthorn::testing
