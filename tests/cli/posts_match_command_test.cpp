// velthorn-cli posts and match as whole processes: output formats, options, exit statuses
// and usage errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/cli_process.h"
#include "support/regexp_engine_of_the_run.h"
#include "text/utf8.h"
#include "engine/regexp_line_parts.h"
#include "posts/tab_separated.h"
#include "winapi/com/ansi_string.h"

namespace {

// Our sources are UTF-8; the pages are code page 936.
std::string Gbk(const std::string& utf8) { return velthorn::TextFromUtf8(utf8); }

const std::string kThreadPage = "../regex/pages/thread_page_gbk.html";
// What posts says of a page that neither the window's pattern nor any engine's layout reads.
const std::string kNoLayoutReadsThePage =
    "获取失败，请检查网址是否有误！数量：0\n"
    "velthorn-cli posts: no built-in layout reads the page: it holds no post of the window's shape, nor a generator "
    "meta tag naming Discuz!, phpBB, vBulletin, XenForo, MyBB, SMF, or the markers id=\"postmessage_ (discuz), "
    "<table id=\"pid (discuz), discuz_uid (discuz), <body id=\"phpbb\" (phpbb), class=\"postprofile\" (phpbb), "
    "id=\"post_message_ (vbulletin), vbmenu_register( (vbulletin), <html id=\"XF\" (xenforo), <html id=\"XenForo\" "
    "(xenforo), data-xf-init= (xenforo), class=\"post_body (mybb), jscripts/general.js (mybb), smf_scripturl (smf), "
    "smf_theme_url (smf), \"post_stream\" (discourse), \"timestampISO\" (nodebb), \"Variables\" (discuz); name one "
    "with --layout, or write a layout file\n";
const std::string kNoPostsPage = "../regex/pages/no_posts_gbk.html";

// velthorn-cli with the arguments, posts and match told to run on the engine of this test run
// (every case runs once with each: tests/CMakeLists.txt).
CliResult RunCommand(std::vector<std::string> arguments, const std::string& input = {},
                     std::chrono::seconds limit = std::chrono::seconds(120)) {
  const bool searches = !arguments.empty() && (arguments[0] == "posts" || arguments[0] == "match");
  if (searches && velthorn::testing::EngineOfTheRun() != engine::MatchEngine::kBacktrackingWithFallback) {
    arguments.insert(arguments.begin() + 1, {"--regexp-engine", velthorn::testing::EngineOptionOfTheRun()});
  }
  return RunCli(arguments, input, limit);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const char* const kThreadRows =
    "少阳经\t青云子\t紫霞门\t2024-03-05 14:07:09\n"
    "太阴经\tMoonlight\t天音寺\t2024-03-05 15:10:00\n"
    "厥阴经\t张&amp;三\t合欢派&lt;外门&gt;\t2024-03-06 09:30:15\n";

// A usage error: one line saying what is wrong, then where the help is.
bool OneLineAndThePointerToTheHelp(const std::string& said, const std::string& command) {
  const std::string pointer = "\nTry 'velthorn-cli " + command + " --help'.\n";
  return said.rfind("velthorn-cli " + command + ": ", 0) == 0 && said.size() > pointer.size() &&
         said.compare(said.size() - pointer.size(), pointer.size(), pointer) == 0 &&
         said.find('\n') == said.size() - pointer.size();
}

TEST(PostsCommand, PrintsOneUtf8RowPerPostFromAFileOrStandardInput) {
  CliResult fromFile = RunCommand({"posts", kThreadPage});
  EXPECT_EQ(fromFile.ExitStatus, 0) << fromFile.Err;
  EXPECT_EQ(fromFile.Out, kThreadRows);
  EXPECT_EQ(fromFile.Err, "");

  CliResult fromInput = RunCommand({"posts", "-"}, ReadFile(kThreadPage));
  EXPECT_EQ(fromInput.ExitStatus, 0);
  EXPECT_EQ(fromInput.Out, kThreadRows);
}

// Pages whose rows are recorded beside them (PAGE.rows.tsv): one as served, and two minified
// ones, whose long lines of markup make a backtracking search try every split. velthorn-cli.exe
// must give the same bytes under Wine (tests/windows/cli_win_test.cpp).
TEST(PostsCommand, GivesTheRecordedRowsOfPagesAsServedAndMinified) {
  const bool backtrackingOnly = velthorn::testing::EngineOfTheRun() == engine::MatchEngine::kBacktrackingOnly;
  for (const std::string page : {"thread_page_gbk", "minified_150_divs_gbk", "minified_one_line_gbk"}) {
    if (backtrackingOnly && page != "thread_page_gbk") continue;  // PCRE2 alone is what loses these posts
    // The window's layout by default and by name.
    for (const std::vector<std::string>& layout : {std::vector<std::string>{}, {"--layout", "velthorn"}}) {
      std::vector<std::string> arguments{"posts"};
      arguments.insert(arguments.end(), layout.begin(), layout.end());
      arguments.push_back("../regex/pages/" + page + ".html");
      const CliResult result = RunCommand(arguments);
      EXPECT_EQ(result.ExitStatus, 0) << page << ": " << result.Err;
      EXPECT_EQ(result.Out, ReadFile("../regex/pages/" + page + ".rows.tsv")) << page << " " << layout.size();
    }
  }
}

TEST(PostsCommand, EscapesTabsAndBackslashesInsideCells) {
  // "\xA1\xA1" is the ideographic space in code page 936 and "\xD5\xC5" is "张".
  const std::string page =
      "<div id=\"a\" class=\"b\">x\ty&nbsp;&nbsp;c:\\d - \xD5\xC5\xA1\xA1&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
      "\xD7\xD4\xB6\xAF\xC8\xA1\xCA\xFD\xCA\xB1\xBC\xE4:t</div>";
  CliResult result = RunCommand({"posts", "-"}, page);
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out, "x\\ty\tc:\\\\d\t张　\tt\n");
  // "乗" is 0x81 0x5C: its second byte is no backslash.
  CliResult trail = RunCommand({"posts", "-"}, Gbk("<div id=\"a\" class=\"b\">乗&nbsp;&nbsp;b - c&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:t</div>"));
  EXPECT_EQ(trail.Out, "乗\tb\tc\tt\n");
  // 0x80 is the euro sign, a character of one byte: the tab after it is a tab.
  CliResult euro = RunCommand({"posts", "-"}, "<div id=\"a\" class=\"b\">\x80\tx&nbsp;&nbsp;b - c&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " +
                                              Gbk("自动取数时间") + ":\x80\\</div>");
  EXPECT_EQ(euro.Out, "€\\tx\tb\tc\t€\\\\\n");
}

// ESC, an OSC 52 clipboard sequence, BEL and DEL from a page never reach the terminal as they are.
TEST(PostsCommand, ShowsControlCharactersOfCellsEscaped) {
  const std::string page = "<div id=\"a\" class=\"b\">\x1b]52;c;aGk=\x07&nbsp;&nbsp;\x1b[2J - \x7f\x01&nbsp; &nbsp;&nbsp; "
                           "&nbsp;&nbsp; &nbsp; " +
                           Gbk("自动取数时间") + ":t\x1f</div>";
  const CliResult result = RunCommand({"posts", "-"}, page);
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out, "\\x1b]52;c;aGk=\\x07\t\\x1b[2J\t\\x7f\\x01\tt\\x1f\n");
}

