// The one hop-by-hop redirect follower of every HTTP client of the tool (WebRequest, the
// start-up download on both platforms, watch's pages): the caller makes each hop's request,
// the follower applies the redirect rules to its response and shows the caller each redirect
// before it is followed.
#pragma once

#include <functional>
#include <string>

#include "seams/text_types.h"

namespace velthorn {

// One request of a chain.
struct Hop {
  Text Url{};             // absolute
  Text Verb{};            // "GET", "POST", "HEAD" or "PUT"
  bool KeepsBody = true;  // the caller's request body goes along
  Text From{};            // the address whose response redirected here; empty for the first request
  int Redirects = 0;      // redirects followed before this hop
};

// What the caller's request of one hop gave.
struct HopResponse {
  // Nothing to follow: the request failed, or the caller takes its response as it stands
  // (redirects not wanted, no header block to be had).
  bool Ends = false;
  Text Headers{};  // the raw header block, status line first
};

// What the caller makes of a redirect that the rules would follow.
enum class RedirectVerdict {
  Follow,  // the next hop is requested, within the hop limit
  Answer,  // the redirect response itself is the answer
  Stop,    // the chain ends here, as a failure of the caller's own
};

enum class ChainEnd {
  Answered,          // the last hop ended the chain, or its response is no redirect to follow
  Stopped,           // the caller stopped it at a redirect
  TooManyRedirects,  // the last response redirected once more than the hop limit allows
};

struct ChainOutcome {
  ChainEnd End = ChainEnd::Answered;
  Hop Last;  // the hop requested last: its response is the answer unless the chain failed
};

using HopRequester = std::function<HopResponse(const Hop& hop)>;
// The caller's look at a redirect: `hop`'s response, `headers`, redirects to `next`.
using RedirectLook = std::function<RedirectVerdict(const Hop& hop, const Text& headers, const Hop& next)>;

// Requests `first`, then every hop its responses redirect to by the redirect rules
// (redirect_rules.h) and the caller lets through; without a look, every such redirect is
// followed. A response that redirects once more than kMaxRedirectHops allows is requested no
// further: the chain has failed.
ChainOutcome FollowRedirects(Hop first, const HopRequester& request, const RedirectLook& look = {});

// Why a chain that ended with TooManyRedirects failed: "more than 10 redirects".
std::string TooManyRedirectsCause();

}  // namespace velthorn
