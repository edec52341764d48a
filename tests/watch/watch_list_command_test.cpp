// velthorn-cli watch over a watch list: named threads with layouts, authors and patterns of
// their own in one run, sixty of them, names in every format, the default list found in the
// user's configuration folder, mistakes refused with file and line, and runs with nothing
// new that print nothing at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "http/web_request.h"
#include "support/cli_process.h"
#include "support/scratch_path.h"
#include "watch/watch_fixture.h"
#include "watch/watch_process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Post `index` of page `page` of watched thread `id` as a tab-separated line under `name`.
std::string NamedLine(const std::string& name, int id, int page, int index) {
  const std::string line = PostLine(1, id, page, index);
  return name + line.substr(line.find('\t'));
}

// How many tab-separated lines each first field has.
std::map<std::string, int> LinesByThread(const std::string& tsv) {
  std::map<std::string, int> counts;
  for (const std::string& line : Lines(tsv)) ++counts[line.substr(0, line.find('\t'))];
  return counts;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class WatchList : public WatchFixture {
 protected:
  std::string List(const std::string& name, const std::string& text) {
    const std::string path = FreshPath(name);
    WriteFile(path, text);
    return path;
  }
  void SetEngineThread(const std::string& engine, int thread, const std::string& settings) {
    ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/" + engine + "/set/" + std::to_string(thread) + "?" + settings)),
              "ok");
  }
};

TEST_F(WatchList, ThreeThreadsWithLayoutsAndFiltersOfTheirOwnAreWatchedInOneRunByName) {
  SetThread(711, "pages=2&posts=3");
  SetThread(712, "pages=1&posts=4");
  ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/951?pages=3&posts=2")), "ok");
  SetEngineThread("phpbb", 961, "posts=5&per_page=10");
  const std::string list = List("three.ini",
                                "; my threads\n"
                                "[修炼]\nurl = " + ThreadUrl(711) + "\n\n"
                                "[discuz board]\nurl = " + server_.HttpUrl("/discuz/thread-951-1-1.html") +
                                    "\nlayout = discuz\n"
                                "[php]\nurl = " + server_.HttpUrl("/phpbb/viewtopic.php?f=2&t=961") +
                                    "\nlayout = phpbb\n"
                                "[only one]\nurl = " + ThreadUrl(712) + "\nauthor = 王思源\n");
  const CliResult tsv = RunCli({"watch", "--watch-list", list, "--format", "tsv"});
  ASSERT_EQ(tsv.ExitStatus, 0) << tsv.Err;
  EXPECT_EQ(tsv.Err, "");
  const std::map<std::string, int> expected{{"修炼", 3}, {"discuz board", 2}, {"php", 5}, {"only one", 1}};
  EXPECT_EQ(LinesByThread(tsv.Out), expected);
  EXPECT_THAT(tsv.Out, HasSubstr(NamedLine("修炼", 711, 2, 0)));
  // Only the author's post of thread 712 (the posters go round: 712 + 1 + 0 gives 王思源).
  EXPECT_THAT(tsv.Out, HasSubstr(NamedLine("only one", 712, 1, 0)));

  const CliResult json = RunCli({"watch", "--watch-list", list, "--json"});
  ASSERT_EQ(json.ExitStatus, 0) << json.Err;
  const nlohmann::json document =
      InGivenOrder(nlohmann::json::parse(json.Out), {"修炼", "discuz board", "php", "only one"});
  std::vector<std::string> names;
  for (const nlohmann::json& thread : document["threads"]) names.push_back(thread["thread"].get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{"修炼", "discuz board", "php", "only one"}));
  // Each thread under its own layout's column names, each post with its id, page and address.
  EXPECT_EQ(document["threads"][0]["columns"], nlohmann::json({"经脉", "Kestal", "Vombri", "发 帖 时 间"}));
  EXPECT_EQ(document["threads"][1]["columns"], nlohmann::json({"floor", "author", "text", "time"}));
  const nlohmann::json& post = document["threads"][0]["posts"][0];
  EXPECT_EQ(post["id"], "post_711_2_0");
  EXPECT_EQ(post["page"], 2);
  EXPECT_EQ(post["address"], PageUrl(711, 2));
  EXPECT_EQ(document["threads"][1]["posts"][0]["page"], 3);

  const CliResult table = RunCli({"watch", "--watch-list", list});
  EXPECT_THAT(table.Out, HasSubstr("thread 修炼: " + PageUrl(711, 2) + "\n  经脉 "));
  EXPECT_THAT(table.Out, HasSubstr("thread discuz board: " + server_.HttpUrl("/discuz/thread-951-3-1.html") +
                                   "\n  floor  author"));
}

