// The server's standard input is a pipe held open by this object: closing it (or this process
// ending) stops the server, so no test run leaves a server behind.
#include "support/test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velthorn::testing {

namespace {

constexpr int kStartTimeoutMs = 20000;

// Reads the server's one ready line; empty on time-out or end of file.
std::string ReadLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
    char byte;
    const ssize_t got = read(fd, &byte, 1);
    if (got <= 0) return {};
    if (byte == '\n') return line;
    line += byte;
  }
}

}  // namespace

TestServer::TestServer(bool demoOnly) {
  const std::string script = std::string(VELTHORN_FIXTURES_DIR) + "/forum_server.py";
  int toServer[2], fromServer[2];
  if (pipe2(toServer, O_CLOEXEC) != 0) return;
  if (pipe2(fromServer, O_CLOEXEC) != 0) {
    close(toServer[0]);
    close(toServer[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toServer[0], STDIN_FILENO);
    dup2(fromServer[1], STDOUT_FILENO);
    if (demoOnly) {
      execlp("python3", "python3", script.c_str(), "--demo-only", static_cast<char*>(nullptr));
    } else {
      execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(toServer[0]);
  close(fromServer[1]);
  stdinFd_ = toServer[1];
  if (pid_ < 0) {
    close(fromServer[0]);
    return;
  }
  const std::string line = ReadLine(fromServer[0]);
  close(fromServer[0]);
  if (!TakeReadyLine(line)) {
    std::fprintf(stderr, "test server: %s did not start (it said: %s)\n", script.c_str(), line.c_str());
  }
}

TestServer::~TestServer() {
  if (stdinFd_ >= 0) close(stdinFd_);  // the server's signal to clean up and end
  if (pid_ <= 0) return;
  for (int waited = 0; waited < 100; ++waited) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(20000);
  }
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

TestServer& TestServer::Shared() {
  static TestServer server;
  static const bool trusted = [] {
    if (!server.caBundle_.empty()) setenv("VELTHORN_CA_BUNDLE", server.caBundle_.c_str(), 1);
    return true;
  }();
  (void)trusted;
  return server;
}

}  // namespace velthorn::testing
