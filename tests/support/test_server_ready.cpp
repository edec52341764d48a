// The server's ready line and the addresses built from its ports (every platform).
#include "support/test_server.h"

#include <nlohmann/json.hpp>

namespace velthorn::testing {

// Turns the server's one JSON line into the ports and CA path that the address builders and
// getters then use. A line that is no object or lacks "http" changes no field, so the ports keep
// their initial 0 and Ready() stays false.
bool TestServer::TakeReadyLine(const std::string& line) {
  // With exceptions turned off, bad or empty text parses to a discarded value, which is_object()
  // rejects.
  const nlohmann::json ready = nlohmann::json::parse(line, nullptr, false);
  if (!ready.is_object() || !ready.contains("http")) return false;
  httpPort_ = ready.value("http", 0);
  // A key absent from the line gives 0.
  otherHttpPort_ = ready.value("http_other", 0);
  httpsPort_ = ready.value("https", 0);
  proxyPort_ = ready.value("proxy", 0);
  authProxyPort_ = ready.value("auth_proxy", 0);
  caBundle_ = ready.value("ca", std::string());
  return httpPort_ != 0;
}

std::string TestServer::HttpUrl(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(httpPort_) + std::string(path);
}

std::string TestServer::OtherHttpUrl(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(otherHttpPort_) + std::string(path);
}

std::string TestServer::HttpsUrl(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(httpsPort_) + std::string(path);
}

}  // namespace velthorn::testing