// Cells of every kind come out as their texts give them (the engine's units made a text in
// code page 936, then UTF-8): those taken from the units as they are and those that go
// through a text (a euro sign, a byte of its own beyond ASCII, a lead byte without its
// second byte, a pair the code page does not define) alike, in one page.
TEST(PostsCommand, EveryCellIsWhatItsTextGives) {
  const std::string separator = "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " + Gbk("自动取数时间") + ":";
  const std::string cells[] = {
      "plain", Gbk("少阳经　乗"), "\x80", "a\xFF", "\x81" "b", "a\x81", "\x81\x7F", "\xA2\xA0", "\xFE\xFE",
      Gbk("中") + "\x80\\\t", "",
  };
  std::string page;
  std::string expected;
  for (const std::string& cell : cells) {
    page += "<div id=\"a\" class=\"b\">" + cell + "&nbsp;&nbsp;" + cell + " - x" + separator + cell + "</div>\n";
    std::string printed;
    velthorn::posts::AppendTabSeparatedCell(printed,
                                            velthorn::TextToUtf8(com::AnsiFromString(com::StringFromAnsi(cell))));
    expected += printed + "\t" + printed + "\tx\t" + printed + "\n";
  }
  EXPECT_NE(expected.find("a?\t"), std::string::npos);  // U+FFFD becomes '?' in its text
  EXPECT_NE(expected.find("\xE4\xB8\xAD\xE2\x82\xAC\\\\\\t"), std::string::npos);  // 中€\\\t
  // The window's way, and the layout's way that watch takes.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"posts", "-"}, std::vector<std::string>{"posts", "--layout", "velthorn", "-"}}) {
    CliResult result = RunCommand(command, page);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Out, expected) << command[1];
  }
}