TEST_F(WatchList, SixtyThreadsAreWatchedInOneRun) {
  std::string text;
  for (int id = 721; id < 781; ++id) {
    SetThread(id, "pages=1&posts=2");
    text += "[t" + std::to_string(id) + "]\nurl = " + ThreadUrl(id) + "\n";
  }
  const CliResult result = RunCli({"watch", "--watch-list", List("sixty.ini", text), "--format", "tsv"});
  ASSERT_EQ(result.ExitStatus, 0) << result.Err;
  const std::map<std::string, int> counts = LinesByThread(result.Out);
  ASSERT_EQ(counts.size(), 60U);
  for (const auto& [name, lines] : counts) EXPECT_EQ(lines, 2) << name;
  EXPECT_THAT(result.Out, HasSubstr(NamedLine("t780", 780, 1, 1)));
}

TEST_F(WatchList, TheUsersOwnListIsTheDefaultAndAnyThreadsGivenWinOverIt) {
  SetThread(782, "pages=1&posts=1");
  const std::filesystem::path home = velthorn::testing::ScratchPath(u8"watch_list_xdg");
  std::filesystem::create_directories(home / "velthorn");
  WriteFile((home / "velthorn" / "watch.ini").string(), "[mine]\nurl = " + ThreadUrl(782) + "\n");
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const CliResult listed = RunCli({"watch", "--format", "tsv"});
  const CliResult given = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(782)});
  ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(home);
  EXPECT_EQ(listed.ExitStatus, 0) << listed.Err;
  EXPECT_EQ(listed.Out, NamedLine("mine", 782, 1, 0));
  EXPECT_EQ(given.Out, PostLine(1, 782, 1, 0));
}

TEST_F(WatchList, AMistakeInTheListIsAnInputErrorNamingFileAndLine) {
  struct Case {
    const char* Text;
    const char* Problem;
  };
  const Case cases[] = {
      {"[a]\nurl = http://127.0.0.1/t-1.html\nlayuot = discuz\n", ":3: unknown key layuot"},
      {"[a]\nurl = http://127.0.0.1/t-1.html\n[a]\nurl = http://127.0.0.1/t-1.html\n",
       ":3: the thread [a] is named twice (first on line 1)"},
      {"[a]\nurl = http://127.0.0.1/t-1.html\nurl = http://127.0.0.1/t-2.html\n", ":3: url is given twice in [a]"},
  };
  for (const Case& c : cases) {
    const std::string list = List("mistake.ini", c.Text);
    const CliResult result = RunCli({"watch", "--watch-list", list});
    EXPECT_EQ(result.ExitStatus, 2) << c.Text;
    EXPECT_THAT(result.Err, StartsWith("velthorn-cli watch: " + list + c.Problem)) << c.Text;
    EXPECT_EQ(result.Out, "");
  }
  const CliResult both = RunCli({"watch", "--watch-list", "a.ini", "--url", "http://127.0.0.1/t-1.html"});
  EXPECT_EQ(both.ExitStatus, 2);
}

