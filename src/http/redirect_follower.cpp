// The caller's look comes before the hop limit: a redirect the caller answers or stops at is
// no redirect too many.
#include "http/redirect_follower.h"

#include <optional>
#include <utility>

#include "http/redirect_rules.h"

namespace velthorn {

ChainOutcome FollowRedirects(Hop first, const HopRequester& request, const RedirectLook& look) {
  ChainOutcome outcome{ChainEnd::Answered, std::move(first)};
  // A reference into the outcome, so that each return below hands back the hop requested last.
  Hop& hop = outcome.Last;
  while (true) {
    const HopResponse response = request(hop);
    if (response.Ends) return outcome;
    const std::optional<RedirectHop> redirect = NextRedirectHop(response.Headers, hop.Url, hop.Verb);
    if (!redirect) return outcome;
    // Once a hop has dropped the body, no later one brings it back: after a 302 turned a POST into
    // a GET, a 307 still goes without it.
    Hop next{redirect->Url, redirect->Verb, hop.KeepsBody && redirect->KeepsBody, hop.Url, hop.Redirects + 1};
    switch (look ? look(hop, response.Headers, next) : RedirectVerdict::Follow) {
      case RedirectVerdict::Follow: break;
      case RedirectVerdict::Answer: return outcome;
      case RedirectVerdict::Stop:
        outcome.End = ChainEnd::Stopped;
        return outcome;
    }
    // The first hop counts 0, so the hop that counts 10 is the eleventh request, and a redirect
    // from it is one too many.
    if (hop.Redirects == kMaxRedirectHops) {
      outcome.End = ChainEnd::TooManyRedirects;
      return outcome;
    }
    hop = std::move(next);
  }
}

std::string TooManyRedirectsCause() { return "more than " + std::to_string(kMaxRedirectHops) + " redirects"; }

}  // namespace velthorn
