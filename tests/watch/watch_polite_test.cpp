// velthorn-cli watch asking a local forum that behaves as real ones do: a least delay between
// requests to one forum, a forum's 429 or 503 with Retry-After, compressed pages, validators
// and 304, the agent, header lines and proxies of watch's requests, kept connections, and a
// thread with nothing new costing one request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http/web_request.h"
#include "support/cli_process.h"
#include "watch/watch_fixture.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A variable of the environment set for the runs of one test, as it was afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

class WatchPolite : public WatchFixture {
 protected:
  CliResult Watch(const std::vector<std::string>& urls, const std::string& stateFile,
                  std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv"};
    if (!stateFile.empty()) arguments.insert(arguments.end(), {"--state", stateFile});
    for (const std::string& url : urls) arguments.insert(arguments.end(), {"--url", url});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }

  // The requests for the pages of thread `id` since the log was last read, in arrival order.
  std::vector<nlohmann::json> LoggedRequests(int id) {
    const nlohmann::json log = nlohmann::json::parse(velthorn::WebRequest(server_.HttpUrl("/watch/log")));
    std::vector<nlohmann::json> requests;
    for (const nlohmann::json& entry : log) {
      if (entry["thread"] == id) requests.push_back(entry);
    }
    return requests;
  }

  // The connections the forum's port accepted since they were last counted.
  int Connections() {
    const nlohmann::json counts =
        nlohmann::json::parse(velthorn::WebRequest(server_.HttpUrl("/watch/connections?reset=1")));
    const std::string port = std::to_string(server_.HttpPort());
    // The request that asks for the count came on a connection of its own.
    return counts.contains(port) ? counts[port].get<int>() - 1 : 0;
  }

  void ForgetLog() { velthorn::WebRequest(server_.HttpUrl("/watch/log?reset=1")); }

  // The state file with the thread's wait over: as a later run would find it.
  static void EndTheWait(const std::string& stateFile, const std::string& address) {
    nlohmann::json state = nlohmann::json::parse(FileContent(stateFile));
    state["threads"][address]["retryAt"] = 1;
    std::ofstream(stateFile, std::ios::binary | std::ios::trunc) << state.dump();
  }
};

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Every request to one forum starts at least --delay after the one before, whichever of its
// threads asks, --per-host notwithstanding.
TEST_F(WatchPolite, RequestsToOneForumAreAtLeastTheDelayApart) {
  SetThread(701, "pages=2&posts=1");
  SetThread(702, "pages=3&posts=1");
  ForgetLog();
  const CliResult run = Watch({ThreadUrl(701), ThreadUrl(702)}, "", {"--delay", "0.4", "--per-host", "4"});
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  const nlohmann::json log = nlohmann::json::parse(velthorn::WebRequest(server_.HttpUrl("/watch/log")));
  ASSERT_EQ(log.size(), 4u) << log.dump();
  for (std::size_t index = 1; index < log.size(); ++index) {
    // Measured where they arrive: a request sent on time may come a little early or late.
    EXPECT_GE(log[index]["at"].get<double>() - log[index - 1]["at"].get<double>(), 0.38) << log.dump();
  }
}