// A page large enough to be searched in parts, with lines ended in every way and posts at
// every place: the same rows on one thread, on several and on every core.
TEST(PostsCommand, TheRowsAreTheSameOnAnyNumberOfThreads) {
  const std::string separator = "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " + Gbk("自动取数时间") + ":";
  const char* const ends[] = {"\n", "\r\n", "\r"};
  std::string page;
  std::string expected;
  for (int line = 0; line < 20000; ++line) {
    const std::string number = std::to_string(line);
    page += "<div id=\"p" + number + "\" class=\"c\">" + Gbk("少阳经") + "&nbsp;&nbsp;n" + number + " - x" + separator +
            number + "</div>" + (line % 3 == 0 ? Gbk("<p>回复</p>") : "") + ends[line % 3];
    expected += "少阳经\tn" + number + "\tx\t" + number + "\n";
  }
  ASSERT_GT(page.size(), engine::kLinePartsFromUnits);  // more units than a search takes whole
  for (const char* threads : {"1", "3", "16"}) {
    CliResult result = RunCommand({"posts", "--threads", threads, "-"}, page);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Out, expected) << threads;
  }
  EXPECT_EQ(RunCommand({"posts", "-"}, page).Out, expected);
}

TEST(PostsCommand, ThePageTextEndsAtTheFirstZeroByte) {
  const std::string post = Gbk("<div id=\"a\" class=\"b\">前&nbsp;&nbsp;b - c&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:t</div>\n");
  const std::string later = Gbk("<div id=\"a\" class=\"b\">后&nbsp;&nbsp;b - c&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:t</div>\n");
  CliResult result = RunCommand({"posts", "-"}, post + std::string(1, '\0') + later);
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out, "前\tb\tc\tt\n");
  CliResult none = RunCommand({"posts", "-"}, std::string(1, '\0') + post);
  EXPECT_EQ(none.ExitStatus, 1);
  EXPECT_EQ(none.Err, kNoLayoutReadsThePage);
}

// A large page is looked through for its first zero byte in parts side by side: wherever the
// zero lies, and however many more follow it, the text ends at the first one.
TEST(PostsCommand, ALargePageEndsAtItsFirstZeroByteWhereverItLies) {
  const std::string separator = "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " + Gbk("自动取数时间") + ":";
  std::vector<std::string> lines;
  for (int line = 0; line < 60000; ++line) {
    lines.push_back("<div id=\"p\" class=\"c\">" + Gbk("经") + "&nbsp;&nbsp;n - x" + separator + std::to_string(line) + "</div>\n");
  }
  // The post after which a zero byte comes (-1: none), and whether a second zero follows later.
  const struct {
    int ZeroAfter;
    bool AnotherLater;
  } cases[] = {{-1, false}, {0, true}, {29999, true}, {45000, false}, {59998, false}};
  for (const auto& c : cases) {
    std::string page;
    std::string expected;
    for (int line = 0; line < 60000; ++line) {
      page += lines[line];
      if (c.ZeroAfter < 0 || line <= c.ZeroAfter) expected += "经\tn\tx\t" + std::to_string(line) + "\n";
      if (line == c.ZeroAfter || (c.AnotherLater && line == 59990)) page += '\0';
    }
    const std::string path = WriteTemporaryFile("zero_page.html", page);
    CliResult result = RunCommand({"posts", path});
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Out, expected) << "zero after post " << c.ZeroAfter;
  }
}