// A run with nothing new prints nothing at all: no posts, no warning it gave before (here the
// address without "-1", and the first page without a page marker).
TEST_F(WatchList, ASecondRunWithNothingNewPrintsNothingAtAll) {
  SetThread(783, "pages=2&posts=2");
  SetThread(784, "pages=1&posts=2");
  const std::string list = List("quiet.ini", "[one page]\nurl = " + PageUrl(783, 2) + "\n[numbered]\nurl = " +
                                                 ThreadUrl(784) + "\n");
  for (const std::vector<std::string>& threads :
       {std::vector<std::string>{"--watch-list", list}, std::vector<std::string>{"--url", PageUrl(783, 2)}}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", FreshPath("quiet.json")};
    arguments.insert(arguments.end(), threads.begin(), threads.end());
    const CliResult first = RunCli(arguments);
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_THAT(first.Err, HasSubstr("warning: the address has no \"-1\""));
    const CliResult second = RunCli(arguments);
    EXPECT_EQ(second.ExitStatus, 3) << second.Err;
    EXPECT_EQ(second.Out, "");
    EXPECT_EQ(second.Err, "");
  }
}

// One slow forum holds back no other thread: the fast thread is printed, in every format,
// while the slow thread's server still holds its first page.
TEST_F(WatchList, EachThreadIsPrintedAsSoonAsItIsDone) {
  SetThread(785, "pages=1&posts=1&hold=30");
  SetThread(786, "pages=1&posts=1");
  const std::string list = List("slow.ini", "[slow]\nurl = " + ThreadUrl(785) + "\n[fast]\nurl = " + ThreadUrl(786) + "\n");
  struct Case {
    const char* Format;
    std::string FastOut;
  };
  for (const Case& c : {Case{"tsv", NamedLine("fast", 786, 1, 0)}, Case{"json", "\"thread\": \"fast\""},
                        Case{"table", "thread fast: " + ThreadUrl(786)}}) {
    BackgroundCli watch({"watch", "--watch-list", list, "--format", c.Format});
    ASSERT_TRUE(watch.Started());
    bool printed = false;
    for (int tries = 0; tries < 200 && !printed; ++tries) {
      printed = watch.Out().find(c.FastOut) != std::string::npos;
      if (!printed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(printed) << c.Format << ": " << watch.Out();
    EXPECT_EQ(watch.Out().find("slow"), std::string::npos) << c.Format;
    EXPECT_EQ(watch.Stop(SIGTERM, std::chrono::seconds(10)), 128 + SIGTERM) << watch.Err();
  }
}

// threads add and remove change the file a section at a time, threads lists it (with each
// thread's last round from a state), and threads test and watch --dry-run print a round while
// the state stays as it was, byte for byte.
TEST_F(WatchList, ThreadsAreAddedListedTriedAndRemoved) {
  SetThread(787, "pages=1&posts=2");
  SetThread(788, "pages=1&posts=1");
  const std::string folder = FreshPath("lists");
  const std::string list = folder + "/new/watch.ini";  // its folder is made
  EXPECT_EQ(RunCli({"threads", "add", "first", ThreadUrl(787), "--watch-list", list}).ExitStatus, 0);
  const CliResult second =
      RunCli({"threads", "add", "second", ThreadUrl(788), "--layout", "velthorn", "--watch-list", list});
  EXPECT_EQ(second.ExitStatus, 0) << second.Err;
  EXPECT_EQ(FileContent(list), "[first]\nurl = " + ThreadUrl(787) + "\n\n[second]\nurl = " + ThreadUrl(788) +
                                   "\nlayout = velthorn\n");
  const CliResult twice = RunCli({"threads", "add", "first", ThreadUrl(788), "--watch-list", list});
  EXPECT_EQ(twice.ExitStatus, 2);
  EXPECT_EQ(twice.Err, "velthorn-cli threads add: " + list + " holds a thread [first] already\n");

  const std::string state = FreshPath("threads.json");
  const CliResult listed = RunCli({"threads", "--watch-list", list, "--state", state});
  EXPECT_EQ(listed.ExitStatus, 0) << listed.Err;
  EXPECT_EQ(listed.Out, "first\t" + ThreadUrl(787) + "\tnot watched yet\nsecond\t" + ThreadUrl(788) +
                            "\tnot watched yet\n");

  ASSERT_EQ(RunCli({"watch", "--watch-list", list, "--state", state, "--format", "tsv"}).ExitStatus, 0);
  const std::string saved = FileContent(state);
  SetThread(787, "pages=1&posts=3");
  const CliResult tried = RunCli({"threads", "test", "first", "--watch-list", list, "--state", state, "--format", "tsv"});
  EXPECT_EQ(tried.ExitStatus, 0) << tried.Err;
  EXPECT_EQ(tried.Out, NamedLine("first", 787, 1, 2));
  const CliResult dry = RunCli({"watch", "--dry-run", "--watch-list", list, "--state", state, "--format", "tsv"});
  EXPECT_EQ(dry.ExitStatus, 0) << dry.Err;
  EXPECT_EQ(dry.Out, NamedLine("first", 787, 1, 2));
  EXPECT_EQ(FileContent(state), saved);
  EXPECT_EQ(RunCli({"threads", "test", "third", "--watch-list", list}).ExitStatus, 2);
  EXPECT_THAT(RunCli({"threads", "--watch-list", list, "--state", state}).Out,
              HasSubstr("first\t" + ThreadUrl(787) + "\tlast read " + ThreadUrl(787) + "\n"));

  EXPECT_EQ(RunCli({"threads", "remove", "first", "--watch-list", list}).ExitStatus, 0);
  EXPECT_EQ(FileContent(list), "\n[second]\nurl = " + ThreadUrl(788) + "\nlayout = velthorn\n");
  EXPECT_EQ(RunCli({"threads", "remove", "first", "--watch-list", list}).ExitStatus, 2);
}

// A thread with `every` of its own is read again only once that long has passed since its
// last round, as the state remembers it; the others every run.
TEST_F(WatchList, AThreadIsReadNoMoreOftenThanItsOwnEvery) {
  SetThread(789, "pages=1&posts=1");
  SetThread(790, "pages=1&posts=1");
  const std::string list = List("every.ini", "[hourly]\nurl = " + ThreadUrl(789) + "\nevery = 3600\n[always]\nurl = " +
                                                 ThreadUrl(790) + "\n");
  const std::string state = FreshPath("every.json");
  const std::vector<std::string> watch{"watch", "--watch-list", list, "--state", state, "--format", "tsv"};
  ASSERT_EQ(RunCli(watch).ExitStatus, 0);
  EXPECT_GT(Requests(789), 0);
  EXPECT_GT(Requests(790), 0);
  SetThread(789, "pages=1&posts=2");
  SetThread(790, "pages=1&posts=2");
  const CliResult second = RunCli(watch);
  EXPECT_EQ(second.ExitStatus, 0) << second.Err;
  EXPECT_EQ(Requests(789), 0) << "read an hour later at the earliest";
  EXPECT_EQ(second.Out, NamedLine("always", 790, 1, 1));
}

// On a terminal (here the pseudo-terminal of script(1)) a progress line shows the threads done
// and the pages read, drawn over itself and gone at the end; --quiet draws none.
TEST_F(WatchList, AProgressLineOnATerminalOnly) {
  SetThread(794, "pages=1&posts=1");
  SetThread(795, "pages=1&posts=1&hold=1");
  const std::string list = List("progress.ini", "[fast]\nurl = " + ThreadUrl(794) + "\n[slow]\nurl = " + ThreadUrl(795) + "\n");
  for (const bool quiet : {false, true}) {
    SetThread(795, "pages=1&posts=1&hold=1");
    const std::string typescript = FreshPath(quiet ? "quiet.typescript" : "progress.typescript");
    const std::string command = std::string("script -qfec \"") + VELTHORN_CLI_PATH + " watch --watch-list " + list +
                                " --format tsv" + (quiet ? " --quiet" : "") + "\" /dev/null > '" + typescript + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string shown = FileContent(typescript);
    EXPECT_THAT(shown, HasSubstr("fast\t")) << shown;
    if (quiet) {
      EXPECT_EQ(shown.find("threads done"), std::string::npos) << shown;
    } else {
      EXPECT_THAT(shown, HasSubstr("\rvelthorn-cli watch: 1/2 threads done, 1 page read\x1b[K\r\x1b[K")) << shown;
    }
  }
  // Where standard error is no terminal, nothing but the posts.
  const CliResult plain = RunCli({"watch", "--watch-list", list, "--format", "tsv"});
  EXPECT_EQ(plain.Err, "");
}

}  // namespace

// A thread's own cookies file is for that thread: two threads of one forum, each logged in
// as someone else, each send their own cookie beside the ones given for every thread, and a
// cookie the forum sets through one goes into the one jar.
TEST_F(WatchList, AThreadsOwnCookiesGoWithItsRequestsOnly) {
  const std::string everyone = WriteTemporaryFile("all-cookies.txt", "127.0.0.1\tFALSE\t/\tFALSE\t0\tall\t1\n");
  const std::string first = WriteTemporaryFile("own-681.txt", "127.0.0.1\tFALSE\t/\tFALSE\t0\tmine\tfirst\n");
  const std::string second = WriteTemporaryFile("own-682.txt", "127.0.0.1\tFALSE\t/\tFALSE\t0\tmine\tsecond\n");
  const std::string jar = FreshPath("jar-681.txt");
  const std::string list = List("own-cookies.ini",
                                "[first]\nurl = " + server_.HttpUrl("/hostile/cookie-thread-681-1.html") +
                                    "\ncookies-file = " + first + "\n"
                                "[second]\nurl = " + server_.HttpUrl("/hostile/cookie-thread-682-1.html") +
                                    "\ncookies-file = " + second + "\n"
                                "[plain]\nurl = " + server_.HttpUrl("/hostile/cookie-thread-683-1.html?set=seen%3D1") +
                                    "\n");
  const CliResult result =
      RunCli({"watch", "--format", "tsv", "--cookies-file", everyone, "--cookie-jar", jar, "--watch-list", list});
  ASSERT_EQ(result.ExitStatus, 0) << result.Err;
  // The cookies each request of a thread carried, whatever their order.
  const auto sent = [&](int thread) {
    std::vector<std::set<std::string>> requests;
    for (const std::string& line : Lines(velthorn::WebRequest(server_.HttpUrl("/hostile/_cookies?thread=" + std::to_string(thread))))) {
      std::set<std::string>& cookies = requests.emplace_back();
      for (std::size_t at = 0; at <= line.size();) {
        const std::size_t end = std::min(line.find("; ", at), line.size());
        cookies.insert(line.substr(at, end - at));
        at = end + 2;
      }
    }
    return requests;
  };
  // The forum's own cookie, set through the third thread, may come back with any thread.
  for (auto [thread, own] : {std::pair{681, "mine=first"}, {682, "mine=second"}, {683, ""}}) {
    const auto requests = sent(thread);
    EXPECT_FALSE(requests.empty()) << thread;
    for (std::set<std::string> cookies : requests) {
      cookies.erase("seen=1");
      std::set<std::string> expected{"all=1"};
      if (*own) expected.insert(own);
      EXPECT_EQ(cookies, expected) << thread;
    }
  }
  EXPECT_THAT(FileContent(jar), HasSubstr("\tseen\t1\n"));
  EXPECT_EQ(FileContent(jar).find("mine"), std::string::npos);
}