// A forum's 429 or 503 defers the thread, quietly, until the time its Retry-After names (a
// number of seconds or a date), kept in the state: the next run does not ask before it. Once
// the time has passed, the thread is asked again; the same answer then is a failure, and the
// wait doubles.
TEST_F(WatchPolite, AForumThatAsksToWaitIsLeftAloneUntilTheTimeItNamed) {
  struct Case {
    int Thread;
    std::string Limit;
    std::string Status;
    std::string Wait;  // as the warning says it: a date is a whole second, counted from now
  };
  const Case cases[] = {{703, "limit=429&retry=120", "HTTP 429", "not asked again for 120 seconds"},
                        {704, "limit=503&retry=120&retry_date=1", "HTTP 503", "not asked again for 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Limit);
    SetThread(c.Thread, "pages=2&posts=2&" + c.Limit);
    const std::string state = FreshPath("limited-" + std::to_string(c.Thread) + ".json");
    const std::string alerts = FreshPath("alerts-" + std::to_string(c.Thread) + ".txt");
    const std::vector<std::string> failures{"--notify-failure", "cat >> " + alerts, "--failures", "1"};
    const CliResult limited = Watch({ThreadUrl(c.Thread)}, state, failures);
    EXPECT_EQ(limited.ExitStatus, 3) << limited.Err;
    EXPECT_EQ(limited.Out, "");
    EXPECT_THAT(limited.Err, AllOf(HasSubstr("thread 1: warning: the forum answered " + c.Status),
                                   HasSubstr(c.Wait)));
    EXPECT_EQ(FileContent(alerts), "") << "a thread that waits is no failure";
    const nlohmann::json entry = StateEntry(state, ThreadUrl(c.Thread));
    ASSERT_FALSE(entry.is_null());
    EXPECT_NEAR(entry["retryAt"].get<long long>(), Now() + 120, 5);

    const CliResult waiting = Watch({ThreadUrl(c.Thread)}, state, failures);
    EXPECT_EQ(waiting.ExitStatus, 3) << waiting.Err;
    EXPECT_EQ(waiting.Out + waiting.Err, "");
    EXPECT_EQ(Requests(c.Thread), 1) << "the second run did not ask before the time";

    EndTheWait(state, ThreadUrl(c.Thread));
    const CliResult again = Watch({ThreadUrl(c.Thread)}, state, failures);
    EXPECT_EQ(again.ExitStatus, 1);
    EXPECT_THAT(again.Err, HasSubstr(c.Status + " (asked to wait) again after the wait"));
    EXPECT_THAT(FileContent(alerts), HasSubstr("\"state\":\"failing\""));
    EXPECT_NEAR(StateEntry(state, ThreadUrl(c.Thread))["retryAt"].get<long long>(), Now() + 240, 5) << "doubled";
  }
}

// Once the forum lets it in again, the thread's posts come as any others, and its wait is over.
TEST_F(WatchPolite, AThreadWhoseWaitIsOverIsReadAsBefore) {
  SetThread(705, "pages=2&posts=2&limit=429&retry=5&limited=1");
  const std::string state = FreshPath("waited.json");
  ASSERT_EQ(Watch({ThreadUrl(705)}, state).ExitStatus, 3);
  EndTheWait(state, ThreadUrl(705));
  const CliResult read = Watch({ThreadUrl(705)}, state);
  EXPECT_EQ(read.ExitStatus, 0) << read.Err;
  EXPECT_EQ(read.Out, PostLine(1, 705, 2, 0) + PostLine(1, 705, 2, 1));
  const nlohmann::json entry = StateEntry(state, ThreadUrl(705));
  EXPECT_FALSE(entry.contains("retryAt")) << entry.dump();
  EXPECT_FALSE(entry.contains("limitedRounds")) << entry.dump();
}

// Once one thread's forum asks to wait, its other threads are not asked in that round either.
TEST_F(WatchPolite, TheOtherThreadsOfAForumThatAskedToWaitAreNotAsked) {
  SetThread(706, "pages=1&posts=1&limit=429&retry=60");
  SetThread(707, "pages=1&posts=1");
  const std::string state = FreshPath("forum-waits.json");
  const CliResult run = Watch({ThreadUrl(706), ThreadUrl(707)}, state, {"--per-host", "1"});
  EXPECT_EQ(run.ExitStatus, 3) << run.Err;
  EXPECT_EQ(Requests(707), 0);
  EXPECT_NEAR(StateEntry(state, ThreadUrl(707))["retryAt"].get<long long>(), Now() + 60, 5);
}

// watch asks for compressed pages and reads them decoded, whichever coding the forum uses.
TEST_F(WatchPolite, CompressedPagesAreRead) {
  int thread = 710;
  for (const std::string coding : {"gzip", "deflate", "raw-deflate", "always-gzip"}) {
    SCOPED_TRACE(coding);
    SetThread(++thread, "pages=2&posts=2&encode=" + coding);
    ForgetLog();
    const CliResult run = Watch({ThreadUrl(thread)}, "");
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, PostLine(1, thread, 2, 0) + PostLine(1, thread, 2, 1));
    for (const nlohmann::json& request : LoggedRequests(thread)) {
      EXPECT_THAT(request.value("Accept-Encoding", ""), AllOf(HasSubstr("gzip"), HasSubstr("deflate"), Not(HasSubstr("gbk"))));
    }
  }
}

