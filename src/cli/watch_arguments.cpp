// Parses watch's arguments: every option takes its value from the next argument, a lone
// number picks a thread, and options that contradict each other are refused.
#include "cli/watch_arguments.h"

#include <charconv>
#include <climits>

namespace velthorn::cli {

using watch::OutputFormat;
using watch::WatchOptions;
using watch::kShortestRoundSeconds;

const char* const kWatchUsage =
    "usage: velthorn-cli watch [--config FILE | --url ADDRESS ...] [1|2|N] [--state FILE]\n"
    "                          [--every SECONDS] [--format table|tsv|json] [--json]\n"
    "                          [--notify COMMAND] [--max-time S]\n"
    "  Works out each thread's last page as the window does at start and fetches it, all\n"
    "  threads side by side (or only thread N), and prints the posts.\n"
#ifdef _WIN32
    "  --config FILE     the two thread addresses (default: 配置.ini beside velthorn-cli)\n"
#else
    "  --config FILE     the two thread addresses (default: 配置.ini beside velthorn-cli, else\n"
    "                    $XDG_CONFIG_HOME/velthorn/配置.ini, by default ~/.config/velthorn/)\n"
#endif
    "  --url ADDRESS     a thread's first-page address instead, with -1 where the page number\n"
    "                    stands; repeat it for more threads, numbered in the order given\n"
    "  --state FILE      remembers what was reported: only new posts are printed, and a\n"
    "                    thread that moved on to new pages is followed there\n"
    "  --every SECONDS   repeats the round every SECONDS (at least 10) until Ctrl+C or SIGTERM\n"
    "  --format FORMAT   table (default), tsv (thread number and the four cells, one post a\n"
    "                    line) or json; --json is --format json\n"
    "  --notify COMMAND  after a round with new posts, runs COMMAND through the shell with the\n"
    "                    JSON document on its standard input and VELTHORN_NEW_COUNT set\n"
    "  --max-time S      time limit of each thread's downloads (default 120 seconds)\n"
    "  Exit status: 0 posts printed, 3 nothing new, 1 a thread failed (named on stderr),\n"
    "  2 usage error or unreadable input.\n";

namespace {

// A whole decimal number from `low` to INT_MAX, nothing else.
std::optional<int> NumberOf(const std::string& text, int low) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < low) return std::nullopt;
  return value;
}

bool IsThreadNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

ParseOutcome ParseWatchOptions(const std::vector<std::string>& arguments, WatchOptions& options,
                               std::string& problem) {
  std::optional<OutputFormat> format;
  bool jsonAlias = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return ParseOutcome::Help;
    if (argument == "--json") {
      jsonAlias = true;
      continue;
    }
    if (IsThreadNumber(argument)) {
      const std::optional<int> number = NumberOf(argument, 1);
      if (!number || options.Thread) {
        problem = options.Thread ? "only one thread number may be given" : "no thread " + argument;
        return ParseOutcome::UsageError;
      }
      options.Thread = number;
      continue;
    }
    const bool takesValue = argument == "--config" || argument == "--url" || argument == "--state" ||
                            argument == "--every" || argument == "--format" || argument == "--notify" ||
                            argument == "--max-time";
    if (!takesValue) {
      problem = "unexpected argument '" + argument + "'";
      return ParseOutcome::UsageError;
    }
    if (i + 1 >= arguments.size()) {
      problem = argument + " needs a value";
      return ParseOutcome::UsageError;
    }
    const std::string& value = arguments[++i];
    if (argument == "--config") {
      options.ConfigFile = value;
    } else if (argument == "--url") {
      options.Urls.push_back(value);
    } else if (argument == "--state") {
      options.StateFile = value;
    } else if (argument == "--notify") {
      options.NotifyCommand = value;
    } else if (argument == "--every") {
      options.EverySeconds = NumberOf(value, kShortestRoundSeconds);
      if (!options.EverySeconds) {
        problem = "--every takes a whole number of seconds, at least " + std::to_string(kShortestRoundSeconds);
        return ParseOutcome::UsageError;
      }
    } else if (argument == "--max-time") {
      const std::optional<int> seconds = NumberOf(value, 1);
      if (!seconds) {
        problem = "--max-time takes a whole number of seconds, at least 1";
        return ParseOutcome::UsageError;
      }
      options.MaxTimeSeconds = *seconds;
    } else if (value == "table" || value == "tsv" || value == "json") {
      format = value == "table" ? OutputFormat::Table : value == "tsv" ? OutputFormat::Tsv : OutputFormat::Json;
    } else {
      problem = "--format takes table, tsv or json";
      return ParseOutcome::UsageError;
    }
  }

  if (jsonAlias && format && *format != OutputFormat::Json) {
    problem = "--json contradicts --format";
    return ParseOutcome::UsageError;
  }
  options.Format = jsonAlias ? OutputFormat::Json : format.value_or(OutputFormat::Table);
  if (options.ConfigFile && !options.Urls.empty()) {
    problem = "--config and --url exclude each other";
    return ParseOutcome::UsageError;
  }
  if (options.StateFile && options.StateFile->empty()) {
    problem = "--state needs a file name";
    return ParseOutcome::UsageError;
  }
  if (options.NotifyCommand && options.NotifyCommand->empty()) {
    problem = "--notify needs a command";
    return ParseOutcome::UsageError;
  }
  for (const std::string& url : options.Urls) {
    if (url.empty()) {
      problem = "--url needs an address";
      return ParseOutcome::UsageError;
    }
  }
  const int threadCount = options.Urls.empty() ? 2 : static_cast<int>(options.Urls.size());
  if (options.Thread && *options.Thread > threadCount) {
    problem = "no thread " + std::to_string(*options.Thread) + " (there are " + std::to_string(threadCount) + ")";
    return ParseOutcome::UsageError;
  }
  return ParseOutcome::Run;
}

}  // namespace velthorn::cli
