// The command-line conventions of both programs over a small command of every kind of option:
// how values are written, what is refused and how, the help made from the options.
#include "runtime/command_line/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/command_line/help_text.h"
#include "runtime/command_line/option_checks.h"

namespace velthorn {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// The defaults show what an option leaves when it is not given. "unset" in particular tells an
// absent --name from one given an empty value.
struct Values {
  int Timeout = 30;
  double Rate = 1;
  std::string Name = "unset";
  std::vector<std::string> Tags;
  bool Flag = false;
  std::string Format;
  std::string File;
};

// No status means the arguments were read and the program should go on; a number is the exit
// status to end with, 0 after help or version and 2 after a usage error.
struct Outcome {
  std::optional<int> Status;
  std::string Out, Err;
  Values Read;
};

// Builds a fresh command line for each call, so that no value or count of uses carries over from
// one case to the next. The options write straight into the outcome being returned.
Outcome Parse(const std::vector<std::string>& arguments) {
  Outcome outcome;
  CommandLine commandLine("velthorn-test", "Tries the conventions.", "Exit status: 0 or 2.");
  CLI::App& app = commandLine.Options();
  Values& v = outcome.Read;
  app.add_option("--timeout", v.Timeout, "seconds for each phase")->type_name("S")->check(WholeNumber(1, 100, "seconds"));
  app.add_option("--rate", v.Rate, "how fast")->type_name("R")->check(DecimalNumber(0.5, 2));
  app.add_option("--name", v.Name, "a name")->type_name("TEXT");
  // TakeAll lets the option be repeated, while refusing extra arguments holds each use to one
  // value. Without the latter, --tag a f would take f as a second tag and leave no FILE.
  app.add_option("--tag", v.Tags, "a tag; repeat it for more")
      ->type_name("TAG")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  app.add_flag("--flag", v.Flag, "a switch");
  app.add_option("--format", v.Format, "table or tsv")->type_name("FORMAT")->check(OneOf({"table", "tsv", "json"}));
  // The one positional argument. Its type name is also what the user sees when it is absent: "FILE
  // is missing".
  app.add_option("file", v.File, "the input")->type_name("FILE")->required();
  // Both streams are captured around Parse alone. Each capture has to be ended by its matching Get
  // call before the next one starts, since GoogleTest allows one at a time per stream.
  CaptureStdout();
  CaptureStderr();
  outcome.Status = commandLine.Parse(arguments);
  outcome.Out = GetCapturedStdout();
  outcome.Err = GetCapturedStderr();
  return outcome;
}

// The whole of what a refused command writes to standard error: the problem after the program's
// name, then the pointer to the help.
std::string Refused(const std::string& problem) {
  return "velthorn-test: " + problem + "\nTry 'velthorn-test --help'.\n";
}

TEST(CommandLine, ValuesAreTakenInEitherSpellingAndDashDashEndsTheOptions) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Name, File;
  };
  // The value starts after the first equals sign, so --name=a=b gives a=b. After a bare -- even
  // --name is a file name, and a lone dash is an ordinary argument with or without it.
  const Case cases[] = {
      {{"--name", "value", "f"}, "value", "f"},
      {{"--name=value", "f"}, "value", "f"},
      {{"f", "--name=a=b"}, "a=b", "f"},
      // An empty value after the sign is the empty value, not the next argument.
      {{"--name=", "f"}, "", "f"},
      {{"--name", "", "f"}, "", "f"},
      // A value that begins with a dash belongs to its option.
      {{"--name", "-x", "f"}, "-x", "f"},
      {{"--", "--name"}, "unset", "--name"},
      {{"--name", "n", "--", "-"}, "n", "-"},
      {{"-"}, "unset", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    const Outcome outcome = Parse(c.Arguments);
    EXPECT_EQ(outcome.Status, std::nullopt) << outcome.Err;
    EXPECT_EQ(outcome.Read.Name, c.Name);
    EXPECT_EQ(outcome.Read.File, c.File);
  }
  // Options may stand on either side of the file. The tags keep the order in which they were
  // given, and 0.5 is accepted because the lower bound belongs to the range.
  const Outcome many = Parse({"--tag", "a", "f", "--tag=b", "--timeout=7", "--rate", "0.5", "--flag"});
  EXPECT_EQ(many.Status, std::nullopt) << many.Err;
  EXPECT_EQ(many.Read.Tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(many.Read.Timeout, 7);
  EXPECT_EQ(many.Read.Rate, 0.5);
  EXPECT_TRUE(many.Read.Flag);
  EXPECT_EQ(many.Read.File, "f");
}

TEST(CommandLine, AUsageErrorIsOneLineAndAPointerToTheHelp) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Problem;
  };
  // Some neighbours differ for a reason. 2147483648 is one more than a 32-bit int holds and must
  // get the ordinary range message, not wrap round. 1e2 equals 100, yet a whole number has to be
  // written in digits. In --tag a b f, the b becomes FILE, which leaves f as the surplus argument.
  const Case cases[] = {
      {{"--name", "a", "--name", "b", "f"}, "--name is given more than once"},
      {{"--name=a", "f", "--name=a"}, "--name is given more than once"},
      {{"--timeout", "-5", "f"}, "--timeout takes a whole number of seconds from 1 to 100, not '-5'"},
      {{"--timeout", "101", "f"}, "--timeout takes a whole number of seconds from 1 to 100, not '101'"},
      {{"--timeout", "2147483648", "f"}, "--timeout takes a whole number of seconds from 1 to 100, not '2147483648'"},
      {{"--timeout=1e2", "f"}, "--timeout takes a whole number of seconds from 1 to 100, not '1e2'"},
      {{"--timeout", "", "f"}, "--timeout takes a whole number of seconds from 1 to 100, not ''"},
      {{"--rate", "2.5", "f"}, "--rate takes a number from 0.5 to 2, not '2.5'"},
      {{"--rate", "inf", "f"}, "--rate takes a number from 0.5 to 2, not 'inf'"},
      {{"--format", "xml", "f"}, "--format takes table, tsv or json, not 'xml'"},
      {{"--timout", "3", "f"}, "unknown option '--timout' (did you mean '--timeout'?)"},
      {{"f", "--nmae=x"}, "unknown option '--nmae' (did you mean '--name'?)"},
      {{"--form", "f"}, "unknown option '--form' (did you mean '--format'?)"},
      {{"--bogus", "f"}, "unknown option '--bogus'"},
      // The unknown option is the fault, not the argument it pushed into the wrong place.
      {{"--bogus", "v", "f"}, "unknown option '--bogus'"},
      {{"-x", "f"}, "unknown option '-x' (put -- before an argument that begins with a dash)"},
      {{"f", "g"}, "unexpected argument 'g'"},
      {{"--", "f", "g"}, "unexpected argument 'g'"},
      {{}, "FILE is missing"},
      {{"f", "--name"}, "--name needs a value"},
      {{"--tag", "a", "b", "f"}, "unexpected argument 'f'"},
      // A switch, --help and --version take no value; CLI11's own words never show.
      {{"--flag=maybe", "f"}, "--flag takes no value"},
      {{"--flag=no", "f"}, "--flag takes no value"},
      {{"--help=x", "f"}, "--help takes no value"},
      {{"-h=1", "f"}, "-h takes no value"},
      {{"--version=1", "f"}, "--version takes no value"},
      {{"---name", "x", "f"}, "unknown option '---name'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    const Outcome outcome = Parse(c.Arguments);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_EQ(outcome.Err, Refused(c.Problem));
    // Nothing goes to standard output on an error, so a program reading that output does not take
    // the message for data.
    EXPECT_EQ(outcome.Out, "");
  }
}