// The rows of a large page go out through a pipe made roomy, so that its reader takes them in
// large pieces; every row still arrives.
TEST(PostsCommand, ALargePagesRowsGoThroughAPipeMadeRoomy) {
  const std::string separator = "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " + Gbk("自动取数时间") + ":";
  std::string page;
  std::string expected;
  for (int line = 0; page.size() < (std::size_t{3} << 20); ++line) {
    page += "<div id=\"p\" class=\"c\">" + Gbk("经") + "&nbsp;&nbsp;n - x" + separator + std::to_string(line) + "</div>\n";
    expected += "经\tn\tx\t" + std::to_string(line) + "\n";
  }
  const std::string path = WriteTemporaryFile("large_page.html", page);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_LT(::fcntl(ends[0], F_GETPIPE_SZ), 1 << 20);
  std::string read;
  std::thread reader([&] {
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(got));
  });
  const CliResult result = RunCliWritingTo({"posts", path}, ends[1]);
  const int roomOfThePipe = ::fcntl(ends[0], F_GETPIPE_SZ);
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(roomOfThePipe, 1 << 20);
  EXPECT_EQ(read, expected);
}

TEST(PostsCommand, AFileBeyondTheBodyLimitIsRefused) {
  // A sparse file one byte longer than 256 MiB: no disk space, no memory.
  const std::string path = WriteTemporaryFile("huge.html", "");
  ASSERT_EQ(::truncate(path.c_str(), (std::int64_t{256} << 20) + 1), 0);
  CliResult result = RunCommand({"posts", path});
  EXPECT_EQ(result.ExitStatus, 2);
  EXPECT_EQ(result.Out, "");
  EXPECT_NE(result.Err.find("larger than 256 MiB"), std::string::npos) << result.Err;
  ::unlink(path.c_str());
}

TEST(PostsCommand, APageWithoutPostsSaysSoOnStandardErrorWithStatus1) {
  for (const std::string& input : {ReadFile(kNoPostsPage), std::string()}) {
    CliResult result = RunCommand({"posts", "-"}, input);
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, kNoLayoutReadsThePage);
    // The window's layout by name says only what the window says.
    CliResult window = RunCli({"posts", "--layout", "velthorn", "-"}, input);
    EXPECT_EQ(window.ExitStatus, 1);
    EXPECT_EQ(window.Err, "获取失败，请检查网址是否有误！数量：0\n");
  }
}

TEST(PostsCommand, BadArgumentsAndUnreadableFilesAreUsageErrors) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"posts"}, {"posts", "a", "b"}, {"posts", "--bogus"}, {"posts", "--threads", "0", "-"},
           {"posts", "--threads", "two", "-"}, {"posts", "--threads"}}) {
    CliResult result = RunCommand(arguments);
    EXPECT_EQ(result.ExitStatus, 2) << arguments.size();
    EXPECT_TRUE(OneLineAndThePointerToTheHelp(result.Err, "posts")) << result.Err;
  }
  CliResult missing = RunCommand({"posts", "/nonexistent/page.html"});
  EXPECT_EQ(missing.ExitStatus, 2);
  EXPECT_NE(missing.Err.find("cannot read '/nonexistent/page.html'"), std::string::npos);
  CliResult directory = RunCommand({"posts", "."});
  EXPECT_EQ(directory.ExitStatus, 2);
  EXPECT_NE(directory.Err.find("cannot read '.': it is a directory"), std::string::npos) << directory.Err;
  // A pipe named on the command line (posts <(curl ...)) is read to its end, as from '-'.
  const std::string fifo = WriteTemporaryFile("posts_fifo", "");
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* command : {"posts", "match"}) {
    std::thread writer([&fifo] {
      const int out = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
      const std::string page = ReadFile(kThreadPage);
      if (out >= 0 && ::write(out, page.data(), page.size()) >= 0) ::close(out);
    });
    std::vector<std::string> arguments{command, fifo};
    if (arguments[0] == "match") arguments.insert(arguments.begin() + 1, "2024-03-0");
    CliResult read = RunCommand(arguments, {}, std::chrono::seconds(20));
    writer.join();
    EXPECT_FALSE(read.TimedOut) << command;
    EXPECT_EQ(read.ExitStatus, 0) << command << ": " << read.Err;
    if (arguments[0] == "posts") {
      EXPECT_EQ(read.Out, kThreadRows);
    } else {
      EXPECT_EQ(read.Out, RunCommand({"match", "2024-03-0", kThreadPage}).Out);
    }
  }
  ::unlink(fifo.c_str());

  CliResult help = RunCommand({"posts", "--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Out.find("usage: velthorn-cli posts [--layout NAME|FILE] [--format tsv|json] [--charset NAME]\n"
                          "                          [--threads N] [--regexp-engine auto|linear|backtracking] FILE|-"),
            std::string::npos)
      << help.Out;
}

