// velthorn-cli watch against threads of the forum engines people read, as the local forum
// server serves them in each engine's shape (tests/fixtures/engine_forums.py): the layout the
// first page names, its pages by number or by post offset as the thread rolls over onto new
// ones, the layout kept in the state, a members' thread told as a login on every engine, and
// a Discuz! thread shown newest first followed to its newest posts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "http/web_request.h"
#include "support/cli_process.h"
#include "watch/watch_fixture.h"

namespace {

using ::testing::HasSubstr;

// Each engine's first page of thread T, as a reader opens it.
struct Engine {
  const char* Name;
  std::string (*FirstPage)(int thread);
};

const Engine kEngines[] = {
    {"phpbb", [](int t) { return "/phpbb/viewtopic.php?f=2&t=" + std::to_string(t); }},
    {"vbulletin", [](int t) { return "/vbulletin/showthread.php?t=" + std::to_string(t); }},
    {"xenforo", [](int t) { return "/xenforo/threads/a-thread." + std::to_string(t) + "/"; }},
    {"mybb", [](int t) { return "/mybb/showthread.php?tid=" + std::to_string(t); }},
    {"smf", [](int t) { return "/smf/index.php?topic=" + std::to_string(t) + ".0"; }},
    {"discourse", [](int t) { return "/discourse/t/a-thread/" + std::to_string(t) + ".json"; }},
    {"nodebb", [](int t) { return "/nodebb/api/topic/" + std::to_string(t) + "/a-thread"; }},
};

// The number of each post of the tab-separated lines, as its text says it (every post of the
// server's threads names its number: "post 12", "x < 12").
std::vector<int> PostNumbers(const std::string& tsv) {
  static const std::regex kNumber(R"((?:post |Post |x < )(\d+))");
  std::vector<int> numbers;
  for (const std::string& line : Lines(tsv)) {
    std::smatch found;
    numbers.push_back(std::regex_search(line, found, kNumber) ? std::stoi(found[1]) : -1);
  }
  return numbers;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> numbers;
  for (int number = from; number <= to; ++number) numbers.push_back(number);
  return numbers;
}

class WatchEngines : public WatchFixture {
 protected:
  void SetEngineThread(const std::string& engine, int thread, const std::string& settings) {
    ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/" + engine + "/set/" + std::to_string(thread) + "?" + settings)),
              "ok");
  }
  CliResult Watch(const std::string& url, const std::string& stateFile, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", stateFile, "--url", url};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchEngines, EachEnginesThreadIsFollowedOntoItsNewPagesByTheLayoutItsFirstPageNames) {
  int thread = 2101;
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.Name);
    ++thread;
    SetEngineThread(engine.Name, thread, "posts=25&per_page=10");
    const std::string url = server_.HttpUrl(engine.FirstPage(thread));
    const std::string state = FreshPath(std::string("engine-") + engine.Name + ".json");
    const CliResult first = Watch(url, state);
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(PostNumbers(first.Out), Range(21, 25));  // the last page, 3 of 3
    EXPECT_EQ(first.Err, "");
    EXPECT_THAT(FileContent(state), HasSubstr(std::string("\"layout\": \"") + engine.Name + "\""));

    // Onto a new page: the rest of page 3 and page 4, whether pages go by number or by offset.
    SetEngineThread(engine.Name, thread, "posts=37&per_page=10");
    const CliResult grown = Watch(url, state);
    EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
    EXPECT_EQ(PostNumbers(grown.Out), Range(26, 37));
    EXPECT_EQ(Watch(url, state).ExitStatus, 3);
    // Named, the engine's layout reads the same: nothing is new.
    EXPECT_EQ(Watch(url, state, {"--layout", engine.Name}).ExitStatus, 3);
  }
}

