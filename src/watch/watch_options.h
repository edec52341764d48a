// What a watch is told: which threads, where the state lives, how often, in which format,
// whom to tell, how long each thread and the notification may take, and how much a round
// asks of a forum. The command line fills it in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/http_get_limits.h"
#include "watch/proxy_choice.h"

namespace velthorn::watch {

enum class OutputFormat { Table, Tsv, Json };
// What --notify gets on its input: the round's JSON on one line, or a line a post for people.
enum class NotifyFormat { Json, Text };

struct WatchOptions {
  std::optional<std::string> ConfigFile;  // UTF-8 name
  std::optional<std::string> WatchList;   // UTF-8 name of a watch list (watch_list.h)
  std::vector<std::string> Urls;          // first-page addresses, UTF-8, in thread order
  std::optional<int> Thread;              // the one thread picked, numbered from 1
  std::optional<std::string> ThreadName;  // or the watch list's thread of this name
  // What a round would print, and nothing saved: no state, cookie jar or feed written, no
  // command run.
  bool DryRun = false;
  std::optional<std::string> StateFile;   // UTF-8 name
  std::optional<int> EverySeconds;
  OutputFormat Format = OutputFormat::Table;
  std::optional<std::string> NotifyCommand;
  NotifyFormat NotifyInput = NotifyFormat::Json;
  int MaxTimeSeconds = 120;         // for all of one thread's downloads
  int MaxPagesPerRound = 50;        // pages one thread reads in one round, the one seen last included
  int NotifyTimeoutSeconds = 60;    // then the notification and all it started are ended
  int RequestsPerHost = 4;          // requests at a time to one host
  HttpGetLimits FirstPageLimits;    // of the plain GET of a first page, at most the platform's
  // How the threads' pages are read: a built-in layout's name or a layout file; none: the
  // window's.
  std::optional<std::string> LayoutName;
  // Only new posts by these authors (UTF-8), and only those in which the pattern (UTF-8, the
  // RegExp dialect) finds something, are printed and told; every post is still remembered.
  std::vector<std::string> Authors;
  std::optional<std::string> GrepPattern;  // checked by the command line: it runs
  // Cookies (file names, UTF-8): a browser's cookies.txt or a file of one Cookie: line sent with
  // the requests they match; the jar keeps what the forums set, read at the start and written
  // after every round.
  std::optional<std::string> CookiesFile;
  // The password of the user an address names without one (http://USER@host/...): from
  // --password-file or VELTHORN_PASSWORD, never from the command line.
  std::optional<std::string> Password;
  std::optional<std::string> CookieJarFile;
  // An Atom feed of the newest posts (file name, UTF-8), brought up to date after each round
  // with news, keeping this many entries.
  std::optional<std::string> FeedFile;
  int FeedEntries = 200;
  // Run, as --notify is run, when a thread has failed in this many rounds in a row (once an
  // outage) and when it works again.
  std::optional<std::string> NotifyFailureCommand;
  int FailuresBeforeAlert = 3;
  // Standard error for failures only: no warnings, no progress, no line a round.
  bool Quiet = false;
  // How watch asks: at least this long between the starts of two requests to one forum, as
  // this agent, with these header lines ("Name: value", UTF-8), through these proxies.
  double DelaySeconds = 1;
  std::string UserAgent;
  std::vector<std::string> HeaderLines;
  ProxySettings Proxies;
};

inline constexpr int kShortestRoundSeconds = 10;

}  // namespace velthorn::watch
