// velthorn-cli as a whole process: the conventions every command keeps (--opt=value, --, an
// option given twice, numbers out of range, an unknown option, help COMMAND, --version) and
// the one line a usage error is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/cli_process.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A refused port: a request there fails at once without a server.
const std::string kRefusedUrl = "http://127.0.0.1:1/";

// A page of `posts` posts in the window's shape (code page 936: "自动取数时间" in its bytes).
std::string WindowPage(int posts) {
  std::string page;
  // Each post gets its own id, p0, p1 and so on, and takes a little over 100 bytes, so the number
  // of posts sets the size of the page; zero posts give an empty page.
  for (int post = 0; post < posts; ++post) {
    page += "<div id=\"p" + std::to_string(post) +
            "\" class=\"b\">x&nbsp;&nbsp;b - c&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
            "\xD7\xD4\xB6\xAF\xC8\xA1\xCA\xFD\xCA\xB1\xBC\xE4:t</div>\n";
  }
  return page;
}

TEST(CliConventions, ValuesMayFollowAnEqualsSignAndDashDashEndsTheOptions) {
  // The lone - stands for standard input, here "aXa"; both a's are replaced and the X is kept.
  const CliResult replaced = RunCli({"match", "a", "-", "--replace=b"}, "aXa");
  EXPECT_EQ(replaced.ExitStatus, 0) << replaced.Err;
  EXPECT_EQ(replaced.Out, "bXb");
  // Nothing after the equals sign is a value of its own, the empty text, so the matches are
  // deleted and "X" remains. That differs from an option with no value at all, which is refused as
  // --data is in the table below.
  const CliResult emptyReplacement = RunCli({"match", "a", "-", "--replace="}, "aXa");
  EXPECT_EQ(emptyReplacement.Out, "X") << emptyReplacement.Err;

  const CliResult request = RunCli({"request", "--timeout=2", "--max-time=5", kRefusedUrl});
  // Status 1 together with a JSON document shows that both limits were accepted and the request
  // was tried; a usage error would give 2 and leave the output empty.
  EXPECT_EQ(request.ExitStatus, 1) << request.Err;
  EXPECT_EQ(nlohmann::json::parse(request.Out, nullptr, false)["status"], "711 发送请求失败!");

  // The configuration named with = is the one read (and it is missing).
  const CliResult watch = RunCli({"watch", "--format=tsv", "--config=/nonexistent/velthorn.ini"});
  EXPECT_EQ(watch.ExitStatus, 2);
  EXPECT_THAT(watch.Err, HasSubstr("/nonexistent/velthorn.ini"));
  // A configuration that cannot be read shares exit status 2 with usage errors but is not one, so
  // the pointer to the help must not follow.
  EXPECT_THAT(watch.Err, Not(HasSubstr("Try '")));

  // After --, an argument that begins with a dash is an argument.
  const CliResult dashPattern = RunCli({"match", "--", "-a", "-"}, "x-a");
  EXPECT_EQ(dashPattern.ExitStatus, 0) << dashPattern.Err;
  EXPECT_EQ(nlohmann::json::parse(dashPattern.Out, nullptr, false)["count"], 1);
  const CliResult dashFile = RunCli({"posts", "--", "--page.html"});
  EXPECT_EQ(dashFile.ExitStatus, 2);
  // The complaint is about reading the file, not about an unknown option, which proves that the
  // name got past the option parser.
  EXPECT_THAT(dashFile.Err, StartsWith("velthorn-cli posts: cannot read '--page.html'"));
}