TEST_F(WatchEngines, AThreadKeepsTheLayoutItWasReadWithWhateverItsFirstPageLooksLikeLater) {
  SetEngineThread("phpbb", 2201, "posts=12&per_page=10");
  const std::string url = server_.HttpUrl("/phpbb/viewtopic.php?t=2201");
  const std::string state = FreshPath("engine-kept.json");
  ASSERT_EQ(Watch(url, state).ExitStatus, 0);
  ASSERT_THAT(FileContent(state), HasSubstr("\"layout\": \"phpbb\""));
  // A theme without the engine's markers: the page no longer says which engine it is, but the
  // layout the thread was read with still reads it, and knows its posts.
  SetEngineThread("phpbb", 2201, "posts=13&per_page=10&unmarked=1");
  const CliResult later = Watch(url, state);
  EXPECT_EQ(later.ExitStatus, 0) << later.Err;
  EXPECT_EQ(PostNumbers(later.Out), std::vector<int>{13});
  EXPECT_THAT(FileContent(state), HasSubstr("\"layout\": \"phpbb\""));
  // A thread seen for the first time on such a page is the window's, which finds no post.
  const CliResult fresh = Watch(url, FreshPath("engine-fresh.json"));
  EXPECT_EQ(fresh.ExitStatus, 1);
  EXPECT_THAT(fresh.Err, HasSubstr("no built-in layout reads the thread: its first page holds no post of the window's "
                                   "shape, nor the markers of a forum engine"));
}

TEST_F(WatchEngines, AMembersThreadIsToldAsALoginOnEveryEngine) {
  int thread = 2301;
  for (const Engine& engine : kEngines) {
    for (const char* login : {"redirect", "message"}) {
      SCOPED_TRACE(std::string(engine.Name) + ", " + login);
      ++thread;
      SetEngineThread(engine.Name, thread, "posts=5&login=" + std::string(login));
      const std::string url = server_.HttpUrl(engine.FirstPage(thread));
      const CliResult result = Watch(url, FreshPath("login-" + std::to_string(thread) + ".json"),
                                     {"--layout", engine.Name});
      EXPECT_EQ(result.ExitStatus, 1);
      EXPECT_THAT(result.Err, HasSubstr("thread 1: "));
      EXPECT_THAT(result.Err, HasSubstr(std::string(login) == "redirect"
                                            ? "login required: the forum sends the request to its login form"
                                            : "login required: the page says"));
      EXPECT_THAT(result.Err, HasSubstr("--cookies-file"));
    }
  }
}

TEST_F(WatchEngines, ADiscuzThreadShownNewestFirstIsFollowedToItsNewestPosts) {
  for (const char* layout : {"discuz", "auto"}) {
    SCOPED_TRACE(layout);
    const int thread = std::string(layout) == "auto" ? 2402 : 2401;
    ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/" + std::to_string(thread) +
                                                   "?pages=3&posts=5&order=newest")),
              "ok");
    const std::string url = server_.HttpUrl("/discuz/thread-" + std::to_string(thread) + "-1-1.html");
    const std::string state = FreshPath("newest-" + std::to_string(thread) + ".json");
    const CliResult first = Watch(url, state, {"--layout", layout});
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(Floors(first.Out), FloorRange(21, 25));  // the newest, not the oldest replies
    ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/" + std::to_string(thread) +
                                                   "?pages=4&posts=2&order=newest")),
              "ok");
    const CliResult grown = Watch(url, state, {"--layout", layout});
    EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
    EXPECT_EQ(Floors(grown.Out), FloorRange(26, 32));
    EXPECT_EQ(Watch(url, state, {"--layout", layout}).ExitStatus, 3);
  }
}

TEST_F(WatchEngines, TheDiscuzMobileInterfaceIsAnotherAddressOfTheSameThread) {
  ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/2501?pages=2&posts=3&charset=utf-8")), "ok");
  const std::string url = server_.HttpUrl("/discuz/api/mobile/index.php?version=4&module=viewthread&tid=2501");
  const std::string state = FreshPath("mobile-2501.json");
  const CliResult first = Watch(url, state, {"--layout", "discuz"});
  EXPECT_EQ(first.ExitStatus, 0) << first.Err;
  // Its floors are numbers ("number"), its last page that of 13 posts at 10 a page.
  EXPECT_EQ(Floors(first.Out), (std::vector<std::string>{"11", "12", "13"}));
  ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/2501?pages=3&posts=1&charset=utf-8")), "ok");
  const CliResult grown = Watch(url, state, {"--layout", "discuz"});
  EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
  EXPECT_EQ(Floors(grown.Out), (std::vector<std::string>{"14", "15", "16", "17", "18", "19", "20", "21"}));
}

}  // namespace