// A gzip body that decodes to 1 GiB ends at the body bound, which the message names.
TEST_F(WatchPolite, ACompressionBombEndsAtTheBodyBound) {
  const std::string bomb = server_.HttpUrl("/watch/bomb?size=1073741824");
  const CliResult run = Watch({bomb}, "");
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_THAT(run.Err, AllOf(HasSubstr("thread 1: first page " + bomb), HasSubstr("256 MiB")));
  EXPECT_EQ(run.Out, "");
}

// A page's ETag and Last-Modified are kept in the state and asked with; a 304 is nothing new,
// quietly. Each validator alone does it too.
TEST_F(WatchPolite, AnUnchangedPageIsAskedForConditionallyAndIsNothingNew) {
  SetThread(720, "pages=2&posts=2&validators=1");
  const std::string state = FreshPath("validators.json");
  ASSERT_EQ(Watch({ThreadUrl(720)}, state).ExitStatus, 0);
  const nlohmann::json entry = StateEntry(state, ThreadUrl(720));
  ASSERT_TRUE(entry.contains("etag")) << entry.dump();
  ASSERT_TRUE(entry.contains("lastModified")) << entry.dump();

  ForgetLog();
  const CliResult unchanged = Watch({ThreadUrl(720)}, state);
  EXPECT_EQ(unchanged.ExitStatus, 3) << unchanged.Err;
  EXPECT_EQ(unchanged.Out + unchanged.Err, "");
  const std::vector<nlohmann::json> asked = LoggedRequests(720);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back()["page"], 2);
  EXPECT_EQ(asked.back()["If-None-Match"], entry["etag"]);
  EXPECT_EQ(asked.back()["If-Modified-Since"], entry["lastModified"]);
  // The entry is as it was but for the time of its last round.
  nlohmann::json after = StateEntry(state, ThreadUrl(720));
  nlohmann::json before = entry;
  EXPECT_GE(after["lastRound"], before["lastRound"]);
  after.erase("lastRound");
  before.erase("lastRound");
  EXPECT_EQ(after, before);

  // A post more: the page changed, its new post is reported.
  SetThread(720, "pages=2&posts=3&validators=1");
  const CliResult grown = Watch({ThreadUrl(720)}, state);
  EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
  EXPECT_EQ(grown.Out, PostLine(1, 720, 2, 2));
}

// With a state that knows the last page, and a forum whose pages show the pager, a round asks
// that page first: nothing new costs one request; a new post or page costs no first page.
TEST_F(WatchPolite, AThreadWithNothingNewCostsOneRequest) {
  int thread = 730;
  for (const std::string validators : {"", "&validators=1"}) {
    SCOPED_TRACE(validators);
    const int id = ++thread;
    SetThread(id, "pages=2&posts=2&pager_everywhere=1" + validators);
    const std::string state = FreshPath("one-request-" + std::to_string(id) + ".json");
    ASSERT_EQ(Watch({ThreadUrl(id)}, state).ExitStatus, 0);
    SetThread(id, "pages=2&posts=2&pager_everywhere=1" + validators);

    const CliResult nothingNew = Watch({ThreadUrl(id)}, state);
    EXPECT_EQ(nothingNew.ExitStatus, 3) << nothingNew.Err;
    EXPECT_EQ(nothingNew.Out + nothingNew.Err, "");
    EXPECT_EQ(Requests(id), 1);

    SetThread(id, "pages=2&posts=3&pager_everywhere=1" + validators);
    const CliResult onePost = Watch({ThreadUrl(id)}, state);
    EXPECT_EQ(onePost.Out, PostLine(1, id, 2, 2)) << onePost.Err;
    EXPECT_EQ(Requests(id), 1);

    SetThread(id, "pages=3&posts=1&pager_everywhere=1" + validators);
    const CliResult newPage = Watch({ThreadUrl(id)}, state);
    EXPECT_EQ(newPage.Out, PostLine(1, id, 2, 3) + PostLine(1, id, 3, 0)) << newPage.Err;
    EXPECT_EQ(Requests(id), 2) << "the last page known, then the new one";
    EXPECT_EQ(StateEntry(state, ThreadUrl(id))["lastPage"], 3);
  }
}

