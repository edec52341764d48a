// velthorn-cli watch as a whole process against the local forum: the aligned table, TSV and
// JSON, one thread or any number of them side by side, what the configuration lacks, and
// usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"
#include "support/configuration_encodings.h"
#include "support/scratch_path.h"
#include "http/web_request.h"
#include "text/utf8.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class WatchCommand : public WatchFixture {
 protected:
  // A 配置.ini in code page 936 with the threads given (empty: that key is left out).
  std::string Config(const std::string& name, const std::string& thread1Path, const std::string& thread2Path) {
    std::string text;
    if (!thread1Path.empty()) text += "[帖子1]\r\n网址1=" + server_.HttpUrl(thread1Path) + "\r\n";
    if (!thread2Path.empty()) text += "[帖子2]\r\n网址2=" + server_.HttpUrl(thread2Path) + "\r\n";
    return WriteTemporaryFile(name, velthorn::TextFromUtf8(text));
  }
};

TEST_F(WatchCommand, PrintsBothThreadsAsTablesAlignedForChineseText) {
  const std::string config = Config("watch_both.ini", "/forum/thread-202-1.html", "/forum/thread-305-1.html");
  const CliResult result = RunCli({"watch", "--config", config});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_THAT(result.Out, HasSubstr("thread 1: " + server_.HttpUrl("/forum/thread-202-3.html") + "\n"));
  EXPECT_THAT(result.Out, HasSubstr("thread 2: " + server_.HttpUrl("/forum/thread-305-4.html") + "\n"));
  // Wide characters count two columns: every column starts at the same place on each line.
  EXPECT_THAT(result.Out, HasSubstr("  经脉          Kestal  Vombri        发 帖 时 间\n"
                                    "  ------------  ------  ------------  -------------------\n"
                                    "  手阳明大肠经  孙梦瑶  进行中 53%    2024-03-06 09:42:41\n"
                                    "  手少阴心经    陈子墨  稳步推进 74%  2024-03-06 10:25:08\n"));
  EXPECT_THAT(result.Out, HasSubstr("  阳跷脉      郑浩然  炉火纯青 89%  2024-03-07 12:00:23\n"));
}

TEST_F(WatchCommand, PrintsOneThreadAsJson) {
  const std::string config = Config("watch_json.ini", "/forum/thread-202-1.html", "/forum/thread-305-1.html");
  const CliResult result = RunCli({"watch", "2", "--json", "--config", config});
  ASSERT_EQ(result.ExitStatus, 0) << result.Err;
  const nlohmann::json report = nlohmann::json::parse(result.Out);
  ASSERT_EQ(report["threads"].size(), 1u);
  const nlohmann::json& thread = report["threads"][0];
  EXPECT_EQ(thread["columns"], nlohmann::json({"经脉", "Kestal", "Vombri", "发 帖 时 间"}));
  EXPECT_EQ(thread["thread"], 2);
  EXPECT_EQ(thread["address"], server_.HttpUrl("/forum/thread-305-1.html"));
  EXPECT_EQ(thread["lastPageAddress"], server_.HttpUrl("/forum/thread-305-4.html"));
  ASSERT_EQ(thread["posts"].size(), 5u);
  // Each post with what tells it apart and where it stands.
  const nlohmann::json& first = thread["posts"][0];
  EXPECT_EQ(std::vector<std::string>({first["floor"], first["author"], first["text"], first["time"]}),
            (std::vector<std::string>{"足少阴肾经", "唐文博", "小有所成 95%", "2024-03-07 09:08:35"}));
  EXPECT_FALSE(first["id"].get<std::string>().empty());
  EXPECT_EQ(first["page"], 4);
  EXPECT_EQ(first["address"], server_.HttpUrl("/forum/thread-305-4.html"));
}

