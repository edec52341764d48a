// The watch list's file: threads with their own keys in the file's order, paths taken from
// the file's folder, and every mistake refused with the file and the line named.
#include "watch/watch_list.h"

#include <gtest/gtest.h>

namespace velthorn::watch {
namespace {

std::optional<std::vector<WatchListThread>> Parse(const std::string& text, std::string& problem) {
  return ParseWatchList(text, "list.ini", std::filesystem::path("/home/u/lists"), problem);
}

TEST(WatchList, ReadsEachThreadWithItsOwnKeysInTheFilesOrder) {
  const std::string text =
      "\xEF\xBB\xBF; the threads I follow\n"
      "[修炼]\n"
      "url = http://a.example/t-1.html\n"
      "layout = discuz\n"
      "author = 小明\n"
      "\n"
      "# another forum\r\n"
      "[news]\r\n"
      "  url=http://b.example/n-1  \r\n"
      "layout = layouts/b.ini\r\n"
      "cookies-file = /etc/velthorn/cookies.txt\r\n"
      "grep = 更新|update\r\n"
      "[plain]\n"
      "url = http://c.example/p-1\n"
      "cookies-file = c.txt\n"
      "every = 3600\n"
      "delay = 2.5\n"
      "user-agent = MyReader/1.0 (+mail)\n"
      "proxy = http://me@proxy.example:3128\n";
  std::string problem;
  const auto threads = Parse(text, problem);
  ASSERT_TRUE(threads) << problem;
  ASSERT_EQ(threads->size(), 3U);
  const WatchListThread& first = (*threads)[0];
  EXPECT_EQ(first.Name, "修炼");
  EXPECT_EQ(first.Line, 2);
  EXPECT_EQ(first.Url, "http://a.example/t-1.html");
  EXPECT_EQ(first.Layout, "discuz");  // a built-in layout stays a name
  EXPECT_EQ(first.Authors, std::vector<std::string>{"小明"});
  EXPECT_FALSE(first.CookiesFile);
  EXPECT_FALSE(first.Grep);
  const WatchListThread& second = (*threads)[1];
  EXPECT_EQ(second.Name, "news");
  EXPECT_EQ(second.Url, "http://b.example/n-1");
  EXPECT_EQ(second.Layout, (std::filesystem::path("/home/u/lists") / "layouts/b.ini").string());
  EXPECT_EQ(second.CookiesFile, "/etc/velthorn/cookies.txt");
  EXPECT_EQ(second.Grep, "更新|update");
  EXPECT_EQ((*threads)[2].CookiesFile, (std::filesystem::path("/home/u/lists") / "c.txt").string());
  EXPECT_FALSE((*threads)[2].Layout);
  EXPECT_EQ((*threads)[2].EverySeconds, 3600);
  EXPECT_FALSE(first.EverySeconds);
  // How the third thread's requests ask, in place of the command line's.
  EXPECT_EQ((*threads)[2].DelaySeconds, 2.5);
  EXPECT_EQ((*threads)[2].UserAgent, "MyReader/1.0 (+mail)");
  EXPECT_EQ((*threads)[2].Proxy, "http://me@proxy.example:3128");
  EXPECT_FALSE(first.DelaySeconds || first.UserAgent || first.Proxy);
}

TEST(WatchList, RefusesEveryMistakeNamingTheFileAndTheLine) {
  struct Case {
    const char* Text;
    const char* Problem;
  };
  const Case cases[] = {
      {"[a]\nurl = http://x/1\n[b]\nurl = http://y/1\n[a]\nurl = http://z/1\n",
       "list.ini:5: the thread [a] is named twice (first on line 1)"},
      {"[a]\nurl = http://x/1\nlayout = discuz\nlayout = phpbb\n", "list.ini:4: layout is given twice in [a]"},
      {"[a]\nurl = http://x/1\ncolour = red\n",
       "list.ini:3: unknown key colour (a thread takes url, layout, cookies-file, author, grep, every, delay, "
       "user-agent, proxy)"},
      {"url = http://x/1\n[a]\n", "list.ini:1: url stands before the first [thread]"},
      {"[a]\nlayout = discuz\n[b]\nurl = http://y/1\n", "list.ini:1: the thread [a] has no url"},
      {"[a]\nurl http://x/1\n", "list.ini:2: neither a [thread] nor a key = value"},
      {"[]\nurl = http://x/1\n", "list.ini:1: a thread needs a name between [ and ]"},
      {"[a]\nurl =\n", "list.ini:2: url needs a value"},
      {"[a]\nurl = ftp://x/1\n", "list.ini:2: url: the address 'ftp://x/1' has the scheme 'ftp'"},
      {"[a]\nurl = http://x/1\ngrep = (\n", "list.ini:3: grep: "},
      {"[a]\nurl = http://x/1\nevery = 5m\n", "list.ini:3: every: a whole number of seconds, at least 1"},
      {"[a]\nurl = http://x/1\ndelay = -1\n", "list.ini:3: delay: a number of seconds from 0 to 3600"},
      {"[a]\nurl = http://x/1\ndelay = 1s\n", "list.ini:3: delay: a number of seconds from 0 to 3600"},
      {"[a]\nurl = http://x/1\nproxy = socks5://p:1080\n", "list.ini:3: proxy: only http:// proxies are supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string problem;
    EXPECT_FALSE(Parse(c.Text, problem));
    EXPECT_EQ(problem.substr(0, std::string(c.Problem).size()), c.Problem);
  }
}

TEST(WatchList, AnEmptyListHasNoThreads) {
  std::string problem;
  const auto threads = Parse("; nothing yet\n\n", problem);
  ASSERT_TRUE(threads) << problem;
  EXPECT_TRUE(threads->empty());
}

TEST(WatchList, AThreadAddedOrRemovedLeavesEveryOtherLineAsItStands) {
  const std::string text =
      "; my threads\n[a]\nurl = http://x/t-1.html\n; b follows\n\n[b]\n# its own\nurl = http://y/t-1.html\n"
      "layout = discuz\n\n; the end\n";
  std::string problem;
  const auto added = WithThreadAdded(text, "list.ini", "新的", "http://z/t-1.html", "phpbb", problem);
  ASSERT_TRUE(added) << problem;
  EXPECT_EQ(*added, text + "\n[新的]\nurl = http://z/t-1.html\nlayout = phpbb\n");
  const auto withoutA = WithoutThread(*added, "list.ini", "a", problem);
  ASSERT_TRUE(withoutA) << problem;
  EXPECT_EQ(withoutA->substr(0, 40), "; my threads\n; b follows\n\n[b]\n# its own\n");
  const auto withoutB = WithoutThread(text, "list.ini", "b", problem);
  ASSERT_TRUE(withoutB) << problem;
  EXPECT_EQ(*withoutB, "; my threads\n[a]\nurl = http://x/t-1.html\n; b follows\n\n\n; the end\n");
  EXPECT_EQ(*WithThreadAdded("", "list.ini", "one", "http://z/t-1.html", std::nullopt, problem),
            "[one]\nurl = http://z/t-1.html\n");

  struct Refusal {
    std::string Name;
    std::string Url;
    std::string Problem;
  };
  for (const Refusal& refusal : {Refusal{"a", "http://z/t-1.html", "list.ini holds a thread [a] already"},
                                 Refusal{"x]y", "http://z/t-1.html", "a thread's name cannot be empty"},
                                 Refusal{"c", "z/t-1.html", "the address 'z/t-1.html' has no scheme"}}) {
    EXPECT_FALSE(WithThreadAdded(text, "list.ini", refusal.Name, refusal.Url, std::nullopt, problem));
    EXPECT_EQ(problem.substr(0, refusal.Problem.size()), refusal.Problem);
  }
  EXPECT_FALSE(WithoutThread(text, "list.ini", "c", problem));
  EXPECT_EQ(problem, "list.ini holds no thread [c]");
}

}  // namespace
}  // namespace velthorn::watch
