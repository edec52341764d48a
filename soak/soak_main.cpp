// The soak run: 2,000 WebRequest calls and 500 fetch-button clicks (the handlers over the
// recording window, nested clicks included) against the local forum server, mixing pages,
// redirects, error statuses and broken connections. It then checks that open descriptors,
// threads and resident memory are back at their level after the warm-up and that COM
// initialisation and WinHTTP handles are balanced. Loopback only; bounded in count and time.
#include <dirent.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/recording_window.h"
#include "http/web_request.h"
#include "support/test_server.h"
#include "winapi/com/com_apartment.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace {

using namespace velthorn;
using Clock = std::chrono::steady_clock;

constexpr int kRequests = 2000;
constexpr int kClicks = 500;
constexpr int kWarmUpRounds = 2;
// Counted from before the warm-up and tested only between the measured calls, so a call under way
// finishes first.
constexpr auto kTimeLimit = std::chrono::minutes(10);
// What may stay above the starting level.
constexpr long kDescriptorMargin = 2;
constexpr long kThreadMargin = 1;
// In KiB, the unit in which ResidentKiB reads its figure: 8192 KiB, or 8 MiB.
constexpr long kResidentMarginKiB = 8 * 1024;

// Gives -1 when the directory cannot be opened. The dot test leaves out "." and "..".
long EntriesIn(const char* directory) {
  DIR* dir = opendir(directory);
  if (dir == nullptr) return -1;
  long count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  // The listing is read while its own descriptor is open: with three other descriptors it counts 4
  // and returns 3. Listing the threads needs no such correction.
  return count - (std::string(directory) == "/proc/self/fd" ? 1 : 0);  // the directory's own descriptor
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind with position 0 tests for a prefix without searching the rest of the line. stol skips
    // the blanks and stops at the unit, so "VmRSS:   5124 kB" gives 5124.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Measured after handing free heap pages back to the system, so that what the allocator
// merely keeps for reuse does not count as growth.
struct Level {
  // Constructing a Level takes the measurement. Members are initialised in the order of
  // declaration, so this one must stay first for the trim to come before the readings; the comma
  // expression only gives it a value to hold.
  bool Trimmed = (malloc_trim(0), true);
  long Descriptors = EntriesIn("/proc/self/fd");
  long Threads = EntriesIn("/proc/self/task");
  // The leading :: is needed because inside the struct the plain name means this member, not the
  // function.
  long ResidentKiB = ::ResidentKiB();
};

// One kind of request of the mix.
struct RequestKind {
  const char* Name;
  std::string Url;
  // Passed on as MethodIndex; the mix uses 1 for its post and 2 for its head request, and Request
  // adds a body only for 1.
  std::int32_t Method = 0;
  bool WithCookies = false;
  bool NoRedirect = false;
  std::string SiteUser = {}, SitePassword = {}, Proxy = {}, ProxyUser = {}, ProxyPassword = {};
};

// The ports and addresses come from the running server, so main calls this only after Ready has
// succeeded. The last two kinds do not reach the server at all.
std::vector<RequestKind> RequestMix(const testing::TestServer& server) {
  const std::string proxy = "127.0.0.1:" + std::to_string(server.ProxyPort());
  const std::string authProxy = "127.0.0.1:" + std::to_string(server.AuthProxyPort());
  return {
      {.Name = "forum page", .Url = server.HttpUrl("/forum/thread-101-3.html")},
      {.Name = "forum page over https", .Url = server.HttpsUrl("/forum/thread-202-4.html")},
      {.Name = "missing forum page", .Url = server.HttpUrl("/forum/thread-101-99.html")},
      {.Name = "redirect", .Url = server.HttpUrl("/redirect/302?to=/forum/thread-202-4.html")},
      {.Name = "redirect chain", .Url = server.HttpUrl("/chain/3")},
      {.Name = "redirect not followed", .Url = server.HttpUrl("/redirect/301"), .NoRedirect = true},
      {.Name = "redirect loop", .Url = server.HttpUrl("/loop")},
      {.Name = "cookies carried", .Url = server.HttpUrl("/cookies"), .WithCookies = true},
      {.Name = "cookie then redirect", .Url = server.HttpUrl("/set-cookie-redirect"), .WithCookies = true},
      {.Name = "post", .Url = server.HttpUrl("/echo"), .Method = 1},
      {.Name = "head", .Url = server.HttpUrl("/bytes/1000"), .Method = 2},
      {.Name = "404", .Url = server.HttpUrl("/status/404")},
      {.Name = "500", .Url = server.HttpUrl("/status/500")},
      {.Name = "chunked", .Url = server.HttpUrl("/chunked")},
      {.Name = "gzip", .Url = server.HttpUrl("/gzip")},
      {.Name = "utf-8 page", .Url = server.HttpUrl("/charset/utf8")},
      {.Name = "big5 page", .Url = server.HttpUrl("/charset/big5")},
      {.Name = "unknown charset", .Url = server.HttpUrl("/charset/unknown")},
      {.Name = "zero byte in body", .Url = server.HttpUrl("/charset/zero")},
      {.Name = "large body", .Url = server.HttpUrl("/bytes/3000000")},
      {.Name = "basic auth", .Url = server.HttpUrl("/auth"), .SiteUser = testing::TestServer::kServerUser,
       .SitePassword = testing::TestServer::kServerPassword},
      {.Name = "proxy", .Url = server.HttpUrl("/echo"), .Proxy = proxy},
      {.Name = "auth proxy tunnel", .Url = server.HttpsUrl("/echo"), .Proxy = authProxy,
       .ProxyUser = testing::TestServer::kProxyUser, .ProxyPassword = testing::TestServer::kProxyPassword},
      {.Name = "reset mid-body", .Url = server.HttpUrl("/fault/reset")},
      {.Name = "closed before response", .Url = server.HttpUrl("/fault/close")},
      {.Name = "garbage status line", .Url = server.HttpUrl("/fault/garbage")},
      {.Name = "oversized headers", .Url = server.HttpUrl("/fault/big-headers")},
      {.Name = "nothing listening", .Url = "http://127.0.0.1:1/"},
      {.Name = "bad address", .Url = "not a url"},
  };
}

// The outcome is ignored on purpose, as many kinds are meant to fail; only what a call leaves
// behind counts. Cookies and outputs are locals, so each request starts from the same values and
// keeps nothing for the next.
void Request(const RequestKind& kind) {
  Text cookies = "soak=1";
  Text responseCookies, headers, location, status;
  ByteBuffer body;
  // Designated initialisers must follow the order in which the fields are declared, so a new one
  // cannot go just anywhere.
  WebRequest({.Url = kind.Url,
              .MethodIndex = kind.Method,
              .PostData = kind.Method == 1 ? "a=1&b=2" : "",
              .RequestCookies = kind.WithCookies ? &cookies : nullptr,
              .ResponseCookies = &responseCookies,
              .ResponseHeaders = &headers,
              .NoRedirect = kind.NoRedirect,
              .SiteUser = kind.SiteUser,
              .SitePassword = kind.SitePassword,
              .ProxyAddress = kind.Proxy,
              .ProxyUser = kind.ProxyUser,
              .ProxyPassword = kind.ProxyPassword,
              .TimeoutSeconds = 10,
              .RedirectLocation = &location,
              .StatusText = &status,
              .ResponseBody = &body});
}

// The addresses the fetch buttons find in 编辑框4 and 编辑框6, round after round.
std::vector<std::pair<std::string, std::string>> ClickAddresses(const testing::TestServer& server) {
  // The first of each pair goes into 编辑框4, the second into 编辑框6. The empty one makes a click
  // without an address part of the mix.
  return {
      {server.HttpUrl("/forum/thread-101-3.html"), server.HttpUrl("/forum/thread-202-4.html")},
      {server.HttpUrl("/redirect/302?to=/forum/thread-101-3.html"), server.HttpUrl("/status/404")},
      {"", server.HttpUrl("/fault/reset")},
      {server.HttpUrl("/fault/garbage"), "http://127.0.0.1:1/forum/thread-202-4.html"},
  };
}

// Clears what the recording window keeps, so that only the code under test can grow.
void Forget(RecordingWindow& window) {
  window.Calls.clear();
  // clear alone keeps the capacity of the fullest click so far, which would show up as resident
  // memory.
  window.Calls.shrink_to_fit();
  window.Rows.clear();
  window.Rows.shrink_to_fit();
  window.MessageBoxes.clear();
  window.MessageBoxes.shrink_to_fit();
}

void Click(RecordingWindow& window, FetchButtons& buttons, const std::pair<std::string, std::string>& addresses,
           int number) {
  window.ControlTexts[ControlId::编辑框4] = addresses.first;
  window.ControlTexts[ControlId::编辑框6] = addresses.second;
  // Every tenth click, the other button is clicked while the first fetch waits.
  bool nested = number % 10 == 0;
  // The lambda refers to the local nested and to buttons, so it is taken out again before Click
  // returns.
  window.OnPendingMessages = [&] {
    if (!nested) return;
    // Reset before the click, because the nested fetch may itself process pending messages and
    // would otherwise click again and again.
    nested = false;
    buttons.OnFetchButton2Click();
  };
  // Even numbers click the first button. Every multiple of ten is even, so the nested click on the
  // second button is always on the other one.
  if (number % 2 == 0) buttons.OnFetchButton1Click(); else buttons.OnFetchButton2Click();
  window.OnPendingMessages = nullptr;
  Forget(window);
}

bool Within(const char* what, long start, long end, long margin, const char* unit) {
  // Only growth counts: with a margin of 2, going from 12 to 14 passes and 15 fails, while any
  // drop passes.
  const bool level = end - start <= margin;
  std::printf("  %-20s start %8ld %s, end %8ld %s (margin %ld)%s\n", what, start, unit, end, unit, margin,
              level ? "" : "  <-- not level");
  return level;
}

}  // namespace