// A 配置.ini of one thread watches that one and ends as its round does; thread 2 asked for is
// named with what is missing, and a thread beyond the window's two is not lost without a word.
TEST_F(WatchCommand, AConfigurationOfOneThreadWatchesThatOne) {
  const std::string config = Config("watch_one.ini", "/forum/thread-202-1.html", "");
  const CliResult result = RunCli({"watch", "--config", config});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  EXPECT_THAT(result.Out, HasSubstr("手阳明大肠经"));
  EXPECT_THAT(result.Out, Not(HasSubstr("thread 2")));

  const CliResult onlyFirst = RunCli({"watch", "1", "--config", config});
  EXPECT_EQ(onlyFirst.ExitStatus, 0);
  EXPECT_THAT(onlyFirst.Out, Not(HasSubstr("thread 2")));

  const CliResult second = RunCli({"watch", "2", "--config", config});
  EXPECT_EQ(second.ExitStatus, 1);
  EXPECT_EQ(second.Err, "velthorn-cli watch: thread 2: the configuration " + config +
                            " has no 网址2 in section [帖子2]\n");

  const CliResult asJson = RunCli({"watch", "--json", "2", "--config", config});
  const nlohmann::json report = nlohmann::json::parse(asJson.Out);
  EXPECT_EQ(report["threads"][0]["lastPageAddress"], "");
  EXPECT_TRUE(report["threads"][0]["posts"].empty());
  EXPECT_THAT(report["threads"][0]["error"].get<std::string>(), HasSubstr("has no 网址2 in section [帖子2]"));

  const std::string three = WriteTemporaryFile(
      "watch_three.ini", velthorn::TextFromUtf8("[帖子1]\r\n网址1=" + server_.HttpUrl("/forum/thread-202-1.html") +
                                                "\r\n[帖子3]\r\n网址3=" + server_.HttpUrl("/forum/thread-305-1.html") +
                                                "\r\n"));
  const CliResult beyond = RunCli({"watch", "--config", three});
  EXPECT_EQ(beyond.ExitStatus, 0);
  EXPECT_EQ(beyond.Err, "velthorn-cli watch: the configuration " + three +
                            " holds the window's two threads: [帖子3] and the others after it are not watched; name "
                            "more threads in a watch list (--watch-list)\n");
}

// http:// forgotten in 配置.ini: no request could take the address, so none is made, and the
// key is named with what is wrong.
TEST_F(WatchCommand, AConfiguredAddressThatNoRequestCanTakeIsNamedWithItsKeyAndNothingIsAsked) {
  SetThread(248, "pages=2&posts=1");
  const std::string hostAndPath = ThreadUrl(248).substr(ThreadUrl(248).find("://") + 3);
  const std::string config = WriteTemporaryFile(
      "watch_no_scheme.ini", velthorn::TextFromUtf8("[帖子1]\r\n网址1=" + hostAndPath + "\r\n[帖子2]\r\n网址2=" +
                                                    server_.HttpUrl("/forum/thread-305-1.html") + "\r\n"));
  const CliResult result = RunCli({"watch", "--format", "tsv", "--config", config});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Err, "velthorn-cli watch: thread 1: the configuration " + config +
                            ": 网址1 in section [帖子1]: the address '" + hostAndPath +
                            "' has no scheme: begin it with http:// or https://\n");
  EXPECT_THAT(result.Out, HasSubstr("2\t足少阴肾经\t"));
  EXPECT_EQ(Requests(248), 0);
}

TEST_F(WatchCommand, AConfigurationThatCannotBeReadIsAnInputError) {
  const std::string big = WriteTemporaryFile("watch_big.ini", std::string((1 << 20) + 1, ';'));
  const std::string directory = ::testing::TempDir();
  const std::string missing = ::testing::TempDir() + "velthorn_no_such_config.ini";
  for (const auto& [file, reason] : std::vector<std::pair<std::string, std::string>>{
           {missing, "No such file or directory"}, {directory, "it is a directory"}, {big, "larger than 1 MiB"}}) {
    const CliResult result = RunCli({"watch", "--config", file});
    EXPECT_EQ(result.ExitStatus, 2) << file;
    EXPECT_THAT(result.Err, HasSubstr("velthorn-cli watch: cannot read " + file + ": ")) << file;
    EXPECT_THAT(result.Err, HasSubstr(reason)) << file;
    EXPECT_EQ(result.Out, "");
  }
}