nlohmann::json MatchJson(const std::vector<std::string>& arguments, const std::string& input, int expectedStatus = 0) {
  std::vector<std::string> full = {"match"};
  full.insert(full.end(), arguments.begin(), arguments.end());
  CliResult result = RunCommand(full, input);
  EXPECT_EQ(result.ExitStatus, expectedStatus) << result.Err;
  return nlohmann::json::parse(result.Out, nullptr, false);
}

// --regexp-engine runs every search of posts and match (its JSON and --replace) on the engines
// it names: PCRE2 alone gives up where a search would try every split of a long line, the
// window's way and RE2 alone find what is there. A name of no engine is a usage error.
TEST(RegexpEngineOption, RunsTheSearchesOnTheEnginesItNames) {
  const std::string minified = "../regex/pages/minified_one_line_gbk.html";
  const std::string rows = ReadFile("../regex/pages/minified_one_line_gbk.rows.tsv");
  const std::string catastrophic = WriteTemporaryFile("catastrophic.txt", std::string(40, 'a') + "b");
  struct Case {
    std::vector<std::string> Arguments;  // the engine's name is put in after the command
    int ExitStatus[3];                   // auto, linear, backtracking
  };
  const Case cases[] = {
      {{"posts", minified}, {0, 0, 1}},
      {{"match", "(a+)+$", catastrophic}, {0, 0, 1}},
      {{"match", "--replace", "x", "(a+)+$", catastrophic}, {0, 0, 1}},
  };
  const char* const engines[] = {"auto", "linear", "backtracking"};
  for (const Case& c : cases) {
    for (int engine = 0; engine < 3; ++engine) {
      std::vector<std::string> arguments = c.Arguments;
      arguments.insert(arguments.begin() + 1, {"--regexp-engine", engines[engine]});
      SCOPED_TRACE(::testing::PrintToString(arguments));
      const CliResult result = RunCli(arguments);
      EXPECT_EQ(result.ExitStatus, c.ExitStatus[engine]) << result.Err;
      if (c.Arguments[0] == "posts") {
        EXPECT_EQ(result.Out == rows, c.ExitStatus[engine] == 0);
      }
    }
  }
  const CliResult unknown = RunCli({"match", "--regexp-engine", "fast", "a", catastrophic});
  EXPECT_EQ(unknown.ExitStatus, 2);
  EXPECT_EQ(unknown.Err,
            "velthorn-cli match: --regexp-engine takes auto, linear or backtracking, not 'fast'\n"
            "Try 'velthorn-cli match --help'.\n");
}

TEST(MatchCommand, PrintsMatchesAndGroupsWithByteOffsetsInTheSubject) {
  // "说中文 中文" in code page 936: each character two bytes.
  const nlohmann::json report = MatchJson({"中(文)(x)?", "-"}, Gbk("说中文 中文"));
  const nlohmann::json expected = {
      {"created", true},
      {"count", 2},
      {"pattern", "中(文)(x)?"},
      {"matches",
       {{{"text", "中文"}, {"position", 2}, {"groups", {{{"text", "文"}, {"position", 4}}, {{"text", ""}, {"position", 2}}}}},
        {{"text", "中文"}, {"position", 7}, {"groups", {{{"text", "文"}, {"position", 9}}, {{"text", ""}, {"position", 7}}}}}}},
  };
  EXPECT_EQ(report, expected);
}