TEST(CliConventions, AUsageErrorIsOneLineThenThePointerToTheCommandsHelp) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Problem;
  };
  // An option given twice is refused whether it takes a value or is a plain switch, and also when
  // one use is written with a space and the other with an equals sign. The -5 after --timeout is
  // taken as its value, so the range is reported rather than an unknown option. --max-time has
  // different lower limits: request takes fractions from 0.001, watch whole seconds from 1. A near
  // miss such as --timout gets a suggestion, while -x gets the hint about -- instead.
  const Case cases[] = {
      {{"request", kRefusedUrl, "--timeout", "1", "--timeout", "2"}, "--timeout is given more than once"},
      {{"watch", "--state", "a.json", "--state", "b.json"}, "--state is given more than once"},
      {{"match", "a", "-", "--replace", "x", "--replace=y"}, "--replace is given more than once"},
      {{"watch", "--json", "--json"}, "--json is given more than once"},
      {{"match", "--case-sensitive", "a", "-", "--case-sensitive"}, "--case-sensitive is given more than once"},
      {{"request", "--timeout", "-5", kRefusedUrl},
       "--timeout takes a whole number of seconds from 1 to 2147483, not '-5'"},
      {{"request", "--max-time", "2147483647", kRefusedUrl},
       "--max-time takes a number of seconds from 0.001 to 10000000, not '2147483647'"},
      {{"watch", "--max-time", "2147483647"}, "--max-time takes a whole number of seconds from 1 to 10000000, not '2147483647'"},
      {{"watch", "--every", "9"}, "--every takes a whole number of seconds from 10 to 2147483647, not '9'"},
      {{"watch", "--format", "xml"}, "--format takes table, tsv or json, not 'xml'"},
      {{"request", kRefusedUrl, "--timout", "3"}, "unknown option '--timout' (did you mean '--timeout'?)"},
      {{"watch", "--stat", "s.json"}, "unknown option '--stat' (did you mean '--state'?)"},
      {{"match", "-x", "-"}, "unknown option '-x' (put -- before an argument that begins with a dash)"},
      {{"posts", "a.html", "b.html"}, "unexpected argument 'b.html'"},
      {{"posts"}, "FILE|- is missing"},
      {{"request"}, "URL is missing"},
      {{"request", kRefusedUrl, "--data"}, "--data needs a value"},
      {{"watch", "0"}, "no thread 0 (threads are numbered from 1)"},
      {{"watch", "3"}, "no thread 3 (there are 2)"},
      {{"watch", "--url", "forum.example/t-1.html"},
       "the address 'forum.example/t-1.html' has no scheme: begin it with http:// or https://"},
      {{"request", "htp://127.0.0.1/"}, "the address 'htp://127.0.0.1/' has the scheme 'htp': only http:// and https:// are requested"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    const CliResult result = RunCli(c.Arguments);
    EXPECT_EQ(result.ExitStatus, 2);
    // The whole of standard error is compared, so an extra line fails the case too. The first
    // argument is the command and appears in both lines: {"posts"} must give "velthorn-cli posts:
    // FILE|- is missing" and then "Try 'velthorn-cli posts --help'."
    EXPECT_EQ(result.Err, "velthorn-cli " + c.Arguments[0] + ": " + c.Problem + "\nTry 'velthorn-cli " +
                              c.Arguments[0] + " --help'.\n");
    EXPECT_EQ(result.Out, "");
  }
  const CliResult unknown = RunCli({"wacth"});
  EXPECT_EQ(unknown.ExitStatus, 2);
  // With no valid command to name, the prefix is the program alone and the pointer leads to the
  // general help.
  EXPECT_EQ(unknown.Err, "velthorn-cli: unknown command 'wacth' (did you mean 'watch'?)\nTry 'velthorn-cli --help'.\n");
  // Before the command, an option is one of the program's own.
  const CliResult option = RunCli({"--versoin"});
  EXPECT_EQ(option.ExitStatus, 2);
  EXPECT_EQ(option.Err, "velthorn-cli: unknown option '--versoin' (did you mean '--version'?)\nTry 'velthorn-cli --help'.\n");
  const CliResult none = RunCli({});
  EXPECT_EQ(none.ExitStatus, 2);
  // The leading newline in the expected text requires some line before the pointer; its wording is
  // left open.
  EXPECT_THAT(none.Err, HasSubstr("\nTry 'velthorn-cli --help'.\n"));
}