// 配置.ini as Windows and Linux editors save it reads alike; one that says it is UTF-16 or
// UTF-8 and is not is named with its problem, not taken for a file without the keys.
TEST_F(WatchCommand, ReadsTheConfigurationInEachEncodingAnEditorSavesIt) {
  const std::string first = server_.HttpUrl("/forum/thread-202-1.html");
  const std::string second = server_.HttpUrl("/forum/thread-305-1.html");
  const auto write = [](const velthorn::testing::EncodedConfiguration& encoded) {
    return WriteTemporaryFile(std::string("watch_encoding_") + encoded.Name + ".ini", encoded.Bytes);
  };
  for (const auto& encoded : velthorn::testing::ConfigurationInEachEncoding(first, second)) {
    const std::string config = write(encoded);
    const CliResult result = RunCli({"watch", "--format", "tsv", "--config", config});
    EXPECT_EQ(result.ExitStatus, 0) << encoded.Name << ": " << result.Err;
    EXPECT_THAT(result.Out, HasSubstr("1\t手阳明大肠经\t")) << encoded.Name;
    EXPECT_THAT(result.Out, HasSubstr("\n2\t")) << encoded.Name;
  }
  for (const auto& encoded : velthorn::testing::ConfigurationsThatCannotBeDecoded(first)) {
    const std::string config = write(encoded);
    const CliResult result = RunCli({"watch", "--config", config});
    EXPECT_EQ(result.ExitStatus, 2) << encoded.Name;
    EXPECT_EQ(result.Err, "velthorn-cli watch: cannot read " + config + ": " + encoded.Problem + "\n");
    EXPECT_EQ(result.Out, "");
  }
}

