// Parses watch's arguments: each option is added once below, with its check and its line of
// help; a lone number picks a thread, and options that contradict each other are refused.
#include "cli/watch_arguments.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>

#include "runtime/command_line/command_line.h"
#include "runtime/command_line/first_page_limits_option.h"
#include "runtime/command_line/option_checks.h"
#include "cli/argument_text.h"
#include "cli/secret_input.h"
#include "cli/watch_polite_options.h"
#include "http/request_address.h"
#include "posts/layout.h"
#include "watch/post_filter.h"
#include "watch/watch_list.h"
#include "watch/watched_threads.h"

namespace velthorn::cli {

using watch::OutputFormat;
using watch::WatchOptions;
using watch::kShortestRoundSeconds;

namespace {

// Turns watch's arguments into one options record, or into an exit status when the run ends here.
// The option parser checks each value by itself and writes most of them straight into the record;
// a few wait in locals for a further step. After parsing, the order counts: the thread number is
// decoded, the options are checked against each other, and then the password is fetched. Warnings
// and the choice of formats come last, once nothing can refuse the arguments any more.
constexpr const char* kSummary =
    "Works out each thread's last page as the window does at start and fetches it, all threads side by side "
    "(or only thread N), and prints the posts.";

// The seconds follow from the defaults: with 4 requests at a time to a forum, 8 threads take two
// turns of 120 seconds, which makes 240. They are plain text here, so a changed default of
// --max-time or --per-host has to be changed in this text too.
constexpr const char* kFooter =
    "How long a round takes at most: --max-time for each --per-host threads of one forum in turn, the forums side "
    "by side (by default 120 seconds for up to 4 threads of a forum, 240 for up to 8), and at least --delay for "
    "each request to one forum after its first (a thread with nothing new costs one request where its pages "
    "show the pager; a forum that answers 429 or 503 is not asked for the thread before its Retry-After), plus "
    "up to --max-time waiting for a --state file that another run holds, plus --notify-timeout for the "
    "notification.\n"
    "Exit status: 0 posts printed, 3 nothing new, 1 a thread failed (named on standard error), 2 usage error or "
    "unreadable input.";

#ifdef _WIN32
constexpr const char* kConfigHelp = "the thread addresses (default: 配置.ini beside velthorn-cli)";
#else
constexpr const char* kConfigHelp =
    "the thread addresses (default: 配置.ini beside velthorn-cli, else $XDG_CONFIG_HOME/velthorn/配置.ini, by "
    "default ~/.config/velthorn/配置.ini)";
#endif

#ifdef _WIN32
// Shown in the help of --watch-list and used for nothing else; whether a default list exists is
// asked of watch::DefaultWatchList.
constexpr const char* kDefaultWatchList = "watch.ini beside velthorn-cli";
#else
constexpr const char* kDefaultWatchList = "$XDG_CONFIG_HOME/velthorn/watch.ini, by default ~/.config/velthorn/watch.ini";
#endif

// Problems that no one option shows: contradicting options, empty names, a thread beyond the
// threads there are.
std::optional<std::string> ProblemOfTheWhole(const WatchOptions& options, const std::optional<std::string>& format,
                                             bool jsonAlias) {
  // --json beside --format json says the same thing twice and is accepted; beside table or tsv it
  // is refused.
  if (jsonAlias && format && *format != "json") return "--json contradicts --format";
  if (options.DryRun && options.EverySeconds) return "--dry-run contradicts --every";
  // An empty name would be found out only after the round's fetches, or not at all.
  const std::pair<const std::optional<std::string>*, const char*> named[] = {
      {&options.ConfigFile, "--config needs a file name"},
      {&options.WatchList, "--watch-list needs a file name"},
      {&options.StateFile, "--state needs a file name"},
      {&options.NotifyCommand, "--notify needs a command"},
      {&options.NotifyFailureCommand, "--notify-failure needs a command"},
      {&options.LayoutName, "--layout needs a name or a file name"},
      {&options.CookiesFile, "--cookies-file needs a file name"},
      {&options.CookieJarFile, "--cookie-jar needs a file name"},
      {&options.FeedFile, "--feed needs a file name"},
  };
  // An option that was not given holds nullopt and is passed over; one given as an empty string is
  // the problem. With several of them, the first in the table's order is told.
  for (const auto& [value, problem] : named) {
    if (*value && (*value)->empty()) return problem;
  }
  for (const std::string& url : options.Urls) {
    if (url.empty()) return "--url needs an address";
    if (std::optional<std::string> problem = AddressProblem(url)) return problem;
  }
  // The pattern is converted to the code page and tried here, so that a bad one ends as a usage
  // error before a round begins.
  if (options.GrepPattern) {
    const std::optional<Text> pattern = TextFromArgument(*options.GrepPattern);
    if (!pattern) return "--grep holds a character that code page 936 cannot represent";
    if (const std::string problem = watch::FilterPatternProblem(*pattern); !problem.empty()) return "--grep: " + problem;
  }
  // In practice this catches 0: the thread argument admits digits alone, so no negative number
  // arrives.
  if (options.Thread && *options.Thread < 1) return "no thread 0 (threads are numbered from 1)";
  // A watch list's threads are counted once it is read.
  const bool listed = options.WatchList || (options.Urls.empty() && !options.ConfigFile && !watch::DefaultWatchList().empty());
  // Without --url two threads are counted. With three addresses, thread 3 passes and thread 4 is
  // answered with "no thread 4 (there are 3)". For a watch list the upper bound is left open here.
  const int threadCount = options.Urls.empty() ? 2 : static_cast<int>(options.Urls.size());
  if (options.Thread && !listed && *options.Thread > threadCount) {
    return "no thread " + std::to_string(*options.Thread) + " (there are " + std::to_string(threadCount) + ")";
  }
  return std::nullopt;
}

// Every user of the machine reads the arguments (ps): a password among them is told once,
// with the way to keep it out.
void WarnOfVisiblePasswords(const std::string& program, const std::vector<std::string>& urls) {
  for (std::size_t index = 0; index < urls.size(); ++index) {
    const std::optional<AddressUser> user = UserOf(urls[index]);
    // An address without a user, or with a user alone, gives no warning. The others are named by
    // their number in the order given, so that the password is not printed again.
    if (!user || !user->Password) continue;
    std::fprintf(stderr,
                 "%s: warning: the address of thread %zu holds a password, which other users of the machine can see "
                 "as every argument: name the user alone (http://USER@host/...) and give the password with "
                 "--password-file or VELTHORN_PASSWORD\n",
                 program.c_str(), index + 1);
  }
}

}  // namespace

// Returns nullopt once `options` is complete, else the status to end with; `options` may then be
// partly filled and is not to be used. The parser keeps references to the variables bound below,
// so each has to live until Parse has run.
std::optional<int> ParseWatchArguments(const std::vector<std::string>& arguments, WatchOptions& options) {
  CommandLine commandLine("velthorn-cli watch", kSummary, kFooter);
  CLI::App& app = commandLine.Options();
  // Kept because --url and --watch-list exclude it. An option has to be added before another can
  // exclude it, so the order of these three matters.
  CLI::Option* config = app.add_option("--config", options.ConfigFile, kConfigHelp)->type_name("FILE");
  // TakeAll lets the option be repeated, while allow_extra_args(false) gives each occurrence a
  // single value. In "--url A 2" the 2 is therefore left for the thread argument instead of
  // becoming a second address.
  app.add_option("--url", options.Urls,
                 "a thread's first-page address instead, with -1 where the page number stands; repeat it for more "
                 "threads, numbered in the order given. A password in it is visible to other users of the machine, "
                 "as every argument is: name the user alone (http://USER@host/...) and give --password-file or "
                 "VELTHORN_PASSWORD")
      ->type_name("ADDRESS")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false)
      ->excludes(config);
  // substr(5) drops the first five characters of the key names, so a change to how
  // WatchListKeyNames begins shows in this help. A text shorter than that would make substr throw.
  app.add_option("--watch-list", options.WatchList,
                 "the threads to watch: a file of one [NAME] section a thread, with its url and, for that thread "
                 "only, " + watch::WatchListKeyNames().substr(5) + " (default: " + kDefaultWatchList +
                     " where it exists and neither --url nor --config is given)")
      ->type_name("FILE")
      ->excludes(config)
      ->excludes("--url");
  app.add_option("--state", options.StateFile,
                 "remembers what was reported: only new posts are printed, and a thread that moved on to new pages "
                 "is followed there")
      ->type_name("FILE");
  // Help and check take the lower bound from one constant, so they cannot disagree.
  app.add_option("--every", options.EverySeconds,
                 "repeats the round every SECONDS (at least " + std::to_string(kShortestRoundSeconds) +
                     ") until Ctrl+C or SIGTERM")
      ->type_name("SECONDS")
      ->check(WholeNumber(kShortestRoundSeconds, INT_MAX, "seconds"));
  // Stays nullopt unless --format is given, so that the check for contradictions can tell a table
  // asked for from the default. The default is filled in at the end.
  std::optional<std::string> format;
  app.add_option("--format", format,
                 "table (the default), tsv (the thread number and the four cells, one post a line) or json")
      ->type_name("table|tsv|json")
      ->check(OneOf({"table", "tsv", "json"}));
  bool jsonAlias = false;
  app.add_flag("--json", jsonAlias, "the same as --format json");
  app.add_option("--notify", options.NotifyCommand,
                 "after a round with new posts, runs COMMAND through the shell with the round's JSON document on "
                 "one line on its standard input (a command that appends them to a file makes JSON Lines) and "
                 "VELTHORN_NEW_COUNT set")
      ->type_name("COMMAND");
  // Preset to the default, as nothing later needs to know whether the option was given.
  std::string notifyFormat = "json";
  app.add_option("--notify-format", notifyFormat,
                 "what --notify gets: json (the default) or text (a line a post, the thread first, for mail and "
                 "push messages)")
      ->type_name("json|text")
      ->check(OneOf({"json", "text"}));
  app.add_option("--max-time", options.MaxTimeSeconds,
                 "time limit of each thread's downloads, counted from its first request (default 120)")
      ->type_name("SECONDS")
      ->check(WholeNumber(1, 10'000'000, "seconds"));
  // The lower bound is 2 because the page seen last counts as one: with 1 it would use up the
  // round, and a thread that is behind would not get on to a new page.
  app.add_option("--max-pages", options.MaxPagesPerRound,
                 "pages one thread reads in a round, the one seen last included (default 50); a thread further "
                 "behind goes on from there in the next round")
      ->type_name("N")
      ->check(WholeNumber(2, 100'000, "pages"));
  AddFirstPageLimitsOption(app, options.FirstPageLimits);
  app.add_option("--per-host", options.RequestsPerHost,
                 "requests at a time to one forum, however many of its threads are watched (default 4)")
      ->type_name("N")
      ->check(WholeNumber(1, 1'000, "requests"));
  app.add_option("--notify-timeout", options.NotifyTimeoutSeconds,
                 "time limit of the --notify command, then it is ended with all it started (default 60)")
      ->type_name("SECONDS")
      ->check(WholeNumber(1, 10'000'000, "seconds"));
  app.add_option("--layout", options.LayoutName,
                 "how the threads' pages are read: auto (the default: the window's where its pattern finds posts on "
                 "the first page, else the one of the forum engine the page comes from, kept in the state once "
                 "chosen), one of " +
                     posts::BuiltInLayoutNames() + ", or a layout file of your own")
      ->type_name("NAME|FILE");
  app.add_option("--author", options.Authors,
                 "print and tell only new posts by this author (repeat it for more); every post is still "
                 "remembered")
      ->type_name("NAME");
  app.add_option("--grep", options.GrepPattern,
                 "print and tell only new posts in which PATTERN (the RegExp dialect, letter case ignored) finds "
                 "something in a cell")
      ->type_name("PATTERN");
  app.add_option("--cookies-file", options.CookiesFile,
                 "cookies to send (a browser's cookies.txt, or a file of one Cookie: line), to the addresses they "
                 "match; never printed or stored in the state")
      ->type_name("FILE");
  // Holds the file's name, not the password; the file is read after the options have been checked
  // together.
  std::string passwordFile;
  app.add_option("--password-file", passwordFile,
                 "the password of the user an address names without one (http://USER@host/...): the first line of "
                 "FILE, - reads standard input; else VELTHORN_PASSWORD")
      ->type_name("FILE");
  app.add_option("--cookie-jar", options.CookieJarFile,
                 "keeps the cookies the forums set in FILE (cookies.txt format, mode 0600), read at the start and "
                 "written after every round")
      ->type_name("FILE");
  app.add_option("--feed", options.FeedFile,
                 "keeps an Atom feed of the newest posts in FILE, one entry per post, brought up to date after "
                 "each round with news")
      ->type_name("FILE");
  app.add_option("--feed-entries", options.FeedEntries, "how many posts the feed keeps (default 200)")
      ->type_name("N")
      ->check(WholeNumber(1, 100'000, "entries"));
  app.add_option("--notify-failure", options.NotifyFailureCommand,
                 "runs COMMAND, as --notify, when a thread has failed in N rounds in a row (once an outage) and "
                 "when it works again, with {\"alerts\": [...]} on its standard input; the count is kept in the "
                 "state between runs")
      ->type_name("COMMAND");
  app.add_option("--failures", options.FailuresBeforeAlert, "failed rounds in a row before --notify-failure (default 3)")
      ->type_name("N")
      ->check(WholeNumber(1, 1'000'000, "rounds"));
  app.add_flag("--dry-run", options.DryRun,
               "prints what the round would print, and saves nothing: no state, cookie jar or feed is written, no "
               "command run");
  app.add_flag("--quiet,-q", options.Quiet,
               "standard error for failures only: no warnings, no progress line, no line a round with --every");
  // Gathers what the parser reads for these options; TakePoliteOptions carries it over into
  // `options` after parsing.
  PoliteOptions polite;
  AddPoliteOptions(app, options, polite);
  // Taken as text so that a word that is no number can be answered as an unexpected argument, and
  // a number too long for an int as a thread that does not exist.
  std::string thread;
  app.add_option("thread", thread, "watch only that thread, numbered from 1")->type_name("1|2|N");
  // Until this call the bound variables hold their defaults; everything below relies on the values
  // it stores. A status means that the run ends here.
  if (std::optional<int> status = commandLine.Parse(arguments)) return status;

  if (!thread.empty()) {
    // A sign is no digit, so "+2" is refused just as "2x" is.
    if (thread.find_first_not_of("0123456789") != std::string::npos) {
      return commandLine.UsageError("unexpected argument '" + thread + "'");
    }
    // Digits beyond an int name a thread beyond every one there is.
    int number = INT_MAX;
    // from_chars leaves `number` untouched when the value does not fit, so 99999999999 stays
    // INT_MAX. The result needs no look, since the text is known to be digits.
    std::from_chars(thread.data(), thread.data() + thread.size(), number);
    options.Thread = number;
  }
  // Comes after the thread number is set, which it checks too, and before the password is read: a
  // password file named "-" would otherwise have the user type into standard input just to be
  // shown a usage error.
  if (std::optional<std::string> problem = ProblemOfTheWhole(options, format, jsonAlias)) {
    return commandLine.UsageError(*problem);
  }
  // A named file wins over the environment, even when its first line is empty; VELTHORN_PASSWORD
  // is asked for when --password-file is absent.
  if (!passwordFile.empty()) {
    std::string password;
    std::string problem;
    // The arguments themselves are in order, so the reason is printed alone and not as a usage
    // error; the status is the one the footer gives for unreadable input.
    if (!ReadPasswordFile("--password-file", passwordFile, password, problem)) {
      std::fprintf(stderr, "%s: %s\n", commandLine.Program().c_str(), problem.c_str());
      return 2;
    }
    options.Password = std::move(password);
  } else if (const char* password = FromEnvironment("VELTHORN_PASSWORD")) {
    options.Password = password;
  }
  if (std::optional<int> status = TakePoliteOptions(commandLine, polite, options)) return status;
  // Placed after the last step that can refuse the arguments, so a usage error is not preceded by
  // this warning. Addresses from --url are looked at, as they are the ones that stand in the
  // arguments.
  WarnOfVisiblePasswords(commandLine.Program(), options.Urls);
  // The option's check has let through json and text alone, so whatever is not text is json.
  options.NotifyInput = notifyFormat == "text" ? watch::NotifyFormat::Text : watch::NotifyFormat::Json;
  // Where both options were given they agree on json, anything else having been refused above, so
  // it does not matter which is looked at first. With neither, the table is chosen.
  const std::string chosen = jsonAlias ? "json" : format.value_or("table");
  options.Format = chosen == "json" ? OutputFormat::Json : chosen == "tsv" ? OutputFormat::Tsv : OutputFormat::Table;
  return std::nullopt;
}

}  // namespace velthorn::cli
