// The redirect follower over a scripted set of responses: which hops it asks for, with which
// verb and body, where a chain ends, and what its caller sees of each hop.
#include "http/redirect_follower.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "http/redirect_rules.h"

namespace velthorn {
namespace {

using ::testing::ElementsAre;

// The responses' header blocks by address; an address without one answers 200.
using Responses = std::map<Text, Text>;

// The caller's extra header lines must bring their own line ends, since they go straight before
// the blank line that closes the block. The reason phrase is the same for every status, so only
// the number tells one redirect from another.
Text Redirect(int status, const std::string& location, const std::string& more = "") {
  return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\n" + more + "\r\n";
}

// A hop as the requester saw it: "VERB URL", with " +body" when the body goes along.
std::string Asked(const Hop& hop) { return hop.Verb + " " + hop.Url + (hop.KeepsBody ? " +body" : ""); }

// Pairs what the follower reports with what it really requested, so a test can tell a redirect
// that was only read from one that was asked for.
struct Followed {
  ChainOutcome Outcome;
  std::vector<std::string> Asked;
};

// Runs one chain against the scripted responses. Without a look the follower gets an empty one,
// and the rules alone decide.
Followed Follow(const Responses& responses, const Text& url, const std::string& verb, const RedirectLook& look = {}) {
  Followed followed;
  // Each hop is noted before its answer is looked up, so the list keeps the order of the requests
  // and includes the last one. No response here ends the chain by itself; that is left to the
  // follower.
  const HopRequester request = [&](const Hop& hop) {
    followed.Asked.push_back(Asked(hop));
    const auto found = responses.find(hop.Url);
    return HopResponse{.Ends = false, .Headers = found != responses.end() ? found->second : "HTTP/1.1 200 OK\r\n\r\n"};
  };
  followed.Outcome = FollowRedirects({.Url = url, .Verb = verb}, request, look);
  return followed;
}

// A chain of `redirects` hops on one host: /c/N redirects to /c/N-1, /c/0 answers.
Responses Chain(int redirects) {
  Responses responses;
  // The loop stops before 0, so /c/0 has no entry and gets the requester's plain 200. Two
  // redirects give /c/2 to /c/1 and /c/1 to /c/0, which takes three requests.
  for (int left = redirects; left > 0; --left) {
    responses["http://h.example/c/" + std::to_string(left)] = Redirect(302, "/c/" + std::to_string(left - 1));
  }
  return responses;
}

// A "+body" on a GET means only that no redirect has dropped the body so far: a GET sent on by a
// 301 keeps the mark, while a POST turned into a GET by a 302 loses it, and a later 307 does not
// bring it back.
TEST(RedirectFollower, FollowsEachHopByTheRules) {
  struct Case {
    std::string Label;
    Responses Answers;
    std::string Verb;
    std::vector<std::string> Asked;
  };
  const Text start = "http://h.example/start";
  const Case cases[] = {
      {"no redirect", {}, "GET", {"GET http://h.example/start +body"}},
      {"301, relative", {{start, Redirect(301, "next")}}, "GET",
       {"GET http://h.example/start +body", "GET http://h.example/next +body"}},
      {"302 turns a POST into a GET", {{start, Redirect(302, "/next")}}, "POST",
       {"POST http://h.example/start +body", "GET http://h.example/next"}},
      {"303 asks for a GET", {{start, Redirect(303, "/next")}}, "PUT",
       {"PUT http://h.example/start +body", "GET http://h.example/next"}},
      {"307 keeps verb and body", {{start, Redirect(307, "/next")}}, "POST",
       {"POST http://h.example/start +body", "POST http://h.example/next +body"}},
      {"308, absolute to https", {{start, Redirect(308, "https://s.example/p")}}, "PUT",
       {"PUT http://h.example/start +body", "PUT https://s.example/p +body"}},
      {"a body once dropped stays dropped",
       {{start, Redirect(303, "/a")}, {"http://h.example/a", Redirect(307, "/b")}}, "POST",
       {"POST http://h.example/start +body", "GET http://h.example/a", "GET http://h.example/b"}},
      {"https to http refused", {{"https://s.example/", Redirect(302, "http://h.example/")}}, "GET",
       {"GET https://s.example/ +body"}},
      {"304 is no redirect", {{start, Redirect(304, "/next")}}, "GET", {"GET http://h.example/start +body"}},
      {"no Location", {{start, "HTTP/1.1 302 Found\r\n\r\n"}}, "GET", {"GET http://h.example/start +body"}},
      {"not http", {{start, Redirect(302, "ftp://h.example/f")}}, "GET", {"GET http://h.example/start +body"}},
  };
  for (const Case& c : cases) {
    // The label picks the start address: only a case whose label begins with "https" starts at the
    // https host. "308, absolute to https" does not, and so starts at the common address.
    const Text first = c.Label.starts_with("https") ? Text("https://s.example/") : start;
    const Followed followed = Follow(c.Answers, first, c.Verb);
    EXPECT_EQ(followed.Asked, c.Asked) << c.Label;
    // A redirect that is not followed, be it refused, without a Location or to another scheme, is
    // no failure: its own response becomes the answer.
    EXPECT_EQ(followed.Outcome.End, ChainEnd::Answered) << c.Label;
    EXPECT_EQ(Asked(followed.Outcome.Last), c.Asked.back()) << c.Label << ": the last hop asked is the answer's";
    // Counts the redirects followed, not the requests: one request gives 0, and the three of the
    // dropped body give 2.
    EXPECT_EQ(followed.Outcome.Last.Redirects, static_cast<int>(c.Asked.size()) - 1) << c.Label;
  }
}

TEST(RedirectFollower, TheHopLimitEndsAChainThatRedirectsOnceMore) {
  // Exactly at the limit: ten redirects take eleven requests, /c/10 down to /c/0, and the last one
  // is answered.
  const Followed ten = Follow(Chain(kMaxRedirectHops), "http://h.example/c/10", "GET");
  EXPECT_EQ(ten.Outcome.End, ChainEnd::Answered);
  EXPECT_EQ(ten.Asked.size(), 11u);
  EXPECT_EQ(ten.Outcome.Last.Url, "http://h.example/c/0");

  // One more than the limit: /c/11 down to /c/1 are again eleven requests, but /c/1 redirects too,
  // and following it would be the eleventh redirect. The last hop stays the one whose redirect was
  // not followed.
  const Followed eleven = Follow(Chain(kMaxRedirectHops + 1), "http://h.example/c/11", "GET");
  EXPECT_EQ(eleven.Outcome.End, ChainEnd::TooManyRedirects);
  EXPECT_EQ(eleven.Asked.size(), 11u) << "the eleventh redirect is never asked for";
  EXPECT_EQ(eleven.Outcome.Last.Url, "http://h.example/c/1");
  EXPECT_EQ(TooManyRedirectsCause(), "more than 10 redirects");
}

TEST(RedirectFollower, TheCallerLooksAtEachRedirectBeforeItIsFollowed) {
  const Responses responses = {
      {"http://h.example/t", Redirect(302, "/a")},
      {"http://h.example/a", Redirect(302, "/member.php?mod=logging&action=login")},
  };
  std::vector<std::string> looked;
  const RedirectLook loginStops = [&](const Hop& hop, const Text& headers, const Hop& next) {
    looked.push_back(hop.Url + " -> " + next.Url + " from " + next.From);
    EXPECT_EQ(headers, responses.at(hop.Url));
    return next.Url.find("login") != Text::npos ? RedirectVerdict::Stop : RedirectVerdict::Follow;
  };
  const Followed stopped = Follow(responses, "http://h.example/t", "GET", loginStops);
  EXPECT_EQ(stopped.Outcome.End, ChainEnd::Stopped);
  EXPECT_THAT(stopped.Asked, ElementsAre("GET http://h.example/t +body", "GET http://h.example/a +body"));
  EXPECT_EQ(stopped.Outcome.Last.Url, "http://h.example/a") << "the login form is never asked for";
  // The second entry is there although that redirect was stopped: the look sees a redirect first,
  // and its verdict then decides whether the request is made.
  EXPECT_THAT(looked, ElementsAre("http://h.example/t -> http://h.example/a from http://h.example/t",
                                  "http://h.example/a -> http://h.example/member.php?mod=logging&action=login from "
                                  "http://h.example/a"));

  // A redirect the caller answers is the answer, and no redirect too many at the limit.
  const RedirectLook answersTheLast = [](const Hop& hop, const Text&, const Hop&) {
    // In a chain from /c/11 this holds at /c/1, reached after ten redirects. The verdict has to be
    // asked for before the limit is applied, or the outcome would be too many redirects.
    return hop.Redirects == kMaxRedirectHops ? RedirectVerdict::Answer : RedirectVerdict::Follow;
  };
  const Followed answered = Follow(Chain(kMaxRedirectHops + 1), "http://h.example/c/11", "GET", answersTheLast);
  EXPECT_EQ(answered.Outcome.End, ChainEnd::Answered);
  EXPECT_EQ(answered.Asked.size(), 11u);
  EXPECT_EQ(answered.Outcome.Last.Url, "http://h.example/c/1");
}

TEST(RedirectFollower, AHopThatEndsTheChainIsNotLookedAt) {
  int requests = 0;
  bool looked = false;
  const ChainOutcome outcome = FollowRedirects(
      {.Url = "http://h.example/t", .Verb = "GET"},
      [&](const Hop&) {
        ++requests;
        // The headers hold a redirect that would otherwise be followed, so a single request shows
        // that the requester's word to end comes before any Location.
        return HopResponse{.Ends = true, .Headers = Redirect(302, "/a")};
      },
      [&](const Hop&, const Text&, const Hop&) {
        looked = true;
        return RedirectVerdict::Follow;
      });
  EXPECT_EQ(outcome.End, ChainEnd::Answered);
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(looked);
}

// The caller keeps the cookies each hop's response sets for that hop's host and sends each
// hop only its own host's: the follower shows it every hop's address and answer.
TEST(RedirectFollower, CookiesAreTakenPerHopForThatHopsHost) {
  const Responses responses = {
      {"http://a.example/t", Redirect(302, "http://b.example/x", "Set-Cookie: a=1\r\n")},
      {"http://b.example/x", Redirect(302, "http://a.example/next", "Set-Cookie: b=2\r\n")},
  };
  std::map<Text, Text> jar;  // by host
  std::vector<std::string> sent;
  const HopRequester request = [&](const Hop& hop) {
    // The jar's key is taken from the whole address and must come out the same for every path of a
    // host, or the cookie set at /t would not be found at /next.
    const Text host = OriginOf(hop.Url);
    // The cookie is read before this hop's response is, so a hop never sends what its own answer
    // sets. For a host not seen before, the lookup adds an empty entry, and the line ends after
    // "Cookie: ".
    sent.push_back(hop.Url + " Cookie: " + jar[host]);
    const auto found = responses.find(hop.Url);
    const Text headers = found != responses.end() ? found->second : Text("HTTP/1.1 200 OK\r\n\r\n");
    if (const std::size_t set = headers.find("Set-Cookie: "); set != Text::npos) {
      // 12 is the length of "Set-Cookie: ", and the value runs up to the line's end, "a=1" being
      // three characters. A later cookie of the same host would replace the earlier one.
      jar[host] = headers.substr(set + 12, headers.find("\r\n", set) - set - 12);
    }
    return HopResponse{.Ends = false, .Headers = headers};
  };
  const ChainOutcome outcome = FollowRedirects({.Url = "http://a.example/t", .Verb = "GET"}, request);
  EXPECT_EQ(outcome.End, ChainEnd::Answered);
  // Back at the first host, the third request carries a=1 and not the b=2 set just before it.
  EXPECT_THAT(sent, ElementsAre("http://a.example/t Cookie: ", "http://b.example/x Cookie: ",
                                "http://a.example/next Cookie: a=1"));
  EXPECT_EQ(jar[OriginOf("http://b.example/")], "b=2");
}

}  // namespace
}  // namespace velthorn