// A FIFO has no end until a writer comes, and a device may have none: such a path is refused
// at once, never opened in a way that waits.
TEST_F(WatchCommand, APathThatIsNotARegularFileIsRefusedWithoutWaiting) {
  const std::string fifo = FreshPath("watch_fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string config = Config("watch_beside_fifo.ini", "/forum/thread-202-1.html", "");
  struct Case {
    std::vector<std::string> Arguments;
    std::string Reason;
  };
  for (const Case& c : std::vector<Case>{
           {{"watch", "--config", fifo}, "velthorn-cli watch: cannot read " + fifo + ": it is a FIFO"},
           {{"watch", "--config", "/dev/zero"}, "cannot read /dev/zero: it is a device"},
           {{"watch", "--config", config, "--state", fifo}, "cannot read the state file " + fifo + ": it is a FIFO"},
       }) {
    const CliResult result = RunCli(c.Arguments, {}, std::chrono::seconds(20));
    EXPECT_FALSE(result.TimedOut) << c.Arguments.back();
    EXPECT_EQ(result.ExitStatus, 2) << c.Arguments.back();
    EXPECT_THAT(result.Err, HasSubstr(c.Reason));
    EXPECT_EQ(result.Out, "");
  }
  ::unlink(fifo.c_str());
}

// Without 配置.ini beside velthorn-cli the user's configuration directory is read, and a
// failure names that file, not the one beside the program.
TEST_F(WatchCommand, TheDefaultConfigurationThatCannotBeReadIsNamedWhereItIsLookedFor) {
  const std::filesystem::path cli(VELTHORN_CLI_PATH);
  if (std::filesystem::exists(cli.parent_path() / u8"配置.ini")) GTEST_SKIP() << "a 配置.ini lies beside velthorn-cli";
  const std::filesystem::path home = velthorn::testing::ScratchPath(u8"watch_xdg");
  const std::filesystem::path unreadable = home / "velthorn" / u8"配置.ini";
  std::filesystem::create_directories(unreadable);  // a directory where the file should be
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const CliResult result = RunCli({"watch"});
  ::unsetenv("XDG_CONFIG_HOME");
  const std::u8string name = unreadable.u8string();
  EXPECT_EQ(result.ExitStatus, 2) << result.Err;
  EXPECT_THAT(result.Err, HasSubstr("cannot read " + std::string(name.begin(), name.end()) + ": it is a directory"));
  std::filesystem::remove_all(home);
}

TEST_F(WatchCommand, TsvIsOneEscapedLinePerPostAfterItsThreadNumber) {
  SetThread(401, "pages=1&posts=2&odd=1");
  const CliResult result = RunCli({"watch", "--format", "tsv", "--url", server_.HttpUrl("/forum/thread-305-1.html"),
                                   "--url", ThreadUrl(401), "2"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "2\t第1页第1楼\t陈子墨\t进度\\t1\\\\0\t2024-05-02 10:00:41\tpost_401_1_0\t1\t" + ThreadUrl(401) + "\n" +
            "2\t第1页第2楼\t王思源\t进度\\t1\\\\1\t2024-05-02 10:01:41\tpost_401_1_1\t1\t" + ThreadUrl(401) + "\n");
}

// ESC, an OSC 52 clipboard sequence and BEL from a page or a server never reach the terminal
// as they are: shown escaped in the table and the lines, escaped as JSON escapes them there.
TEST_F(WatchCommand, ControlCharactersFromAPageOrAServerAreShownEscaped) {
  SetThread(405, "pages=1&posts=1&control=1");
  const std::string poster = "\x1b]52;c;cm0gLXJmIH4=\x07苏婉晴\x1b[2J\x07";
  const std::string shown = "\\x1b]52;c;cm0gLXJmIH4=\\x07苏婉晴\\x1b[2J\\x07";
  for (const std::string format : {"table", "tsv", "json"}) {
    const CliResult result = RunCli({"watch", "--format", format, "--url", ThreadUrl(405)});
    EXPECT_EQ(result.ExitStatus, 0) << format << result.Err;
    EXPECT_EQ(result.Out.find_first_of("\x1b\x07"), std::string::npos) << format;
    if (format == "json") {
      EXPECT_EQ(nlohmann::json::parse(result.Out)["threads"][0]["posts"][0]["author"], poster);
    } else {
      EXPECT_THAT(result.Out, HasSubstr(shown)) << format;
    }
  }
  // The reason phrase of a server's status, in the failure it gives.
  SetThread(406, "pages=2&posts=1&reason=1");
  const CliResult failed = RunCli({"watch", "--url", ThreadUrl(406)});
  EXPECT_EQ(failed.ExitStatus, 1);
  EXPECT_EQ(failed.Err.find_first_of("\x1b\x07"), std::string::npos);
  EXPECT_THAT(failed.Err, HasSubstr("no posts (HTTP 500 Broken \\x1b]52;c;cm0gLXJm\\x07\\x1b[2J)"));
}

TEST_F(WatchCommand, ThreadsAreFetchedSideBySide) {
  // Each first page is held back until all three are asked for at the same time.
  for (int id : {402, 403, 404}) SetThread(id, "pages=1&posts=1&meet=3");
  const CliResult result = RunCli({"watch", "--json", "--url", ThreadUrl(402), "--url", ThreadUrl(403), "--url",
                                   ThreadUrl(404)});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  const nlohmann::json report = InGivenOrder(nlohmann::json::parse(result.Out));
  ASSERT_EQ(report["threads"].size(), 3u);
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(report["threads"][index]["thread"], index + 1);
    EXPECT_EQ(report["threads"][index]["posts"].size(), 1u);
    EXPECT_TRUE(report["threads"][index]["error"].is_null());
  }
}

// However many threads of one forum are watched, it is asked at most --per-host requests at a
// time (4 by default), and the threads of another forum are fetched meanwhile; with a higher
// limit more threads than any fixed pool would hold are fetched at once.
TEST_F(WatchCommand, EachForumIsAskedAFewRequestsAtATimeAndTheForumsSideBySide) {
  const std::string port = std::to_string(server_.HttpPort());
  std::vector<std::string> arguments{"watch", "--format", "tsv"};
  for (int id = 430; id < 442; ++id) {
    SetThread(id, "pages=1&posts=1&hold=0.3");
    std::string otherHost = ThreadUrl(id);
    otherHost.replace(otherHost.find("127.0.0.1"), 9, "localhost");
    arguments.insert(arguments.end(), {"--url", ThreadUrl(id), "--url", otherHost});
  }
  velthorn::WebRequest(server_.HttpUrl("/watch/peaks?reset=1"));
  const CliResult polite = RunCli(arguments);
  EXPECT_EQ(polite.ExitStatus, 0) << polite.Err;
  EXPECT_EQ(std::count(polite.Out.begin(), polite.Out.end(), '\n'), 24);
  const nlohmann::json peaks = nlohmann::json::parse(velthorn::WebRequest(server_.HttpUrl("/watch/peaks?reset=1")));
  EXPECT_EQ(peaks["127.0.0.1:" + port], 4) << peaks.dump();
  EXPECT_EQ(peaks["localhost:" + port], 4) << peaks.dump();
  EXPECT_EQ(peaks["*"], 8) << "the two forums at once: " << peaks.dump();

  // Each first page is held back until all twenty are asked for at the same time.
  std::vector<std::string> twenty{"watch", "--json", "--per-host", "20"};
  for (int id = 442; id < 462; ++id) {
    SetThread(id, "pages=1&posts=1&meet=20");
    twenty.insert(twenty.end(), {"--url", ThreadUrl(id)});
  }
  const CliResult together = RunCli(twenty);
  EXPECT_EQ(together.ExitStatus, 0) << together.Err;
  const nlohmann::json report = nlohmann::json::parse(together.Out);
  ASSERT_EQ(report["threads"].size(), 20u);
  for (const nlohmann::json& thread : report["threads"]) EXPECT_EQ(thread["posts"].size(), 1u) << thread.dump();
}

TEST_F(WatchCommand, BadArgumentsAreUsageErrors) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"watch", "3"},
           {"watch", "0"},
           {"watch", "--config"},
           {"watch", "--bogus"},
           {"watch", "1", "2"},
           {"watch", "--url", "http://127.0.0.1/t-1.html", "2"},
           {"watch", "--url", ""},
           {"watch", "--config", "a.ini", "--url", "http://127.0.0.1/t-1.html"},
           {"watch", "--every", "9"},
           {"watch", "--every", "ten"},
           {"watch", "--max-time", "0"},
           {"watch", "--max-pages", "1"},
           {"watch", "--per-host", "0"},
           {"watch", "--first-page-limits", "1000,1000"},
           {"watch", "--first-page-limits", "1000,0,1000"},
           {"watch", "--notify-timeout", "0"},
           {"watch", "--notify-timeout", "ten"},
           {"watch", "--format", "xml"},
           {"watch", "--json", "--format", "tsv"},
           {"watch", "--state", ""},
           {"watch", "--notify", ""},
           {"watch", "--notify-failure", ""},
           {"watch", "--config", ""},
           {"watch", "--feed", ""},
           {"watch", "--cookie-jar", ""},
           {"watch", "--cookies-file", ""},
           {"watch", "--layout", ""}}) {
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.ExitStatus, 2) << arguments[arguments.size() - 2] << " " << arguments.back();
    // One line that says what is wrong, then where the help is.
    EXPECT_THAT(result.Err, MatchesRegex("velthorn-cli watch: [^\n]+\nTry 'velthorn-cli watch --help'\\.\n")) << arguments.back();
    EXPECT_EQ(result.Out, "");
  }
  const CliResult help = RunCli({"watch", "--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_THAT(help.Out, HasSubstr("usage: velthorn-cli watch"));
  EXPECT_THAT(help.Out, HasSubstr("How long a round takes at most"));
}

// A first page the forum has not (an error page in its place) is named by its status and
// address, not by what that error page lacks.
TEST_F(WatchCommand, AnHttpErrorOnTheFirstPageNamesTheStatusAndTheAddress) {
  const std::string missing = server_.HttpUrl("/watch/gone-1.html");
  const CliResult result = RunCli({"watch", "--url", missing});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Err, "velthorn-cli watch: thread 1: first page " + missing + ": HTTP 404 Not Found\n");
}

}  // namespace