TEST(CommandLine, HelpAndVersionArePrintedOnStandardOutputWhateverElseIsGiven) {
  // Made from the options registered in Parse, in their order: a required argument stands without
  // brackets, a repeatable option is followed by dots, and the type names stand for the values.
  // Adding or rewording an option there changes this text as well.
  const std::string help =
      "usage: velthorn-test [--timeout S] [--rate R] [--name TEXT] [--tag TAG]... [--flag]\n"
      "                     [--format FORMAT] FILE\n"
      "  Tries the conventions.\n"
      "\n"
      "Arguments:\n"
      "  FILE                the input\n"
      "\n"
      "Options:\n"
      "  --timeout S         seconds for each phase\n"
      "  --rate R            how fast\n"
      "  --name TEXT         a name\n"
      "  --tag TAG           a tag; repeat it for more\n"
      "  --flag              a switch\n"
      "  --format FORMAT     table or tsv\n"
      "  -h, --help          print this help and end\n"
      "  --version           print the version and end\n"
      "\n"
      "Exit status: 0 or 2.\n";
  // The last two commands are wrong in themselves, one with an unknown option and one with a
  // timeout below 1. Help must still win, with status 0 and no complaint, although it comes after
  // the mistake.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"f", "--bogus", "--help"}, {"--timeout", "0", "-h"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const Outcome outcome = Parse(arguments);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Out, help);
    EXPECT_EQ(outcome.Err, "");
  }
  const Outcome version = Parse({"--version"});
  EXPECT_EQ(version.Status, 0);
  // The expected version is the one the build defines, so a new release needs no change here.
  EXPECT_EQ(version.Out, std::string("velthorn-test ") + VELTHORN_PROJECT_VERSION + "\n");
  EXPECT_STREQ(ProgramVersion(), VELTHORN_PROJECT_VERSION);
}