TEST(MatchCommand, MatchesGoOutAsTheyAreFoundAndTheCountFollowsThem) {
  CliResult one = RunCommand({"match", "(a)(x)?", "-"}, "ba");
  EXPECT_EQ(one.ExitStatus, 0) << one.Err;
  EXPECT_EQ(one.Out,
            "{\"pattern\":\"(a)(x)?\",\"matches\":[{\"text\":\"a\",\"position\":1,\"groups\":[{\"text\":\"a\","
            "\"position\":1},{\"text\":\"\",\"position\":1}]}],\"count\":1,\"created\":true}\n");
  // Many matches across the pieces the report is written in, with texts to escape.
  std::string subject;
  for (int i = 0; i < 30000; ++i) subject += "\"q\\" + std::to_string(i) + " ";
  const nlohmann::json many = MatchJson({"\"q\\\\(\\d+)", "-"}, subject);
  ASSERT_EQ(many["count"], 30000);
  ASSERT_EQ(many["matches"].size(), 30000u);
  EXPECT_EQ(many["matches"][29999]["text"], "\"q\\29999");
  EXPECT_EQ(many["matches"][29999]["groups"][0]["text"], "29999");
  EXPECT_EQ(many["matches"][29999]["position"], subject.rfind("\"q\\29999"));
  // A report that cannot be written is a failure, told with its reason.
  const std::string path = WriteTemporaryFile("subject.txt", subject);
  const int status = std::system(("'" + std::string(VELTHORN_CLI_PATH) + "' match q '" + path + "' >/dev/full 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// A page is read in the charset it declares, as posts reads it, or in the one --charset names:
// every character kept (an emoji too, which code page 936 has not), positions counted in the
// page's UTF-8. Without either it is code page 936, as the window reads a page.
TEST(MatchCommand, ReadsThePageInTheCharsetItDeclaresOrTheOneNamed) {
  const std::string utf8Page = "<p>\xF0\x9F\x98\x80 先修炼 功法</p>";
  struct Case {
    std::vector<std::string> Arguments;
    std::string Page;
    int Count;
  };
  const Case cases[] = {
      {{"修(炼)", "-", "--charset", "utf-8"}, utf8Page, 1},
      {{"修(炼)", "-", "--charset=UTF-8"}, utf8Page, 1},
      {{"修(炼)", "-"}, "<meta charset=\"utf-8\">" + utf8Page, 1},
      {{"修(炼)", "-"}, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + utf8Page, 1},
      {{"修(炼)", "-"}, utf8Page, 0},
      {{"修(炼)", "-", "--charset", "gbk"}, utf8Page, 0},
      {{"修(炼)", "-", "--charset", "gbk"}, "<meta charset=\"utf-8\">" + Gbk("<p>先修炼</p>"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments) + " " + c.Page);
    const nlohmann::json report = MatchJson(c.Arguments, c.Page);
    ASSERT_EQ(report["count"], c.Count) << report;
    if (c.Count == 0 || c.Page.find(Gbk("修炼")) != std::string::npos) continue;
    const std::size_t at = c.Page.find("修炼");
    EXPECT_EQ(report["matches"][0]["text"], "修炼");
    EXPECT_EQ(report["matches"][0]["position"], at);
    EXPECT_EQ(report["matches"][0]["groups"][0]["text"], "炼");
    EXPECT_EQ(report["matches"][0]["groups"][0]["position"], at + 3);
  }
  // Characters code page 936 cannot hold stay what they are, in the texts and the replaced page.
  const nlohmann::json emoji = MatchJson({"<p>(\\S+)", "-", "--charset", "utf-8"}, utf8Page);
  EXPECT_EQ(emoji["matches"][0]["groups"][0]["text"], "\xF0\x9F\x98\x80");
  const CliResult replaced = RunCommand({"match", "修炼", "-", "--charset", "utf-8", "--replace", "练习"}, utf8Page);
  EXPECT_EQ(replaced.ExitStatus, 0) << replaced.Err;
  EXPECT_EQ(replaced.Out, "<p>\xF0\x9F\x98\x80 先练习 功法</p>");
  // A charset no converter knows is a usage error, as for posts.
  const CliResult unknown = RunCommand({"match", "a", "-", "--charset", "klingon"}, "a");
  EXPECT_EQ(unknown.ExitStatus, 2);
  EXPECT_TRUE(OneLineAndThePointerToTheHelp(unknown.Err, "match")) << unknown.Err;
  EXPECT_NE(unknown.Err.find("--charset takes the name of a charset the page can be read in, not 'klingon'"),
            std::string::npos)
      << unknown.Err;
}

TEST(MatchCommand, OptionsMapOntoTheCreateOptions) {
  EXPECT_EQ(MatchJson({"abc", "-"}, "ABC abc")["count"], 2);
  EXPECT_EQ(MatchJson({"abc", "-", "--case-sensitive"}, "ABC abc")["count"], 1);
  EXPECT_EQ(MatchJson({"--first-only", "a", "-"}, "aaa")["count"], 1);
  EXPECT_EQ(MatchJson({"^b", "-"}, "a\nb")["count"], 1);
  EXPECT_EQ(MatchJson({"^b", "-", "--no-multiline"}, "a\nb")["count"], 0);
  const nlohmann::json marked = MatchJson({"=#引号(.*?)#引号", "-", "--quote-marker"}, "a=\"x\"");
  EXPECT_EQ(marked["pattern"], "=\"(.*?)\"");
  EXPECT_EQ(marked["matches"][0]["groups"][0]["text"], "x");
  EXPECT_EQ(MatchJson({"=#引号", "-"}, Gbk("=#引号"))["count"], 1);
  EXPECT_EQ(MatchJson({"--", "-a", "-"}, "x-a")["count"], 1);
}

TEST(MatchCommand, ReplacePrintsTheReplacedText) {
  CliResult result = RunCommand({"match", "(\\w+)@(\\w+)", "-", "--replace", "$2 at $1 [$&] $$"}, "mail bob@home now");
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out, "mail home at bob [bob@home] $ now");
  CliResult chinese = RunCommand({"match", "文", "-", "--replace", "字"}, Gbk("中文"));
  EXPECT_EQ(chinese.Out, "中字");
}

TEST(MatchCommand, APatternThatDoesNotRunIsReportedWithStatus1) {
  const nlohmann::json report = MatchJson({"(a", "-"}, "aaa", 1);
  EXPECT_EQ(report["created"], false);
  EXPECT_EQ(report["count"], 0);
  EXPECT_EQ(report["pattern"], "(a");
  EXPECT_TRUE(report["matches"].empty());
  CliResult replace = RunCommand({"match", "(a", "-", "--replace", "x"}, "aaa");
  EXPECT_EQ(replace.ExitStatus, 1);
  EXPECT_EQ(replace.Out, "");
  EXPECT_NE(replace.Err.find("syntax error at offset 2: missing )"), std::string::npos) << replace.Err;
}

TEST(MatchCommand, AFailedRunSaysWhyInTheErrorField) {
  // The reason comes from the engine: where the pattern breaks, or which limit a run reached.
  EXPECT_EQ(MatchJson({"(a", "-"}, "aaa", 1)["error"], "syntax error at offset 2: missing )");
  EXPECT_EQ(MatchJson({"a)b", "-"}, "aaa", 1)["error"], "syntax error at offset 1: unmatched )");
  EXPECT_EQ(MatchJson({"x**", "-"}, "aaa", 1)["error"], "syntax error at offset 2: nothing to repeat");
  // A back reference keeps the backtracking engine and its step budget.
  const nlohmann::json slow = MatchJson({"(a+)+\\1b", "-"}, std::string(5000, 'a') + "cb", 1);
  EXPECT_EQ(slow["created"], false);
  EXPECT_NE(slow["error"].get<std::string>().find("step budget exceeded"), std::string::npos) << slow["error"];
  // A run that works has no error field.
  EXPECT_FALSE(MatchJson({"a", "-"}, "aaa").contains("error"));
}

// The report and the replaced text come from one run of the engine: a pattern that does not
// run says the same with --replace as in the report's error field.
TEST(MatchCommand, ReplaceTellsTheFailureTheReportTells) {
  const struct {
    const char* Pattern;
    std::string Subject;
  } cases[] = {{"(a", "aaa"}, {"a)b", "aaa"}, {"x**", "aaa"}, {"(a+)+\\1b", std::string(5000, 'a') + "cb"}};
  for (const auto& c : cases) {
    const nlohmann::json report = MatchJson({c.Pattern, "-"}, c.Subject, 1);
    const CliResult replace = RunCommand({"match", c.Pattern, "-", "--replace", "x"}, c.Subject);
    EXPECT_EQ(replace.ExitStatus, 1) << c.Pattern;
    EXPECT_EQ(replace.Out, "") << c.Pattern;
    EXPECT_EQ(replace.Err, "velthorn-cli match: the pattern did not run: " + report["error"].get<std::string>() + "\n");
  }
}

TEST(MatchCommand, AReplacedTextBeyondTheOutputLimitIsRefused) {
  // 1 MiB of matches, each replaced by 300 characters: 300 MiB.
  CliResult result = RunCommand({"match", "a", "-", "--replace", std::string(300, 'b')}, std::string(1 << 20, 'a'));
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_NE(result.Err.find("cannot replace: the replaced text would be longer than 268435456 characters"),
            std::string::npos)
      << result.Err;
}

TEST(MatchCommand, BadArgumentsAreUsageErrors) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"match"},
           {"match", "a"},
           {"match", "a", "-", "extra"},
           {"match", "a", "-", "--bogus"},
           {"match", "a", "-", "--replace"},
           {"match", "😀", "-"},
           {"match", "a", "-", "--replace", "😀"},
           {"match", "a", "/nonexistent/file"}}) {
    CliResult result = RunCommand(arguments, "a");
    EXPECT_EQ(result.ExitStatus, 2) << arguments.back();
    EXPECT_EQ(result.Out, "") << arguments.back();
    EXPECT_NE(result.Err.find("velthorn-cli match:"), std::string::npos) << arguments.back();
    if (arguments.back() != "/nonexistent/file") {
      EXPECT_TRUE(OneLineAndThePointerToTheHelp(result.Err, "match")) << result.Err;
    }
  }
  CliResult help = RunCommand({"match", "--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Out.find("--quote-marker"), std::string::npos);
}

// Whether a run opens a library whose file name holds `library`: the dynamic loader's own
// account of the libraries a run opens (LD_DEBUG=libs) tells.
bool RunOpens(const std::vector<std::string>& arguments, const std::string& library) {
  ::setenv("LD_DEBUG", "libs", 1);
  CliResult run = RunCommand(arguments);
  ::unsetenv("LD_DEBUG");
  return run.Err.find(library) != std::string::npos;
}

// The network stack (libcurl and the libraries it brings) is opened by the first request, as
// WinHTTP is bound then: posts and match never load it, request does.
TEST(NetworkLibrary, PostsAndMatchNeverOpenItARequestDoes) {
  EXPECT_FALSE(RunOpens({"posts", kThreadPage}, "libcurl.so"));
  EXPECT_FALSE(RunOpens({"match", "a(.)", kThreadPage}, "libcurl.so"));
  // Port 1 refuses the connection: the request fails, after opening the library.
  EXPECT_TRUE(RunOpens({"request", "http://127.0.0.1:1/"}, "libcurl.so"));
}

// Code page 936 and UTF-8 convert without ICU: posts and match of a code page 936 page, with
// Chinese text in the pattern, the replacement and the output, never load it.
TEST(IcuLibrary, PostsAndMatchOfACodePage936PageNeverOpenIt) {
  EXPECT_FALSE(RunOpens({"posts", "--threads", "1", kThreadPage}, "libicu"));
  EXPECT_FALSE(RunOpens({"posts", kThreadPage}, "libicu"));
  EXPECT_FALSE(RunOpens({"match", "\u4E2D|(.)\u6587", kThreadPage}, "libicu"));
  EXPECT_FALSE(RunOpens({"match", "中", kThreadPage, "--replace", "文$&"}, "libicu"));
}

}  // namespace
