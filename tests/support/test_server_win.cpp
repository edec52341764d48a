// The local forum server on Windows: a Windows program cannot start the POSIX python3 that
// serves it, so the Wine test run starts it once and hands its ready line over in
// VELTHORN_FORUM_SERVER; it stops when the run ends.
#include "support/test_server.h"

#include <cstdio>
#include <cstdlib>

namespace velthorn::testing {

TestServer::TestServer(bool) {
  const char* line = std::getenv("VELTHORN_FORUM_SERVER");
  if (line == nullptr || !TakeReadyLine(line)) {
    std::fprintf(stderr, "test server: VELTHORN_FORUM_SERVER names no running server (run ./run test --windows)\n");
  }
}

TestServer::~TestServer() = default;

TestServer& TestServer::Shared() {
  static TestServer server;
  return server;
}

}  // namespace velthorn::testing