// A last page that is gone sends the round back to the first page.
TEST_F(WatchPolite, ALastPageThatIsGoneIsFoundAgainFromTheFirstPage) {
  SetThread(740, "pages=3&posts=2&pager_everywhere=1");
  const std::string state = FreshPath("gone.json");
  ASSERT_EQ(Watch({ThreadUrl(740)}, state).ExitStatus, 0);
  SetThread(740, "pages=2&posts=3&pager_everywhere=1");
  const CliResult shrunk = Watch({ThreadUrl(740)}, state);
  EXPECT_NE(shrunk.ExitStatus, 1) << shrunk.Err;
  EXPECT_EQ(shrunk.Err, "");
  EXPECT_EQ(StateEntry(state, ThreadUrl(740))["lastPage"], 2);
}

// Every request of watch goes out with one header set: a browser-like agent naming velthorn
// (or the one given), the header lines given (from the option and the file), and none of the
// window's lines.
TEST_F(WatchPolite, EveryRequestCarriesOneHeaderSetOfWatchsOwn) {
  SetThread(750, "pages=2&posts=1");
  ForgetLog();
  ASSERT_EQ(Watch({ThreadUrl(750)}, "").ExitStatus, 0);
  const std::vector<nlohmann::json> plain = LoggedRequests(750);
  ASSERT_EQ(plain.size(), 2u);
  for (const nlohmann::json& request : plain) {
    EXPECT_THAT(request["User-Agent"].get<std::string>(), AllOf(StartsWith("Mozilla/5.0 ("), HasSubstr("velthorn/"),
                                                                Not(HasSubstr("MSIE"))));
    for (const char* name : {"User-Agent", "Accept", "Accept-Encoding", "Accept-Language"}) {
      EXPECT_EQ(request[name], plain.front()[name]) << name << " differs from the first page's";
    }
  }

  const std::string file = WriteTemporaryFile("headers-750.txt", "X-From-File: 1\r\nAccept-Language: de\n");
  ForgetLog();
  const CliResult given = Watch({ThreadUrl(750)}, "", {"--user-agent", "Watcher/2.0", "--header", "X-Given: yes",
                                                       "--header", "X-Again: 2", "--headers-file", file});
  ASSERT_EQ(given.ExitStatus, 0) << given.Err;
  for (const nlohmann::json& request : LoggedRequests(750)) {
    EXPECT_EQ(request["User-Agent"], "Watcher/2.0");
    EXPECT_EQ(request["X-Given"], "yes");
    EXPECT_EQ(request["X-Again"], "2");
    EXPECT_EQ(request["X-From-File"], "1");
    EXPECT_EQ(request["Accept-Language"], "de") << "a line given replaces the default one";
  }
}

TEST_F(WatchPolite, OptionsOfHowWatchAsksAreChecked) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Said;
  };
  const Case cases[] = {
      {{"--proxy", "socks5://127.0.0.1:1080"}, "only http:// proxies are supported"},
      {{"--proxy", "https://127.0.0.1:1080"}, "only http:// proxies are supported"},
      {{"--proxy", "http://user:secret@127.0.0.1:1080"}, "--proxy holds a password"},
      {{"--proxy", "http://127.0.0.1:1080/path"}, "its host and port alone"},
      {{"--proxy-password-file", "x"}, "--proxy-password-file needs --proxy"},
      {{"--header", "no colon"}, "is no header line"},
      {{"--delay", "-1"}, "--delay"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"watch", "--url", ThreadUrl(751)};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const CliResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 2) << c.Said;
    EXPECT_THAT(run.Err, HasSubstr(c.Said));
    EXPECT_EQ(run.Err.find("secret"), std::string::npos) << "a password is never repeated";
  }
}

