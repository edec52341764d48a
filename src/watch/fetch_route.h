// How watch asks a forum for its pages: one header set for every request (its user agent, the
// user's header lines, compressed bodies asked for and decoded), the proxy its requests go
// through, the session kept for the forum and its turns. The window asks in its own way.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "seams/text_types.h"

namespace velthorn {
class RequestSession;
}

namespace velthorn::watch {

class HostTurns;

struct ProxyRoute {
  std::string Address;  // "host:port"; empty: no proxy
  std::string User;     // UTF-8; empty: none
  std::string Password;
};

struct FetchRoute {
  std::string UserAgent;                 // UTF-8
  std::vector<std::string> HeaderLines;  // "Name: value" (UTF-8); one of a default line's name replaces it
  ProxyRoute Proxy{};
  const RequestSession* Session = nullptr;  // the forum's, kept across its requests; null: one each
  HostTurns* Turns = nullptr;               // null: no turn to wait for
  // The least delay a thread names for its own requests to the forum; none: the forum's.
  std::optional<std::chrono::milliseconds> Delay{};
};

// What one thread asks in its own way: each given one in place of the watch's.
struct ThreadRoute {
  std::optional<std::chrono::milliseconds> Delay;
  std::optional<std::string> UserAgent;
  std::optional<ProxyRoute> Proxy;
};

// A validator longer than this is not kept: a forum's header lines never fill the state.
inline constexpr std::size_t kMaxValidatorBytes = 1024;

// What a page was last served with: asked with them, the forum answers 304 while it is the same.
struct PageValidators {
  std::string ETag;
  std::string LastModified;
  bool Any() const { return !ETag.empty() || !LastModified.empty(); }
};

// A current browser's agent that also names velthorn and its version.
std::string BrowserLikeAgent(const std::string& version);

// The header block of one request of watch: the default lines (each left out where a line
// of the user's names it), the user's lines, then those asking only for a changed page.
Text HeaderBlockOf(const FetchRoute& route, const PageValidators* validators);

// A header line the user gives ("Name: value"): the problem with it, empty when there is none.
std::string HeaderLineProblem(const std::string& line);

}  // namespace velthorn::watch