int main() {
  auto& server = testing::TestServer::Shared();
  if (!server.Ready()) {
    std::fprintf(stderr, "soak: the local forum server did not start\n");
    return 1;
  }
  RecordingWindow window;
  // Declared after the window and therefore destroyed before it, so the installed operations never
  // outlast the window they refer to.
  const ScopedWindowOperations installed(window);
  FetchButtons buttons;
  const std::vector<RequestKind> mix = RequestMix(server);
  const auto clickAddresses = ClickAddresses(server);
  const auto started = Clock::now();
  const auto inTime = [&] { return Clock::now() - started < kTimeLimit; };

  // Warm-up: libraries, converters, the connection code and the allocator reach their level.
  for (int round = 0; round < kWarmUpRounds; ++round) {
    // Every kind and every address pair runs here, so that what a first use sets up for good is
    // already part of the starting level.
    for (const RequestKind& kind : mix) Request(kind);
    for (std::size_t i = 0; i < clickAddresses.size(); ++i) {
      Click(window, buttons, clickAddresses[i], static_cast<int>(i));
    }
  }
  // The declaration itself measures, so its place between warm-up and counted calls matters.
  const Level start;

  int requests = 0;
  // The mix has 29 kinds, so 2000 requests make 68 full rounds and 28 more, leaving out only the
  // last kind in the final round.
  for (; requests < kRequests && inTime(); ++requests) Request(mix[static_cast<std::size_t>(requests) % mix.size()]);
  int clicks = 0;
  for (; clicks < kClicks && inTime(); ++clicks) {
    // Halving gives clicks 0 and 1 the same pair, 2 and 3 the next, so each pair meets both
    // buttons. Without it the four pairs would keep step with even and odd, and each would only
    // ever see one button.
    Click(window, buttons, clickAddresses[static_cast<std::size_t>(clicks / 2) % clickAddresses.size()], clicks);
  }
  // Taken while the window, the buttons and the server still exist, as they did at the start, so
  // both levels cover the same objects.
  const Level end;
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

  std::printf("soak: %d requests and %d clicks in %.1f s\n", requests, clicks, seconds);
  bool level = Within("open descriptors", start.Descriptors, end.Descriptors, kDescriptorMargin, "");
  // Within stands before && so that its line is printed even when an earlier figure has already
  // failed.
  level = Within("threads", start.Threads, end.Threads, kThreadMargin, "") && level;
  level = Within("resident memory", start.ResidentKiB, end.ResidentKiB, kResidentMarginKiB, "KiB") && level;
  // These two are held to zero outright, not to their value after the warm-up, so something left
  // over from the warm-up fails the run too.
  const int comDepth = standin::ComInitializationDepth();
  const std::size_t handles = standin::WinHttpOpenHandleCount();
  std::printf("  %-20s %d\n  %-20s %zu\n", "COM depth at end", comDepth, "WinHTTP handles open", handles);
  level = level && comDepth == 0 && handles == 0;
  // A run cut short by the time limit fails even if its figures are level, since fewer calls prove
  // less.
  const bool complete = requests == kRequests && clicks == kClicks;
  if (!complete) std::printf("soak: stopped at the time limit\n");
  std::printf("soak: %s\n", level && complete ? "level" : "NOT LEVEL");
  return level && complete ? 0 : 1;
}
