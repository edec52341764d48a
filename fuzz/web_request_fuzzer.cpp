// Fuzz target: the WinHTTP stand-in's response handling and WebRequest's response side
// (status line, Set-Cookie, Location, header query, charset step) on scripted responses.
// The target's own WinHttpOpen, bound in the bindings table, sends every connection of the
// session to a server thread of this process on an abstract Unix socket, which answers each
// connection with the next scripted response and then end of file; nothing touches the
// network. Input: the caller's extra header lines, the request
// cookies (each ended by a zero byte), then the responses of successive connections
// separated by kNextConnection; switches from the back.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "support/recording_window.h"
#include "fuzz/fuzz_input.h"
#include "http/web_request.h"
#include "text/text_operations.h"
#include "winapi/com/com_apartment.h"
#include "seams/system_bindings.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace {

using namespace velthorn;

constexpr std::string_view kNextConnection = "\r\n--next-connection--\r\n";
constexpr std::size_t kMaxConnections = 12;
constexpr std::size_t kMaxHeaderLineBytes = 4096;

// One server for the whole run. Each input loads its responses; a connection beyond them is
// closed at once. Connections stay open until the input is done, so that no unread request
// bytes turn the close into a reset before the client has read the response.
class ScriptedServer {
 public:
  static ScriptedServer& Instance() {
    static ScriptedServer* server = new ScriptedServer();  // lives until the process ends
    return *server;
  }

  const std::string& SocketName() const { return name_; }

  void Load(std::vector<std::string> responses) {
    const std::lock_guard<std::mutex> lock(mutex_);
    responses_ = std::move(responses);
    next_ = 0;
  }

  // Closes every connection of the input just done.
  void Finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_) close(fd);
    open_.clear();
    responses_.clear();
  }

 private:
  ScriptedServer() : name_("velthorn-fuzz-" + std::to_string(getpid())) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name_.copy(address.sun_path + 1, sizeof address.sun_path - 2);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0) {
      std::perror("scripted server");
      std::abort();
    }
    std::thread([this] { Serve(); }).detach();
  }

  void Serve() {
    while (true) {
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string response;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (next_ < responses_.size()) response = responses_[next_++];
        open_.push_back(connection);
      }
      std::size_t sent = 0;
      while (sent < response.size()) {
        const ssize_t wrote = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
      }
      shutdown(connection, SHUT_WR);
    }
  }

  const std::string name_;
  int listener_ = -1;
  std::mutex mutex_;
  std::vector<std::string> responses_;
  std::size_t next_ = 0;
  std::vector<int> open_;
};

// The stand-in's WinHttpOpen, its session's connections sent to the scripted server.
HINTERNET WINAPI OpenSessionOnTheScriptedServer(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName,
                                                LPCWSTR proxyBypass, DWORD flags) {
  HINTERNET session = standin::WinHttpOpen(agent, accessType, proxyName, proxyBypass, flags);
  if (session != nullptr) standin::ConnectSessionToServerSocket(session, ScriptedServer::Instance().SocketName());
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::int32_t method = input.TakeInt(0, 3);
  const bool noRedirect = input.TakeBool();
  const bool passCookies = input.TakeBool();
  const bool secondPath = input.TakeBool();
  const Text extraHeaders = TextLeft(input.TakeText(), kMaxHeaderLineBytes);
  Text requestCookies = TextLeft(input.TakeText(), kMaxHeaderLineBytes);
  std::vector<std::string> responses;
  while (!input.Empty() && responses.size() < kMaxConnections) responses.push_back(input.TakeUntil(kNextConnection));

  RecordingWindow window;
  const ScopedWindowOperations installed(window);
  static const ScopedBinding scriptedSessions(
      kWinHttpOpen, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&OpenSessionOnTheScriptedServer)));
  ScriptedServer& server = ScriptedServer::Instance();
  server.Load(std::move(responses));
  Text responseCookies, responseHeaders, location, status;
  ByteBuffer body;
  const Text page =
      WebRequest({.Url = secondPath ? "http://forum.test/thread-1-1.html?x=1#top" : "http://127.0.0.1:8080/",
                  .MethodIndex = method,
                  .PostData = method == 1 ? "a=1&b=2" : "",
                  .RequestCookies = passCookies ? &requestCookies : nullptr,
                  .ResponseCookies = &responseCookies,
                  .ExtraHeaders = extraHeaders,
                  .ResponseHeaders = &responseHeaders,
                  .NoRedirect = noRedirect,
                  .TimeoutSeconds = 2,
                  .RedirectLocation = &location,
                  .StatusText = &status,
                  .ResponseBody = &body});
  if (std::getenv("VELTHORN_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "status [%s]\nheaders [%s]\ncookies [%s] request cookies [%s]\nlocation [%s]\npage [%s]\n",
                 status.c_str(), responseHeaders.c_str(), responseCookies.c_str(), requestCookies.c_str(),
                 location.c_str(), page.c_str());
  }
  server.Finish();
  FUZZ_CHECK(page.find('\0') == Text::npos);
  FUZZ_CHECK(standin::WinHttpOpenHandleCount() == 0);
  FUZZ_CHECK(standin::ComInitializationDepth() == 0);
  return 0;
}