TEST(CommandLine, HelpLinesAreWrappedAtSpacesUnderTheirColumn) {
  // The arguments are the indent and the full width, indent included. "  one two" is 9 columns and
  // would be 15 with the next word, so it breaks there; "  three four" is exactly 12 and still
  // fits.
  EXPECT_EQ(Wrapped("one two three four", 2, 12), "  one two\n  three four\n");
  // A line break already in the text is kept, even where the words would fit on one line.
  EXPECT_EQ(Wrapped("a\nb c", 0, 80), "a\nb c\n");
  // A word longer than the line stands on a line of its own.
  EXPECT_EQ(Wrapped("a $XDG_CONFIG_HOME/velthorn/配置.ini b", 1, 10), " a\n $XDG_CONFIG_HOME/velthorn/配置.ini\n b\n");
  // Columns are characters: 配置 is two, not six bytes' worth.
  EXPECT_EQ(Wrapped("配置 配置 配置", 0, 5), "配置 配置\n配置\n");
}

TEST(CommandLine, TheNearestWordIsOfferedOnlyWhenItIsNear) {
  const std::vector<std::string> commands = {"posts", "match", "request", "watch"};
  // Three kinds of slip: a letter left out, then two cases of neighbouring letters swapped. "list"
  // and "x" resemble no command closely enough, and the answer is empty text, which means no
  // suggestion.
  EXPECT_EQ(NearestWord("wach", commands), "watch");
  EXPECT_EQ(NearestWord("reqeust", commands), "request");
  EXPECT_EQ(NearestWord("psots", commands), "posts");
  EXPECT_EQ(NearestWord("list", commands), "");
  EXPECT_EQ(NearestWord("x", commands), "");
  const std::vector<std::string> options = {"--proxy", "--proxy-user", "--proxy-password", "--password"};
  EXPECT_EQ(NearestWord("--proxy-pass", options), "--proxy-password");  // the start of one name
  // This too begins three of the names, but it is one letter short of --proxy, and being that near
  // decides it. --pro, two letters short, is not near enough, and as a beginning it fits too many.
  EXPECT_EQ(NearestWord("--prox", options), "--proxy");
  EXPECT_EQ(NearestWord("--pro", options), "");  // the start of three
  EXPECT_EQ(NearestWord("--pasword", options), "--password");
}

}  // namespace
}  // namespace velthorn