// watch's requests go through --proxy, else the environment's http_proxy; a host that no_proxy
// names goes straight. A proxy's password comes from a file or the environment.
TEST_F(WatchPolite, RequestsGoThroughTheProxyGivenOrTheEnvironmentsButNoProxysHosts) {
  SetThread(760, "pages=2&posts=1");
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server_.ProxyPort());
  const std::string authProxy = "http://proxyuser@127.0.0.1:" + std::to_string(server_.AuthProxyPort());
  const std::string passwordFile = WriteTemporaryFile("proxy-password.txt", "proxypass\n");
  struct Case {
    std::string Name;
    std::vector<std::string> Arguments;
    std::vector<std::pair<const char*, std::string>> Environment;
    bool Proxied;
  };
  const Case cases[] = {
      {"--proxy", {"--proxy", proxy}, {}, true},
      {"http_proxy", {}, {{"http_proxy", proxy}}, true},
      {"no_proxy", {}, {{"http_proxy", proxy}, {"no_proxy", "example.org, 127.0.0.1"}}, false},
      {"no_proxy over --proxy", {"--proxy", proxy}, {{"no_proxy", "*"}}, false},
      {"the password from a file", {"--proxy", authProxy, "--proxy-password-file", passwordFile}, {}, true},
      {"the password from the environment", {"--proxy", authProxy}, {{"VELTHORN_PROXY_PASSWORD", "proxypass"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<ScopedVariable>> variables;
    for (const auto& [name, value] : c.Environment) variables.push_back(std::make_unique<ScopedVariable>(name, value));
    ForgetLog();
    const CliResult run = Watch({ThreadUrl(760)}, "", c.Arguments);
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, PostLine(1, 760, 2, 0));
    const std::vector<nlohmann::json> asked = LoggedRequests(760);
    ASSERT_EQ(asked.size(), 2u);
    for (const nlohmann::json& request : asked) EXPECT_EQ(request.contains("Via"), c.Proxied) << request.dump();
  }
}

// A watch list's thread may ask in its own way: its own agent, its own proxy, its own delay.
TEST_F(WatchPolite, AWatchListsThreadAsksInItsOwnWay) {
  SetThread(770, "pages=2&posts=1");
  SetThread(771, "pages=2&posts=1");
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server_.ProxyPort());
  const std::string list = WriteTemporaryFile("polite-list.ini", "[own]\nurl = " + ThreadUrl(770) +
                                                                      "\nuser-agent = Own/1.0\nproxy = " + proxy +
                                                                      "\ndelay = 0.3\n[plain]\nurl = " + ThreadUrl(771) +
                                                                      "\n");
  ForgetLog();
  const CliResult run = RunCli({"watch", "--format", "tsv", "--watch-list", list, "--user-agent", "Watch/2.0"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  const std::vector<nlohmann::json> own = LoggedRequests(770);
  ASSERT_EQ(own.size(), 2u);
  for (const nlohmann::json& request : own) {
    EXPECT_EQ(request["User-Agent"], "Own/1.0");
    EXPECT_TRUE(request.contains("Via")) << request.dump();
  }
  EXPECT_GE(own[1]["at"].get<double>() - own[0]["at"].get<double>(), 0.28);
  for (const nlohmann::json& request : LoggedRequests(771)) {
    EXPECT_EQ(request["User-Agent"], "Watch/2.0");
    EXPECT_FALSE(request.contains("Via")) << request.dump();
  }
}

// Requests to one forum reuse their connections: 40 threads, at most --per-host connections
// at once, each kept for the next request.
TEST_F(WatchPolite, FortyThreadsOfOneForumUseAFewConnections) {
  std::vector<std::string> urls;
  for (int id = 800; id < 840; ++id) {
    SetThread(id, "pages=2&posts=1");
    urls.push_back(ThreadUrl(id));
  }
  Connections();
  const CliResult run = Watch(urls, "", {"--per-host", "4"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_LE(Connections(), 8);
}

}  // namespace