// Output that never reached its file is a failure that names the command and the reason, whether
// it failed at the end or long before (more than a buffer's worth).
TEST(CliConventions, OutputThatCannotBeWrittenIsToldWithTheCommandAndTheReason) {
  const std::string smallPage = WriteTemporaryFile("small.html", WindowPage(3));
  // At 20000 posts the page is over 2 MB, so its output can fail in the middle of the run, while
  // the small page's may fail only when buffers are flushed at the end.
  const std::string largePage = WriteTemporaryFile("large.html", WindowPage(20000));
  const std::vector<std::string> cases[] = {
      {"posts", smallPage},
      {"posts", largePage},
      {"posts", "--threads", "1", largePage},
      {"posts", "--format", "json", largePage},
      {"match", "x", largePage},
      {"match", "x", largePage, "--replace", "y"},
      {"posts", "--help"},
      {"watch", "--help"},
      {"request", "--version"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // Linux lets /dev/full be opened for writing but fails each write with ENOSPC, which is where
    // "No space left on device" comes from. The device is opened afresh for each case and closed
    // again after the run.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const CliResult result = RunCliWritingTo(arguments, full);
    ::close(full);
    EXPECT_EQ(result.ExitStatus, 1);
    // Only the start and the reason are fixed, because what could not be written is worded
    // differently from case to case.
    EXPECT_THAT(result.Err, StartsWith("velthorn-cli " + arguments[0] + ": cannot write "));
    EXPECT_THAT(result.Err, EndsWith(": No space left on device\n"));
  }
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const CliResult general = RunCliWritingTo({"--help"}, full);
  ::close(full);
  // The general help belongs to no command, so the message carries only the program's name.
  EXPECT_EQ(general.Err, "velthorn-cli: cannot write the output: No space left on device\n");
}

TEST(CliConventions, HelpCommandIsTheCommandsHelpAndEveryCommandTellsTheVersion) {
  for (const std::string command : {"posts", "match", "request", "watch"}) {
    SCOPED_TRACE(command);
    const CliResult help = RunCli({"help", command});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_THAT(help.Out, StartsWith("usage: velthorn-cli " + command));
    // All three ways of asking must give the same bytes, so a change to a command's help has to
    // reach each of them.
    EXPECT_EQ(help.Out, RunCli({command, "--help"}).Out);
    EXPECT_EQ(help.Out, RunCli({command, "-h"}).Out);
    const CliResult version = RunCli({command, "--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Out, std::string("velthorn-cli ") + VELTHORN_PROJECT_VERSION + "\n");
  }
  const CliResult general = RunCli({"help"});
  EXPECT_EQ(general.ExitStatus, 0);
  EXPECT_EQ(general.Out, RunCli({"--help"}).Out);
  // The blanks on both sides match watch as an entry in the list of commands, not as part of
  // another word.
  EXPECT_THAT(general.Out, HasSubstr("  watch "));
  EXPECT_EQ(RunCli({"--version"}).Out, std::string("velthorn-cli ") + VELTHORN_PROJECT_VERSION + "\n");
  // What follows help is a command, whatever it looks like.
  const std::pair<std::string, std::string> unknown[] = {
      {"wacth", "unknown command 'wacth' (did you mean 'watch'?)"},
      {"--version", "unknown command '--version'"},
      {"--help", "unknown command '--help'"},
  };
  for (const auto& [word, problem] : unknown) {
    const CliResult result = RunCli({"help", word});
    EXPECT_EQ(result.ExitStatus, 2) << word;
    EXPECT_EQ(result.Err, "velthorn-cli: " + problem + "\nTry 'velthorn-cli --help'.\n");
    EXPECT_EQ(result.Out, "") << word;
  }
}

}  // namespace
